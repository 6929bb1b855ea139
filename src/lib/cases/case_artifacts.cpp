/*
 * Reads and writes a case's stored artifacts text and reads the four de-identified columns given
 * to the AI assistant. A write passes storable_artifacts_text before the database is touched, so a
 * refused text leaves the row and its updated_at as they were. The two reads treat an unknown id
 * differently: the artifacts read fails, the context read succeeds with no value.
 */
#include "lib/cases/case_artifacts.h"

#include "core/ids.h"
#include "core/text_rules.h"
#include "db/access.h"
#include "db/query_rows.h"
#include "db/sql_rows.h"
#include "lib/vault/vault_file.h"

namespace kovrel {

// The result is a view into the caller's text, not a copy, so that text must outlive it.
std::expected<std::string_view, std::string> storable_artifacts_text(std::string_view text) {
  std::string_view artifacts = trim_ws(text);
  // Text of whitespace alone trims to nothing and is refused like a missing one.
  if (artifacts.empty()) return std::unexpected(std::string("case_artifacts_json is required"));
  // Deeper text could be backed up but not read back from the backup.
  if (json_text::nesting_depth(artifacts) > vault::kMaxArtifactsDepth) {
    return std::unexpected("case_artifacts_json nests deeper than " +
                           std::to_string(vault::kMaxArtifactsDepth) + " levels");
  }
  return artifacts;
}

std::expected<std::string, std::string> db_get_case_artifacts(const std::string& case_id,
                                                              DbState& state) {
  static constexpr std::string_view kSql =
      "SELECT case_artifacts_json FROM cases WHERE case_id = ?1 LIMIT 1";
  return with_db(state, [&](Connection& conn) -> std::expected<std::string, std::string> {
    auto failed = [](std::string_view cause) {
      return std::unexpected(sql_failed("read case artifacts", cause));
    };
    auto st = conn.prepare(kSql);
    if (!st) return failed(st.error());
    st->bind(1, case_id);
    auto row = st->step();
    if (!row) return failed(row.error());
    // step() has three outcomes: an error, false for no row, true for a row. An unknown id is the
    // second and is reported as a failure, never as empty text.
    if (!*row) return failed("Query returned no rows");
    return st->text(0);
  });
}

std::expected<void, std::string> db_update_case_artifacts(
    const std::string& case_id, const payloads::CaseArtifactsUpdateInput& payload, DbState& state) {
  static constexpr std::string_view kSql =
      "UPDATE cases SET case_artifacts_json = ?1, updated_at = ?2 WHERE case_id = ?3";
  std::string_view id = trim_ws(case_id);
  if (id.empty()) return std::unexpected(std::string("case_id is required"));
  auto artifacts = storable_artifacts_text(payload.case_artifacts_json);
  // Holds a view into payload, which stays alive until with_db returns, so the lambda can bind it
  // without a copy.
  if (!artifacts) return std::unexpected(artifacts.error());
  return with_db(state, [&](Connection& conn) -> Status {
    auto n = run_write(
        conn, kSql,
        [&](Statement& st) { st.bind(1, *artifacts).bind(2, now_unix_text()).bind(3, id); },
        failed_as("update case artifacts"));
    if (!n) return std::unexpected(n.error());
    // SQLite counts a matched row even when its new text equals the old, so 0 means that no case
    // had the id.
    if (*n == 0) return std::unexpected(std::string("case not found"));
    return {};
  });
}

std::expected<std::optional<CaseAiContext>, std::string> db_get_case_ai_context(
    const std::string& case_id, DbState& state) {
  static constexpr std::string_view kSql =
      "SELECT notes_sanitized, y_level, x_stage, topic_tags FROM cases WHERE case_id = ?1 "
      "LIMIT 1";
  static constexpr ListTexts kTexts{
      "sqlite prepare case ai context failed: ", "sqlite query case ai context failed: ",
      "sqlite read case ai context failed: "};
  return with_db(state,
                 [&](Connection& conn) -> std::expected<std::optional<CaseAiContext>, std::string> {
                   auto rows = query_list<CaseAiContext>(
                       conn, kSql, kTexts,
                       [](RowReader& st) {
                         // Column order in kSql must follow the member order of CaseAiContext,
                         // because the values are placed by position.
                         return CaseAiContext{st.text(0), st.text(1), st.text(2), st.text(3)};
                       },
                       case_id);
                   if (!rows) return std::unexpected(rows.error());
                   if (rows->empty()) return std::nullopt;
                   return std::move(rows->front());
                 });
}

}  // namespace kovrel
