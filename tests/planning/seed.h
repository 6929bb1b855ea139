// Seeding of the tables the planning figures read and no planning command
// writes (case files, risk scores, touches, requests, plans), and UTC stamps.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "support/test_db.h"

namespace kovrel::testing {

// Unix seconds of a UTC date-time "YYYY-MM-DD HH:MM:SS".
inline int64_t utc(const std::string& datetime) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  std::sscanf(datetime.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s);
  using namespace std::chrono;
  auto day = sys_days(year{y} / month{static_cast<unsigned>(mo)} / static_cast<unsigned>(d));
  return day.time_since_epoch().count() * 86400 + h * 3600 + mi * 60 + s;
}

// A command's result with its keys in the order written.
inline OJson ordered(TestDb& db, std::string_view name, const Json& args = Json::object()) {
  Reply r = db.call(name, args);
  if (!r.ok) ADD_FAILURE() << name << " failed: " << r.text;
  return r.ok ? OJson::parse(r.text) : OJson();
}

inline std::string q(const std::string& s) {  // SQL text literal of test data
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("''") : std::string(1, c);
  return out + "'";
}

// One row in `cases` (what the work log refers to) and one in `case_files`
// (what risk scores and plans refer to) under the same id.
inline void seed_case(TestDb& db, const std::string& id, const std::string& x_stage = "X1_Intake",
                      int64_t opened_at = 0, const std::string& task_kind = "other",
                      const std::string& status = "active") {
  db.exec(
      "INSERT INTO cases (case_id, shadow_id, x_stage, y_level, m_modality, executor_role, "
      "org_scale, created_at, updated_at) VALUES (" +
      q(id) + ", 's', " + q(x_stage) + ", 'Y1_Normal', '[]', 'psychologist', 'Individual', " +
      q(std::to_string(opened_at)) + ", '0')");
  db.exec("INSERT INTO case_files (id, opened_at, status, primary_task_kind) VALUES (" + q(id) +
          ", " + q(std::to_string(opened_at)) + ", " + q(status) + ", " + q(task_kind) + ")");
}

inline void seed_risk(TestDb& db, const std::string& case_id, const std::string& modality,
                      const std::string& y_level, const std::string& computed_at) {
  db.exec(
      "INSERT INTO case_risk_scores (id, case_id, period_week, m_modality, y_level, "
      "computed_at) VALUES (lower(hex(randomblob(8))), " +
      q(case_id) + ", '2025-W01', " + q(modality) + ", " + q(y_level) + ", " + q(computed_at) +
      ")");
}

inline void seed_work_log(TestDb& db, const std::string& id, const std::string& case_id,
                          const std::string& kind, int64_t minutes, const std::string& note,
                          int64_t created_at) {
  db.exec(
      "INSERT INTO work_log_entries (entry_id, case_id, action_kind, minutes, note, "
      "created_at) VALUES (" +
      q(id) + ", " + q(case_id) + ", " + q(kind) + ", " + std::to_string(minutes) + ", " + q(note) +
      ", " + q(std::to_string(created_at)) + ")");
}

inline void seed_touch(TestDb& db, const std::string& week, int64_t planned, int64_t actual,
                       const std::string& task_id = "t-none") {
  db.exec(
      "INSERT INTO case_touches (id, occurred_on, week_bucket, activity_kind, status, "
      "minutes_planned, minutes_actual, beneficiaries_count, task_id) VALUES "
      "(lower(hex(randomblob(8))), '2025-01-01', " +
      q(week) + ", 'consultation', 'completed', " + std::to_string(planned) + ", " +
      std::to_string(actual) + ", 1, " + q(task_id) + ")");
}

inline void seed_request(TestDb& db, const std::string& id, const std::string& received_at,
                         const std::string& status, const std::string& urgency = "normal") {
  db.exec(
      "INSERT INTO request_log (id, received_at, week_bucket, source, topic_text, urgency, "
      "status) VALUES (" +
      q(id) + ", " + q(received_at) + ", '2025-W01', 'parent', 'topic', " + q(urgency) + ", " +
      q(status) + ")");
}

}  // namespace kovrel::testing
