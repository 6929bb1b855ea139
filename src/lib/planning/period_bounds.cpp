/*
 * Checks the two ends of a reporting period by hand-written parsing, without touching a database.
 * read_period_bounds trims both texts, has is_date test each one, and then compares their days.
 * is_date checks the calendar day and hands whatever follows the tenth character to time_of_day.
 * The small readers below work on fixed offsets, and digits must succeed before number reads the
 * same span.
 */
#include "lib/planning/period_bounds.h"

#include <chrono>
#include <string_view>

#include "core/text_rules.h"

namespace kovrel {
namespace {

// The length test comes first, so a text that is too short gives false instead of a read past its
// end.
bool digits(std::string_view s, size_t from, size_t count) {
  if (s.size() < from + count) return false;
  for (size_t i = from; i < from + count; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
  }
  return true;
}

// Expects a span that digits has accepted: "2026" builds up as 2, 20, 202, 2026.
int number(std::string_view s, size_t from, size_t count) {
  int n = 0;
  for (size_t i = from; i < from + count; ++i) n = n * 10 + (s[i] - '0');
  return n;
}

// "HH:MM" at `at`, hours below 24 and minutes below 60.
bool clock(std::string_view s, size_t at) {
  return digits(s, at, 2) && s.size() > at + 2 && s[at + 2] == ':' && digits(s, at + 3, 2) &&
         number(s, at, 2) < 24 && number(s, at + 3, 2) < 60;
}

// The time after a date: [ T]HH:MM[:SS[.fraction]][Z|±HH:MM], or nothing.
bool time_of_day(std::string_view s) {
  if (s.empty()) return true;
  if (s[0] != ' ' && s[0] != 'T') return false;
  if (!clock(s, 1)) return false;
  // The separator takes index 0 and HH:MM takes 1 to 5, so seconds or a zone can start at 6.
  size_t i = 6;
  if (i < s.size() && s[i] == ':') {
    if (!digits(s, i + 1, 2) || number(s, i + 1, 2) > 59) return false;
    i += 3;
    if (i < s.size() && s[i] == '.') {
      size_t j = i + 1;
      while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
      // A point needs at least one digit after it: "T10:00:05." is refused.
      if (j == i + 1) return false;
      i = j;
    }
  }
  if (i == s.size()) return true;
  if (s[i] == 'Z' || s[i] == 'z') return i + 1 == s.size();
  // The sign and HH:MM take six characters and must end the text, so "+03:00" passes and "+0300"
  // does not.
  if (s[i] == '+' || s[i] == '-') return clock(s, i + 1) && i + 6 == s.size();
  return false;
}

bool is_date(std::string_view s) {
  // The size test stands before the fixed indexes and guarantees that the substr(10) below is
  // valid.
  if (!digits(s, 0, 4) || s.size() < 10 || s[4] != '-' || !digits(s, 5, 2) || s[7] != '-' ||
      !digits(s, 8, 2)) {
    return false;
  }
  const std::chrono::year_month_day day{std::chrono::year{number(s, 0, 4)},
                                        std::chrono::month{static_cast<unsigned>(number(s, 5, 2))},
                                        std::chrono::day{static_cast<unsigned>(number(s, 8, 2))}};
  // ok() refuses days that do not exist, such as 2026-02-30. A plain date leaves an empty rest,
  // which time_of_day accepts.
  return day.ok() && time_of_day(s.substr(10));
}

}  // namespace

std::expected<PeriodBounds, std::string> read_period_bounds(const std::string& period_start,
                                                            const std::string& period_end) {
  PeriodBounds p{std::string(trim_ws(period_start)), std::string(trim_ws(period_end))};
  if (p.start.empty() || p.end.empty()) {
    return std::unexpected(std::string("period_start and period_end required"));
  }
  if (!is_date(p.start)) {
    return std::unexpected(std::string("period_start is not a date (YYYY-MM-DD)"));
  }
  if (!is_date(p.end)) return std::unexpected(std::string("period_end is not a date (YYYY-MM-DD)"));
  // Zero-padded dates sort as text in calendar order. Times and zone offsets are ignored, so a
  // start at 23:00 and an end at 08:00 on the same day pass.
  if (p.start.compare(0, 10, p.end, 0, 10) > 0) {
    return std::unexpected(std::string("period_start after period_end"));
  }
  return p;
}

}  // namespace kovrel
