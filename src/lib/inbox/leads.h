// Leads: the enquiries stored by the inbox server in `leads`, their listing
// and their status. Every function here runs on a connection whose DbState
// lock the caller holds, except the two commands, which take it themselves.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/json_writer.h"
#include "core/state.h"
#include "lib/inbox/inbox_body.h"

namespace kovrel {

struct Lead {
  std::string id;
  std::string center_id;
  std::string name;
  std::string contact;
  std::optional<std::string> specialist_id;
  std::string intake_json;  // the stored JSON text, not parsed
  std::optional<std::string> source;
  std::optional<std::string> user_id;
  std::string status;
  std::string created_at;  // Unix seconds, decimal text
};
template <>
struct ResultFields<Lead> {
  static constexpr auto list = std::tuple{field("id", &Lead::id),
                                          field("center_id", &Lead::center_id),
                                          field("name", &Lead::name),
                                          field("contact", &Lead::contact),
                                          field("specialist_id", &Lead::specialist_id),
                                          field("intake_json", &Lead::intake_json),
                                          field("source", &Lead::source),
                                          field("user_id", &Lead::user_id),
                                          field("status", &Lead::status),
                                          field("created_at", &Lead::created_at)};
};
Json lead_sorted_json(const Lead& l);  // keys in ascending byte order

// Newest first by created_at (of one second: the later stored first), at
// most `limit` rows; a centre that is blank after trimming lists every
// centre, any other is compared as given. With `after` (a lead's id), the
// rows that come after that lead in this order: the next page of a list
// whose last lead it was, however many leads have come since. Errors are
// the database's own text, and "lead_not_found" for an unknown `after`.
std::expected<std::vector<Lead>, std::string> query_leads(
    Connection& conn, std::string_view center, int64_t limit,
    const std::optional<std::string>& after = std::nullopt);

// One row with status "new" created now; "insert lead: {cause}" on failure.
Status insert_lead(Connection& conn, const std::string& id, const AcceptedLead& lead);

// The bytes a stored lead counts against the inbox's storage budget: the
// byte lengths of its eight texts and a fixed share for its row and index
// entries. The triggers of lead_minutes (schema migration 40) count the same.
inline constexpr int64_t kLeadRowOverhead = 256;
int64_t stored_lead_bytes(std::string_view id, const AcceptedLead& lead);

// The bytes of the leads created from the minute holding `since` (Unix
// seconds) on, as lead_minutes keeps them.
std::expected<int64_t, std::string> lead_bytes_since(Connection& conn, int64_t since);
// Drops the minutes before the one holding `since`; a failure changes nothing.
void forget_lead_minutes_before(Connection& conn, int64_t since);

// Commands.
// `before_lead_id`: the next page, after that lead (see query_leads).
std::expected<std::vector<Lead>, std::string> inbox_list_leads(
    DbState& state, const std::optional<std::string>& center_id,
    const std::optional<int64_t>& limit, const std::optional<std::string>& before_lead_id);
// Every lead of a centre (all centres when blank) counted by status: open is
// every lead neither converted nor closed.
struct LeadCounts {
  int64_t total = 0;
  int64_t open = 0;
  int64_t converted = 0;
  int64_t closed = 0;
};
template <>
struct ResultFields<LeadCounts> {
  static constexpr auto list =
      std::tuple{field("total", &LeadCounts::total), field("open", &LeadCounts::open),
                 field("converted", &LeadCounts::converted), field("closed", &LeadCounts::closed)};
};
std::expected<LeadCounts, std::string> inbox_lead_counts(
    DbState& state, const std::optional<std::string>& center_id);
std::expected<void, std::string> inbox_update_lead_status(const std::string& lead_id,
                                                          const std::string& status,
                                                          DbState& state);

}  // namespace kovrel
