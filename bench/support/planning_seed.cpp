/*
 * Fills a database with made-up planning records inside a single transaction. seed_planning
 * prepares one statement per table, then binds, runs and resets it for each row, while must and
 * prepare_or_abort end the process on the first error, before COMMIT is reached. A single
 * generator with a fixed seed makes the random choices, so adding or moving a draw changes the
 * data that follows. Times are also relative to the current clock, and work-log entries and slots
 * refer to cases by the ids built in the first loop.
 */
#include "support/planning_seed.h"

#include <cstdlib>
#include <ctime>
#include <iostream>
#include <random>

#include "core/ids.h"

namespace kovrel::bench {
namespace {

constexpr int64_t kTwoYears = 730 * 86400;

// A consultation note as the page writes it: a JSON document of about 2 KB
// whose risk level is one of the five the page uses.
std::string consultation_note(std::mt19937& rng) {
  static const char* kLevels[] = {"none", "low", "moderate", "high", "crisis"};
  // Pasted between JSON quotes without escaping, so it must contain no quote, backslash or control
  // character.
  static const std::string kFiller =
      "Pupil describes conflict with classmates during breaks; agreed on a diary of situations "
      "and a follow-up meeting with the class teacher. ";
  // The text needs at least 1900 characters so that both slices below are full: the summary takes
  // 0 to 899 and the plan 900 to 1899. The filler has 136 characters, so 14 copies give 1904.
  std::string text;
  while (text.size() < 1900) text += kFiller;
  return R"({"kind":"consultation","summary":")" + text.substr(0, 900) + R"(","riskLevel":")" +
         kLevels[rng() % 5] + R"(","plan":")" + text.substr(900, 1000) + R"("})";
}

}  // namespace

// abort() runs no destructors, so a transaction open at that point is never committed.
void must(const Status& s, const char* what) {
  if (!s) {
    std::cerr << what << ": " << s.error() << "\n";
    std::abort();
  }
}

Statement prepare_or_abort(Connection& conn, const char* sql) {
  auto st = conn.prepare(sql);
  if (!st) {
    std::cerr << sql << ": " << st.error() << "\n";
    std::abort();
  }
  return std::move(*st);
}

std::string iso_date(int64_t unix_seconds) {
  time_t t = static_cast<time_t>(unix_seconds);
  // Ten characters and the terminator need 11 bytes as long as the year has four digits.
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", gmtime(&t));
  return buf;
}

