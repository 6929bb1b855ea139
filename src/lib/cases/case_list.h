// The case list and the participants of a case.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json_writer.h"
#include "core/state.h"
#include "db/query_rows.h"

namespace kovrel {

struct CaseSummary {
  std::string case_id;
  std::string situation_title;
  std::string situation_kind;
  int64_t participant_count = 0;
  std::string y_level;
  std::string x_stage;
  std::string created_at;
  std::string updated_at;
  // What the case is to the page ("situation", "consultation_lite",
  // "registry_subject"; empty when unset), so that lists of one kind need not
  // read every case's artifacts.
  std::string record_kind;
};
template <>
struct ResultFields<CaseSummary> {
  static constexpr auto list =
      std::tuple{field("case_id", &CaseSummary::case_id),
                 field("situation_title", &CaseSummary::situation_title),
                 field("situation_kind", &CaseSummary::situation_kind),
                 field("participant_count", &CaseSummary::participant_count),
                 field("y_level", &CaseSummary::y_level),
                 field("x_stage", &CaseSummary::x_stage),
                 field("created_at", &CaseSummary::created_at),
                 field("updated_at", &CaseSummary::updated_at),
                 field("record_kind", &CaseSummary::record_kind)};
};

struct CaseParticipant {
  std::string alias_id;
  std::string role;
  int64_t role_no = 0;
};
template <>
struct ResultFields<CaseParticipant> {
  static constexpr auto list = std::tuple{field("alias_id", &CaseParticipant::alias_id),
                                          field("role", &CaseParticipant::role),
                                          field("role_no", &CaseParticipant::role_no)};
};

struct CaseAliasLocal {
  std::string alias_id;
  std::string role;
  int64_t role_no = 0;
  std::string real_name;
};
template <>
struct ResultFields<CaseAliasLocal> {
  static constexpr auto list = std::tuple{
      field("alias_id", &CaseAliasLocal::alias_id), field("role", &CaseAliasLocal::role),
      field("role_no", &CaseAliasLocal::role_no), field("real_name", &CaseAliasLocal::real_name)};
};

// The answer as JSON text, written row by row from the label columns
// (lib/cases/case_labels.h), most recently updated first; a case without a
// title is titled default_case_title.
std::expected<json_writer::JsonText, std::string> db_list_case_summaries(DbState& state);
// The person cards (every case whose record kind is not "situation") for
// matching participants to their cards, in the case list's order, from the
// label columns alone:
//   [{case_id, situation_title, situation_kind, record_kind, created_at, full_name}]
// the first five as in the case list; full_name is a registry subject's
// stored registry_profile.full_name as written there (any JSON value), null
// when absent or for other cards.
std::expected<json_writer::JsonText, std::string> db_list_person_cards(DbState& state);
// The registry subjects (record kind "registry_subject") in the order of the
// case list: the registry screen's list in one call. By default the entries
// of lib/cases/registry_list.h (the case id, its stamps and the profile's
// list members), read from their own short rows, so that a large registry
// opens at once. With `with_notes` true (the spreadsheet export) each entry
// is the case's summary with its artifacts' whole `registry_profile` as
// stored (null when absent).
std::expected<json_writer::JsonText, std::string> db_list_registry_subjects(
    const std::optional<bool>& with_notes, DbState& state);
std::expected<std::vector<CaseParticipant>, std::string> db_list_case_participants(
    const std::string& case_id, DbState& state);
std::expected<std::vector<CaseAliasLocal>, std::string> db_list_case_aliases_local(
    const std::string& case_id, DbState& state);

// Steps `row_sql` (its one parameter a case's rowid) for every case in the
// case list's order, most recently updated first (only the rowids are
// sorted), and calls `visit` with each row; its error ends the walk. Run it
// inside one read transaction.
std::expected<void, std::string> for_each_case_in_list_order(
    Connection& conn, std::string_view row_sql, const ListTexts& texts,
    const std::function<std::expected<void, std::string>(RowReader&)>& visit);

// "Дело " and the case id's first 8 bytes, cut back to a character boundary.
std::string default_case_title(std::string_view case_id);

}  // namespace kovrel
