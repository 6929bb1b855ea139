// What the profile-seeding tools share: the unlock through the real command
// (so keys and schema are the application's own) and the rows of one case
// (its case file and its case row with the given artifacts).
#pragma once

#include <expected>
#include <iostream>
#include <string>

#include "core/json.h"
#include "db/access.h"
#include "lib/dispatch.h"

namespace kovrel::bench {

// Call receives the address of `args`, so `args` has to outlive the dispatch. An empty result is
// reported as "no command", while a command that ran and failed reports its own text; both return
// false.
inline bool unlock_profile(AppHandle& app, const char* slug, const char* password) {
  const Json args = {{"profileSlug", slug}, {"password", password}};
  auto unlocked = dispatch(Call{"db_unlock_profile", &args, app});
  if (unlocked && unlocked->ok) return true;
  std::cerr << "unlock failed: " << (unlocked ? unlocked->text : "no command") << "\n";
  return false;
}

// Holds two statements that are prepared once and reused for each case. The constructor is
// private, so an instance comes from prepare() and has both statements ready.
class CaseRows {
 public:
  static std::expected<CaseRows, std::string> prepare(Connection& c) {
    auto cases = c.prepare(
        "INSERT INTO cases (case_id, shadow_id, x_stage, y_level, m_modality, executor_role, "
        "org_scale, topic_tags, passport_json, notes_sanitized, created_at, updated_at, "
        "case_artifacts_json) VALUES (?1, ?1, 'X2_Diag', 'Y1_Normal', '[]', 'Психолог', "
        "'Individual', '[]', '{}', '', ?2, ?2, ?3)");
    if (!cases) return std::unexpected(cases.error());
    auto files = c.prepare(
        "INSERT INTO case_files (id, opened_at, status, locale, lead_specialist_id, notes_local) "
        "VALUES (?1, ?2, 'active', 'ru', 1, '')");
    if (!files) return std::unexpected(files.error());
    return CaseRows(std::move(*cases), std::move(*files));
  }

  // Opens no transaction of its own: if the second insert fails, the case file row already written
  // stays unless the caller rolls back. `stamp` serves as the opening, creation and update time
  // alike.
  std::expected<void, std::string> insert(const std::string& id, const std::string& stamp,
                                          const std::string& artifacts) {
    // Resetting before binding, rather than after running, also readies a statement whose previous
    // run failed.
    files_.reset();
    files_.bind(1, id).bind(2, stamp);
    if (auto s = files_.exec(); !s) return std::unexpected(s.error());
    cases_.reset();
    cases_.bind(1, id).bind(2, stamp).bind(3, artifacts);
    if (auto s = cases_.exec(); !s) return std::unexpected(s.error());
    return {};
  }

 private:
  CaseRows(Statement cases, Statement files) : cases_(std::move(cases)), files_(std::move(files)) {}
  Statement cases_;
  Statement files_;
};

}  // namespace kovrel::bench