void seed_planning(Connection& conn, const PlanningSeed& size) {
  std::mt19937 rng(7);
  // Read once, so that all rows are placed relative to the same moment.
  const int64_t now = now_unix();
  // Gives a time from `now` back to span - 1 seconds earlier, using one draw; `span` must be above
  // zero.
  auto past = [&](int64_t span) { return now - static_cast<int64_t>(rng() % span); };
  static const char* kTaskKinds[] = {"bullying_victim", "family_conflict", "anxiety_fears",
                                     "academic_motivation", "other"};
  static const char* kLevels[] = {"Y1_Normal", "Y2_Risk", "Y3_Problem", "Y4_Crisis_Clinical"};
  // Consultation fills three of the six places, so a uniform draw picks it about half the time.
  static const char* kKinds[] = {"consultation", "consultation", "consultation",
                                 "call",         "document",     "observation"};
  // Without an explicit transaction SQLite would commit each insert separately, which is far
  // slower.
  must(conn.exec("BEGIN"), "begin");

  auto cases =
      prepare_or_abort(conn,
                       "INSERT INTO cases (case_id, shadow_id, x_stage, y_level, m_modality, "
                       "executor_role, org_scale, created_at, updated_at) VALUES "
                       "(?1, ?1, ?2, 'Y1_Normal', '[]', 'psychologist', 'Individual', ?3, ?3)");
  auto files = prepare_or_abort(conn,
                                "INSERT INTO case_files (id, opened_at, status, primary_task_kind) "
                                "VALUES (?1, ?2, ?3, ?4)");
  auto risks =
      prepare_or_abort(conn,
                       "INSERT INTO case_risk_scores (id, case_id, period_week, m_modality, "
                       "y_level, computed_at) VALUES (?1, ?2, '2025-W01', ?3, ?4, ?5)");
  // Everything but the times and risk levels follows from i. Case 10 gets X1_Stage, archived,
  // bullying_victim and two risk rows; case 11 gets X2_Stage, active, family_conflict and no risk
  // rows.
  for (int i = 0; i < size.cases; ++i) {
    const std::string id = "case-" + std::to_string(i);
    const std::string opened = std::to_string(past(kTwoYears));
    cases.bind(1, id).bind(2, "X" + std::to_string(1 + i % 5) + "_Stage").bind(3, opened);
    must(cases.exec(), "cases");
    // SQLite accepts new bindings only once a statement that has run is reset; the old values stay
    // bound until overwritten.
    cases.reset();
    files.bind(1, id).bind(2, opened).bind(3, i % 10 ? "active" : "archived");
    files.bind(4, kTaskKinds[i % 5]);
    must(files.exec(), "case_files");
    files.reset();
    for (const char* modality : {"M1_Biology", "M4_Social"}) {
      if (i % 2) break;
      risks.bind(1, new_id()).bind(2, id).bind(3, modality).bind(4, kLevels[rng() % 4]);
      risks.bind(5, std::to_string(past(kTwoYears)));
      must(risks.exec(), "case_risk_scores");
      risks.reset();
    }
  }

  auto log =
      prepare_or_abort(conn,
                       "INSERT INTO work_log_entries (entry_id, case_id, action_kind, minutes, "
                       "note, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  for (int i = 0; i < size.work_log; ++i) {
    const char* kind = kKinds[rng() % 6];
    // The modulo needs size.cases above zero whenever work-log entries are asked for.
    log.bind(1, new_id()).bind(2, "case-" + std::to_string(rng() % size.cases)).bind(3, kind);
    // Between 30 and 89 minutes.
    log.bind(4, int64_t{30 + static_cast<int64_t>(rng() % 60)});
    // Compared as string_view to match the text rather than the pointers. A consultation uses one
    // more draw, for its risk level.
    log.bind(5, std::string_view(kind) == "consultation" ? consultation_note(rng)
                                                         : std::string("called the parent"));
    log.bind(6, std::to_string(past(kTwoYears)));
    must(log.exec(), "work_log_entries");
    log.reset();
  }

  auto entries = prepare_or_abort(conn,
                                  "INSERT INTO work_entries (entry_id, work_date, minutes_actual, "
                                  "activity_kind, title, created_at, updated_at) "
                                  "VALUES (?1, ?2, ?3, ?4, 'work', ?5, ?5)");
  for (int i = 0; i < size.work_entries; ++i) {
    // One time supplies both the work date and the timestamps, so they agree.
    const int64_t at = past(kTwoYears);
    entries.bind(1, new_id()).bind(2, iso_date(at)).bind(3, int64_t{45});
    entries.bind(4, kKinds[rng() % 6]).bind(5, std::to_string(at));
    must(entries.exec(), "work_entries");
    entries.reset();
  }

  // Slots over two years around now, stored in no particular time order.
  auto slots =
      prepare_or_abort(conn,
                       "INSERT INTO calendar_slots (slot_id, case_id, specialist_id, "
                       "start_time, end_time, buffer_minutes, recurrence_weeks, visit_status, "
                       "client_name, notes) VALUES (?1, ?2, 'term_1', ?3, ?4, 10, 0, "
                       "'scheduled', 'Client', 'Price: 1500')");
  for (int i = 0; i < size.slots; ++i) {
    // Ranges from 365 days before now to just under 365 days after it.
    const int64_t start = now - kTwoYears / 2 + static_cast<int64_t>(rng() % kTwoYears);
    // Slots go round the cases in turn, which again needs size.cases above zero.
    slots.bind(1, "slot-" + std::to_string(i)).bind(2, "case-" + std::to_string(i % size.cases));
    // Slot times are bound as integers, unlike the text timestamps of the other tables; each slot
    // lasts an hour.
    slots.bind(3, start).bind(4, start + 3600);
    must(slots.exec(), "calendar_slots");
    slots.reset();
  }

  auto sessions =
      prepare_or_abort(conn,
                       "INSERT INTO group_sessions (session_id, title, session_date, "
                       "duration_minutes, created_at, updated_at, audience_json) VALUES "
                       "(?1, 'Group', ?2, 45, ?3, ?3, "
                       "'{\"groups\":[{\"enabled\":true,\"count\":24}]}')");
  for (int i = 0; i < size.sessions; ++i) {
    const int64_t at = past(kTwoYears);
    sessions.bind(1, new_id()).bind(2, iso_date(at)).bind(3, std::to_string(at));
    must(sessions.exec(), "group_sessions");
    sessions.reset();
  }
  // Each statement has been reset by now, which matters because SQLite refuses to commit while a
  // write statement is still running.
  must(conn.exec("COMMIT"), "commit");
}

}  // namespace kovrel::bench
