#include "lib/cases/cases.h"

#include <utility>

#include "core/ids.h"
#include "core/json.h"
#include "core/text_rules.h"
#include "db/access.h"
#include "db/audit.h"
#include "db/sql_rows.h"
#include "lib/cases/artifact_labels.h"
#include "lib/cases/case_artifacts.h"
#include "lib/cases/case_file_row.h"
#include "lib/cases/passport.h"
#include "lib/cases/value_sets.h"

namespace kovrel {
namespace {

std::expected<std::string, std::string> compact_list(const std::vector<std::string>& list,
                                                     std::string_view name) {
  try {
    return Json(list).dump();
  } catch (const std::exception& e) {
    return std::unexpected(std::string(name) + " serialize: " + e.what());
  }
}

struct CaseRow {
  std::string_view case_id;
  const PassportFields& passport;
  std::string m_modality, topic_tags;
  const std::string& passport_json;
  const std::string& notes;
  std::string now;
  std::string_view artifacts = "{}";
};

constexpr std::string_view kInsertCaseSql =
    "INSERT INTO cases (case_id, shadow_id, x_stage, y_level, m_modality, executor_role, "
    "org_scale, topic_tags, passport_json, notes_sanitized, created_at, updated_at, "
    "case_artifacts_json) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)";

void bind_case_row(Statement& st, const CaseRow& r) {
  st.bind(1, r.case_id).bind(2, r.case_id).bind(3, r.passport.x_stage);
  st.bind(4, r.passport.y_level).bind(5, r.m_modality).bind(6, r.passport.executor_role);
  st.bind(7, r.passport.org_scale).bind(8, r.topic_tags).bind(9, r.passport_json);
  st.bind(10, r.notes).bind(11, r.now).bind(12, r.now).bind(13, r.artifacts);
}

Status insert_case_row(Connection& conn, const CaseRow& r) {
  auto n = run_write(
      conn, kInsertCaseSql, [&](Statement& st) { bind_case_row(st, r); },
      failed_as("insert cases"));
  if (!n) return std::unexpected(n.error());
  return {};
}

// Participants with a name; a blank name stores nothing.
Status insert_aliases(Connection& conn, const CaseRow& r,
                      const std::vector<payloads::AliasInput>& aliases) {
  static constexpr std::string_view kSql =
      "INSERT INTO pd_aliases (alias_id, case_id, role, role_no, real_name, created_at) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6)";
  for (const payloads::AliasInput& a : aliases) {
    std::string_view name = trim_ws(a.real_name);
    if (name.empty()) continue;
    auto n = run_write(
        conn, kSql,
        [&](Statement& st) {
          st.bind(1, a.alias_id).bind(2, r.case_id).bind(3, a.role).bind(4, a.role_no);
          st.bind(5, name).bind(6, r.now);
        },
        failed_as("insert pd_aliases"));
    if (!n) return std::unexpected(n.error());
  }
  return {};
}

// The case row of a new case with this passport, no artifacts yet.
std::expected<CaseRow, std::string> case_row(std::string_view case_id,
                                             const PassportFields& passport,
                                             const std::string& passport_json,
                                             const std::string& notes) {
  auto m_modality = compact_list(passport.m_modality, "m_modality");
  if (!m_modality) return std::unexpected(m_modality.error());
  auto topic_tags = compact_list(passport.topic_tags, "topic_tags");
  if (!topic_tags) return std::unexpected(topic_tags.error());
  return CaseRow{case_id,       passport, std::move(*m_modality), std::move(*topic_tags),
                 passport_json, notes,    now_unix_text()};
}

// The first artifacts of an import batch's subject as they will be stored,
// or why the subject cannot be.
std::expected<std::string_view, std::string> registry_subject_artifacts(
    const payloads::RegistrySubjectInput& subject) {
  if (is_blank(subject.case_id)) return std::unexpected(std::string("case_id is required"));
  auto artifacts = storable_artifacts_text(subject.case_artifacts_json);
  if (!artifacts) return std::unexpected(artifacts.error());
  if (artifact_labels(*artifacts).record_kind != "registry_subject") {
    return std::unexpected("case " + subject.case_id + " is not a registry subject");
  }
  return *artifacts;
}

// Where a run of an import batch stopped: the subject's place and the text.
struct StoppedAt {
  size_t index = 0;
  std::string error;
};

// Stores the first `count` subjects of a batch (their case rows, the batch's
// passport and stamp, and a case file each under the same id, so plans and
// referrals accept the case) in one transaction, through two statements
// prepared once. A subject that fails rolls the whole run back and is
// named in `stopped`; any other failure (begin, commit) is the error.
Status store_registry_run(Connection& conn, const CaseRow& batch_row,
                          const std::vector<payloads::RegistrySubjectInput>& subjects,
                          const std::vector<std::string_view>& artifacts, size_t count,
                          std::optional<StoppedAt>& stopped) {
  return in_transaction(conn, [&]() -> Status {
    auto cases = conn.prepare(kInsertCaseSql);
    if (!cases) return std::unexpected(sql_failed("insert cases", cases.error()));
    auto files = conn.prepare(kInsertCaseFileSql);
    if (!files) return std::unexpected("sqlite insert case_files failed: " + files.error());
    CaseRow row = batch_row;
    for (size_t i = 0; i < count; ++i) {
      row.case_id = subjects[i].case_id;
      row.artifacts = artifacts[i];
      cases->reset();
      bind_case_row(*cases, row);
      Status stored = cases->exec();
      if (!stored) stored = std::unexpected(sql_failed("insert cases", stored.error()));
      if (stored)
        stored = insert_case_file(*files, row.case_id, row.now, row.topic_tags, row.notes);
      if (!stored) {
        stopped = StoppedAt{i, stored.error()};
        return stored;
      }
    }
    return {};
  });
}

}  // namespace

std::expected<void, std::string> db_insert_case(const std::string& case_id,
                                                const std::string& taxonomy_passport_json,
                                                const std::string& notes_sanitized,
                                                const std::vector<payloads::AliasInput>& aliases,
                                                const std::optional<std::string>& artifacts_json,
                                                DbState& state) {
  auto passport = parse_passport_fields(taxonomy_passport_json);
  if (!passport) return std::unexpected("invalid passport JSON: " + passport.error());
  for (const payloads::AliasInput& a : aliases) {
    if (!is_one_of(a.role, kAliasRoles)) return std::unexpected("unknown alias role: " + a.role);
  }
  auto row = case_row(case_id, *passport, taxonomy_passport_json, notes_sanitized);
  if (!row) return std::unexpected(row.error());
  if (artifacts_json) {
    auto artifacts = storable_artifacts_text(*artifacts_json);
    if (!artifacts) return std::unexpected(artifacts.error());
    row->artifacts = *artifacts;
  }

  return with_db(state, [&](Connection& conn) {
    return in_transaction(conn, [&]() -> Status {
      if (auto r = insert_case_row(conn, *row); !r) return r;
      if (auto r = insert_aliases(conn, *row, aliases); !r) return r;
      // The case file under the same id, so plans and referrals accept the case.
      return insert_case_file_for_case(conn, case_id, row->now, row->topic_tags, notes_sanitized);
    });
  });
}

std::expected<RegistryBatchResult, std::string> db_insert_registry_subjects(
    const std::string& taxonomy_passport_json,
    const std::vector<payloads::RegistrySubjectInput>& subjects, DbState& state) {
  if (subjects.size() > kMaxRegistryBatch) {
    return std::unexpected("a registry batch holds at most " + std::to_string(kMaxRegistryBatch) +
                           " subjects, not " + std::to_string(subjects.size()));
  }
  auto passport = parse_passport_fields(taxonomy_passport_json);
  if (!passport) return std::unexpected("invalid passport JSON: " + passport.error());
  static const std::string kNoNotes;
  auto row = case_row("", *passport, taxonomy_passport_json, kNoNotes);
  if (!row) return std::unexpected(row.error());

  // The subjects that can be stored at all come first: a subject refused
  // here ends the batch where it stands.
  std::vector<std::string_view> artifacts;
  artifacts.reserve(subjects.size());
  std::optional<std::string> refused;
  for (const payloads::RegistrySubjectInput& subject : subjects) {
    auto text = registry_subject_artifacts(subject);
    if (!text) {
      refused = text.error();
      break;
    }
    artifacts.push_back(*text);
  }

  using Answer = std::expected<RegistryBatchResult, std::string>;
  return with_db(state, [&](Connection& conn) -> Answer {
    // One transaction for the run; when a subject fails, the run is rolled
    // back and stored again up to that subject, so those before it stay and
    // nothing of it does (without a savepoint per subject, which copies
    // every page a subject touches).
    RegistryBatchResult result;
    result.error = refused;
    size_t count = artifacts.size();
    for (;;) {
      std::optional<StoppedAt> stopped;
      auto run = store_registry_run(conn, *row, subjects, artifacts, count, stopped);
      if (run) break;
      if (!stopped) return std::unexpected(run.error());
      result.error = stopped->error;
      count = stopped->index;
    }
    result.created = static_cast<int64_t>(count);
    return result;
  });
}

std::expected<void, std::string> db_delete_case(const std::string& case_id, DbState& state) {
  return with_db(state, [&](Connection& conn) {
    return in_transaction(conn, [&]() -> Status {
      auto by_id = [&](Statement& st) { st.bind(1, case_id); };
      auto cases =
          run_write(conn, "DELETE FROM cases WHERE case_id = ?1", by_id, failed_as("delete cases"));
      if (!cases) return std::unexpected(cases.error());
      auto files = run_write(conn, "DELETE FROM case_files WHERE id = ?1", by_id,
                             failed_as("delete case_files"));
      if (!files) return std::unexpected(files.error());
      if (*cases + *files == 0) return {};  // nothing was there: nothing to record
      return write_audit_log(conn, "delete", "cases", case_id, Json::object());
    });
  });
}

}  // namespace kovrel
