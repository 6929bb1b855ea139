/*
 * Adds, lists, changes and deletes journal entries in `work_entries`. The writing functions reject
 * bad input before they enter with_db, and then run a single statement each. Add and list share
 * one column string, and the row reader takes its values in that same order. Listing builds its
 * filter from the conditions given, reads the rows and then replaces placeholder pupil codes in
 * the returned entries, leaving the stored rows as they are.
 */
#include "lib/planning/work_entries.h"

#include <algorithm>

#include "core/ids.h"
#include "core/text_rules.h"
#include "db/access.h"
#include "db/query_rows.h"
#include "db/sql_rows.h"
#include "lib/planning/planning_fields.h"
#include "lib/planning/pupil_codes.h"

namespace kovrel {
namespace {

// The order is a contract: the insert binds ?1 to ?21 against it, work_entry_from_row reads it by
// position from 0 to 21, and that function fills WorkEntry in declaration order. A new column has
// to be added in all of these places, or values land in the wrong field.
constexpr const char* kWorkEntryColumns =
    "entry_id, work_date, minutes_actual, activity_kind, effort_phase, title, notes, "
    "subject_label, case_id, plan_id, audience_note, audience_contingent, time_start, time_end, "
    "referrer, visit_kind, anonymous_code, event_form, diagnostic_kind, co_executors_text, "
    "created_at, updated_at";

std::string trimmed(std::string_view s) { return std::string(trim_ws(s)); }
// An absent field becomes an empty string, not null, since the insert names these columns
// explicitly and a table default would not apply.
std::string trimmed_or_empty(const OptString& s) { return s ? trimmed(*s) : std::string(); }

// Only case_id and plan_id (positions 8 and 9) are read as optional, so null stays distinct from
// empty text there.
WorkEntry work_entry_from_row(RowReader& r) {
  return WorkEntry{r.text(0),  r.text(1),  r.integer(2),  r.text(3),     r.text(4),  r.text(5),
                   r.text(6),  r.text(7),  r.opt_text(8), r.opt_text(9), r.text(10), r.text(11),
                   r.text(12), r.text(13), r.text(14),    r.text(15),    r.text(16), r.text(17),
                   r.text(18), r.text(19), r.text(20),    r.text(21)};
}

// Every entry of a registry pupil without a code of its own (none, or the
// marker numbering of one text) shows the pupil's registry code. The codes
// are made over every registry pupil the journal has entries of, so they
// stay distinct and the same whichever rows a list holds.
std::expected<void, std::string> give_registry_pupil_codes(Connection& conn,
                                                           std::vector<WorkEntry>& entries) {
  // The pupil query below covers the whole journal, so it is skipped unless some listed entry has
  // a case and a placeholder code.
  if (std::none_of(entries.begin(), entries.end(), [](const WorkEntry& e) {
        return e.case_id && is_placeholder_pupil_code(e.anonymous_code);
      }))
    return {};
  static constexpr ListTexts kTexts{
      "sqlite prepare registry pupils failed: ", "sqlite query registry pupils failed: ",
      "sqlite map registry pupils failed: "};
  // json_extract raises an error on malformed JSON, which would fail the whole list. The CASE
  // yields null for such a case instead, and null is not equal to 'registry_subject', so the case
  // is left out. DISTINCT gives each pupil once however many entries it has.
  auto st = conn.prepare(
      "SELECT DISTINCT w.case_id FROM work_entries w JOIN cases c ON c.case_id = w.case_id "
      "WHERE CASE WHEN json_valid(c.case_artifacts_json) "
      "THEN json_extract(c.case_artifacts_json, '$.record_kind') END = 'registry_subject'");
  if (!st) return std::unexpected(std::string(kTexts.prepare) + st.error());
  auto ids = read_rows<std::string>(*st, kTexts, [](RowReader& r) { return r.text(0); });
  if (!ids) return std::unexpected(ids.error());
  const auto codes = registry_pupil_codes(*ids);
  for (auto& e : entries) {
    if (!e.case_id || !is_placeholder_pupil_code(e.anonymous_code)) continue;
    // A case that is not a registry pupil has no code in the map, and its entry keeps what was
    // stored.
    if (auto it = codes.find(*e.case_id); it != codes.end()) e.anonymous_code = it->second;
  }
  return {};
}

}  // namespace

std::expected<void, std::string> db_add_work_entry(const payloads::WorkEntryInput& e,
                                                   DbState& state) {
  // The id is trimmed as update and delete trim it, so every stored entry
  // can be found again.
  auto id = required_id(e.entry_id, "entry_id");
  if (!id) return std::unexpected(id.error());
  auto date = trim_ws(e.work_date);
  if (date.empty()) return std::unexpected(std::string("work_date is required"));
  if (e.minutes_actual < 1) return std::unexpected(std::string("minutes_actual must be positive"));
  auto kind = trim_ws(e.activity_kind);
  if (kind.empty()) return std::unexpected(std::string("activity_kind is required"));

  return with_db(state, [&](Connection& conn) -> std::expected<void, std::string> {
    // One reading of the clock is bound as ?21 and used for both created_at and updated_at, so a
    // new entry starts with the two equal.
    const std::string now = now_unix_text();
    if (auto w = run_write_with(
            conn,
            std::string("INSERT INTO work_entries (")
                .append(kWorkEntryColumns)
                .append(") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, "
                        "?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?21)"),
            failed_as("insert work entry"), *id, std::string(date), e.minutes_actual,
            std::string(kind), trimmed_or_empty(e.effort_phase), trimmed(e.title), trimmed(e.notes),
            trimmed(e.subject_label), trimmed_or_none(e.case_id), trimmed_or_none(e.plan_id),
            trimmed_or_empty(e.audience_note), trimmed_or_empty(e.audience_contingent),
            trimmed_or_empty(e.time_start), trimmed_or_empty(e.time_end),
            trimmed_or_empty(e.referrer), trimmed_or_empty(e.visit_kind),
            trimmed_or_empty(e.anonymous_code), trimmed_or_empty(e.event_form),
            trimmed_or_empty(e.diagnostic_kind), trimmed_or_empty(e.co_executors_text), now);
        !w)
      return std::unexpected(w.error());
    return {};
  });
}

std::expected<std::vector<WorkEntry>, std::string> db_list_work_entries(
    const std::optional<std::vector<std::string>>& activity_kinds, const OptString& from_date,
    const OptString& to_date, DbState& state) {
  return with_db(
      state, [&](Connection& conn) -> std::expected<std::vector<WorkEntry>, std::string> {
        // Blank kinds are dropped. If none remain, or no list was given, there is no condition on
        // the kind and entries of every kind are returned.
        std::vector<std::string> kinds;
        if (activity_kinds) {
          for (const auto& k : *activity_kinds) {
            if (auto t = trim_ws(k); !t.empty()) kinds.emplace_back(t);
          }
        }
        const OptString from = trimmed_or_none(from_date);
        const OptString to = trimmed_or_none(to_date);

        std::string sql =
            std::string("SELECT ").append(kWorkEntryColumns).append(" FROM work_entries");
        std::vector<std::string> params;
        // An empty params means no condition has been written yet, so each caller must add its
        // condition before it pushes its values. Two kinds and a start date give WHERE
        // activity_kind IN (?, ?) AND work_date >= ?; pushing first would open the clause with
        // AND.
        auto add_condition = [&](const std::string& cond) {
          sql += params.empty() ? " WHERE " : " AND ";
          sql += cond;
        };
        if (!kinds.empty()) {
          std::string in = "activity_kind IN (";
          for (size_t i = 0; i < kinds.size(); ++i) in += i ? ", ?" : "?";
          add_condition(in + ")");
          params.insert(params.end(), kinds.begin(), kinds.end());
        }
        if (from) {
          add_condition("work_date >= ?");
          params.push_back(*from);
        }
        if (to) {
          add_condition("work_date <= ?");
          params.push_back(*to);
        }
        // Entries of one day come with the latest changed first, then the latest created.
        sql += " ORDER BY work_date DESC, updated_at DESC, created_at DESC";

        static constexpr ListTexts kTexts{
            "sqlite prepare work entries failed: ", "sqlite query work entries failed: ",
            "sqlite map work entries failed: "};
        auto st = conn.prepare(sql);
        if (!st) return std::unexpected(std::string(kTexts.prepare) + st.error());
        // Bind positions count from 1 and params from 0. The order of params is that of the
        // placeholders: kinds, start, end.
        for (size_t i = 0; i < params.size(); ++i) st->bind(static_cast<int>(i + 1), params[i]);
        auto entries = read_rows<WorkEntry>(*st, kTexts, work_entry_from_row);
        if (!entries) return entries;
        if (auto coded = give_registry_pupil_codes(conn, *entries); !coded)
          return std::unexpected(coded.error());
        return entries;
      });
}

std::expected<void, std::string> db_update_work_entry(const std::string& entry_id,
                                                      const payloads::WorkEntryUpdateInput& p,
                                                      DbState& state) {
  auto id = required_id(entry_id, "entry_id");
  if (!id) return std::unexpected(id.error());
  // Absent minutes pass, as they mean the stored value is kept; 0 is rejected and 1 is the
  // smallest accepted.
  if (p.minutes_actual && *p.minutes_actual < 1) {
    return std::unexpected(std::string("minutes_actual must be positive"));
  }
  return with_db(state, [&](Connection& conn) -> std::expected<void, std::string> {
    // updated_at has no COALESCE, so even a call that gives no other field stamps the row, which
    // can move it up among the entries of its day in the list.
    const std::string now = now_unix_text();
    // A kept column binds null and COALESCE takes its stored value.
    static constexpr std::string_view kSql =
        "UPDATE work_entries SET work_date = COALESCE(?1, work_date), "
        "minutes_actual = COALESCE(?2, minutes_actual), "
        "activity_kind = COALESCE(?3, activity_kind), effort_phase = COALESCE(?4, effort_phase), "
        "title = COALESCE(?5, title), notes = COALESCE(?6, notes), "
        "subject_label = COALESCE(?7, subject_label), case_id = COALESCE(?8, case_id), "
        "plan_id = COALESCE(?9, plan_id), audience_note = COALESCE(?10, audience_note), "
        "audience_contingent = COALESCE(?11, audience_contingent), "
        "time_start = COALESCE(?12, time_start), time_end = COALESCE(?13, time_end), "
        "referrer = COALESCE(?14, referrer), visit_kind = COALESCE(?15, visit_kind), "
        "anonymous_code = COALESCE(?16, anonymous_code), event_form = COALESCE(?17, event_form), "
        "diagnostic_kind = COALESCE(?18, diagnostic_kind), "
        "co_executors_text = COALESCE(?19, co_executors_text), updated_at = ?20 "
        "WHERE entry_id = ?21";
    // Since null means keep, case_id and plan_id can be replaced through here but not set back to
    // null. The values must follow the order ?1 to ?21, with the time and the id last.
    return found_or(
        run_write_with(
            conn, kSql, failed_as("update work entry"), trimmed_or_none(p.work_date),
            p.minutes_actual, trimmed_or_none(p.activity_kind), trimmed_if_given(p.effort_phase),
            trimmed_if_given(p.title), trimmed_if_given(p.notes), trimmed_if_given(p.subject_label),
            trimmed_or_none(p.case_id), trimmed_or_none(p.plan_id),
            trimmed_if_given(p.audience_note), trimmed_if_given(p.audience_contingent),
            trimmed_if_given(p.time_start), trimmed_if_given(p.time_end),
            trimmed_if_given(p.referrer), trimmed_if_given(p.visit_kind),
            trimmed_if_given(p.anonymous_code), trimmed_if_given(p.event_form),
            trimmed_if_given(p.diagnostic_kind), trimmed_if_given(p.co_executors_text), now, *id),
        "work entry not found");
  });
}

std::expected<void, std::string> db_delete_work_entry(const std::string& entry_id, DbState& state) {
  auto id = required_id(entry_id, "entry_id");
  if (!id) return std::unexpected(id.error());
  return with_db(state, [&](Connection& conn) -> std::expected<void, std::string> {
    auto st = conn.prepare("DELETE FROM work_entries WHERE entry_id = ?1");
    if (!st) return std::unexpected("sqlite delete work entry failed: " + st.error());
    st->bind(1, *id);
    if (auto r = st->exec(); !r)
      return std::unexpected("sqlite delete work entry failed: " + r.error());
    // A DELETE that matches no row still succeeds, so the count of changed rows is what tells a
    // missing entry; deleting the same id twice gives this error the second time.
    if (conn.changes() == 0) return std::unexpected(std::string("work entry not found"));
    return {};
  });
}

}  // namespace kovrel
