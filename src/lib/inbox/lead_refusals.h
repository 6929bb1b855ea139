// Leads the inbox server refused, counted per local calendar day in
// lead_refusal_days, so that the page can tell the specialist that and why
// enquiries were turned away: for the storage budget, for the disk's
// reserve, or for a sender's rate.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "core/json_writer.h"
#include "core/state.h"

namespace kovrel {

struct LeadRefusalCounts {
  int64_t budget = 0;  // over the day's budget, or over its sender's share of it
  int64_t disk = 0;    // the disk's free space down to the reserve of case work
  int64_t rate = 0;    // over its sender's leads a minute

  bool any() const { return budget || disk || rate; }
};

struct LeadRefusalsToday {
  std::string day;  // YYYY-MM-DD, local time
  int64_t budget = 0;
  int64_t disk = 0;
  int64_t rate = 0;
};
template <>
struct ResultFields<LeadRefusalsToday> {
  static constexpr auto list =
      std::tuple{field("day", &LeadRefusalsToday::day), field("budget", &LeadRefusalsToday::budget),
                 field("disk", &LeadRefusalsToday::disk), field("rate", &LeadRefusalsToday::rate)};
};

// Adds `counts` to today's row and drops the rows of days more than 31 days
// old. Runs inside the caller's transaction (as a savepoint of it), on a
// connection whose DbState lock the caller holds; a failure changes nothing.
Status add_lead_refusals(Connection& conn, const LeadRefusalCounts& counts);

// Command: today's counts, zero when nothing was refused today.
std::expected<LeadRefusalsToday, std::string> inbox_lead_refusals(DbState& state);

}  // namespace kovrel
