/*
 * Gathers the dashboard's case data in two steps inside one transaction. A walk over the case
 * labels splits situation records from person cards, counting the former and keeping the first ids
 * of both kinds. The period's consultation notes are then read for each kept card, and theme_part
 * cuts each note down or drops it. Period and limits are checked before the database is used.
 */
#include "lib/planning/dashboard_cases.h"

#include "core/text_rules.h"
#include "db/access.h"
#include "lib/cases/case_list.h"
#include "lib/cases/json_scan.h"
#include "lib/planning/dashboard_common.h"
#include "lib/planning/period_bounds.h"

namespace kovrel {
namespace {

// Zero is allowed and yields an empty list. The name goes into the message so the caller can tell
// which of the two limits was refused.
std::expected<void, std::string> dashboard_case_bound(const char* name, int64_t value) {
  if (value >= 0 && value <= kDashboardCasesMax) return {};
  return std::unexpected(std::string(name) + " must be between 0 and " +
                         std::to_string(kDashboardCasesMax));
}

// The period's consultation notes of one case; the period is ?1..?2.
const std::string& theme_notes_sql() {
  // The entry_id breaks ties between entries with the same created_at, so the order of the notes
  // is stable from one call to the next.
  static const std::string kSql = sql_text(
      "SELECT note FROM work_log_entries WHERE case_id = ?3 AND action_kind = 'consultation' "
      "AND ",
      unix_day_in_period("created_at"), " ORDER BY created_at, entry_id");
  return kSql;
}

constexpr std::string_view kVisitNoteFormat = "consultation_session_v1";

// The blanks the page's trim() removes: ASCII ones, no-break and other wide
// spaces, line and paragraph separators, the byte-order mark.
constexpr std::string_view kPageTrimBlanks[] = {
    " ",      "\t",     "\n",     "\r",     "\v",     "\f",     "\u00A0", "\u1680", "\u2000",
    "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006", "\u2007", "\u2008", "\u2009",
    "\u200A", "\u2028", "\u2029", "\u202F", "\u205F", "\u3000", "\uFEFF"};

// Passes repeat until one removes nothing, because the blanks are tried in table order. For a
// no-break space followed by a plain space, the first pass finds no plain space at the front and
// cuts only the no-break one; the second pass cuts the plain space.
std::string_view page_trimmed(std::string_view s) {
  for (bool cut = true; cut;) {
    cut = false;
    for (std::string_view b : kPageTrimBlanks) {
      if (s.starts_with(b)) s.remove_prefix(b.size()), cut = true;
      if (s.ends_with(b)) s.remove_suffix(b.size()), cut = true;
    }
  }
  return s;
}

}  // namespace

std::optional<std::string> theme_part(std::string_view note) {
  const std::string_view text = page_trimmed(note);
  // Cheap early exit: free-text notes stop here without being scanned as JSON.
  if (text.empty() || text.front() != '{') return std::nullopt;
  bool session = false;
  std::string_view tags;
  const bool read = for_each_member(text, [&](const std::string& name, std::string_view value) {
    if (name == "format") {  // the last of repeated members counts, as for the page
      // Assigned on every occurrence rather than only set to true, so a later, different format
      // cancels an earlier match.
      session = value.front() == '"' && scanned_string(value) == kVisitNoteFormat;
    } else if (name == "sessionTags") {
      // A null clears tags seen earlier, so a repeated member ending in null counts as having
      // none.
      tags = value == "null" ? std::string_view() : value;
    }
  });
  if (!read) return std::string(note);  // the page's reader may still take it
  if (!session || tags.empty()) return std::nullopt;
  // The tags are copied as raw JSON, not parsed and rewritten. A visit note with
  // "sessionTags":["a"] and a long "text" member comes out as
  // {"format":"consultation_session_v1","sessionTags":["a"]}.
  std::string part = "{\"format\":\"";
  part.append(kVisitNoteFormat).append("\",\"sessionTags\":").append(tags).push_back('}');
  return part;
}

std::expected<DashboardCases, std::string> db_dashboard_cases(const std::string& period_start,
                                                              const std::string& period_end,
                                                              int64_t theme_cards,
                                                              int64_t report_cases,
                                                              DbState& state) {
  auto period = read_period_bounds(period_start, period_end);
  if (!period) return std::unexpected(period.error());
  const std::string& start = period->start;
  const std::string& end = period->end;
  if (auto b = dashboard_case_bound("themeCards", theme_cards); !b)
    return std::unexpected(b.error());
  if (auto b = dashboard_case_bound("reportCases", report_cases); !b)
    return std::unexpected(b.error());
  static constexpr ListTexts kCaseTexts{
      "sqlite prepare dashboard cases failed: ", "sqlite dashboard cases query failed: ",
      "sqlite dashboard cases row failed: "};
  static constexpr ListTexts kNoteTexts{
      "sqlite prepare dashboard notes failed: ", "sqlite dashboard notes query failed: ",
      "sqlite dashboard notes row failed: "};
  using Answer = std::expected<DashboardCases, std::string>;
  return with_db(state, [&](Connection& conn) -> Answer {
    // One transaction makes the walk and the later note queries see the same state of the
    // database.
    return in_transaction(conn, [&]() -> Answer {
      DashboardCases out;
      std::vector<std::string> cards;
      // Whether each case is in work, from the label columns, in the case
      // list's order: no case's artifacts text is read.
      static const std::string kWalk =
          sql_text("SELECT case_id, ", kSituationCase,
                   " FROM case_labels ORDER BY updated_at DESC, created_at DESC, case_rowid");
      auto st = conn.prepare(kWalk);
      if (!st) return std::unexpected(std::string(kCaseTexts.prepare) + st.error());
      // The walk goes on to the last row even when both id lists are full, because situation_count
      // covers every case.
      auto walked = [&]() -> std::expected<void, std::string> {
        for (;;) {
          auto row = st->step();
          if (!row) return std::unexpected(std::string(kCaseTexts.row) + row.error());
          if (!*row) return {};
          RowReader r{*st};
          std::string id = r.text(0);
          const bool situation = r.integer(1) != 0;
          // Checked after both columns are read and before either value is used.
          if (r.error) return std::unexpected(std::string(kCaseTexts.row) + *r.error);
          if (!situation) {
            // With theme_cards 2 and the order P1, S1, P2, P3, where S1 is a situation, cards ends
            // as P1, P2 and P3 is skipped.
            if (std::ssize(cards) < theme_cards) cards.push_back(std::move(id));
            continue;
          }
          // Counted before the limit is tested, so the count may exceed the number of ids
          // returned.
          ++out.situation_count;
          if (std::ssize(out.situation_ids) < report_cases) {
            out.situation_ids.push_back(std::move(id));
          }
        }
      }();
      if (!walked) return std::unexpected(walked.error());
      // Cards are visited in walk order, so the notes come out grouped by card, with the most
      // recently updated card first.
      for (const auto& id : cards) {
        auto notes = query_list<std::string>(
            conn, theme_notes_sql(), kNoteTexts, [](RowReader& r) { return r.text(0); }, start, end,
            id);
        if (!notes) return std::unexpected(notes.error());
        for (const auto& n : *notes) {
          // Notes without themes add nothing, so theme_notes can be shorter than the number of
          // consultations and its positions do not map back to cards.
          if (auto part = theme_part(n)) out.theme_notes.push_back(std::move(*part));
        }
      }
      return out;
    });
  });
}

}  // namespace kovrel
