// The case list and the participants of a case.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "lib/json.h"
#include "lib/state.h"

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
};
void to_json(OJson& j, const CaseSummary& r);

struct CaseParticipant {
  std::string alias_id;
  std::string role;
  int64_t role_no = 0;
};
void to_json(OJson& j, const CaseParticipant& r);

struct CaseAliasLocal {
  std::string alias_id;
  std::string role;
  int64_t role_no = 0;
  std::string real_name;
};
void to_json(OJson& j, const CaseAliasLocal& r);

std::expected<std::vector<CaseSummary>, std::string> db_list_case_summaries(DbState& state);
std::expected<std::vector<CaseParticipant>, std::string> db_list_case_participants(
    const std::string& case_id, DbState& state);
std::expected<std::vector<CaseAliasLocal>, std::string> db_list_case_aliases_local(
    const std::string& case_id, DbState& state);

// "Дело " and the case id's first 8 bytes, cut back to a character boundary.
std::string default_case_title(std::string_view case_id);

}  // namespace kovrel
