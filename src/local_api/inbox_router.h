// Answers one request of the inbox HTTP API. Runs on the server's worker
// thread, one request at a time; takes the DbState lock only around its own
// queries and builds the answer after releasing it. Knows nothing of the
// HTTP library: the server adapts requests and answers.
#pragma once

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"
#include "core/state.h"
#include "local_api/basic_auth.h"
#include "local_api/lead_budget.h"

namespace kovrel {

inline constexpr size_t kInboxBodyMax = 64 * 1024;

struct InboxRequest {
  std::string_view method;
  std::string_view target;                        // as sent: path and query, not decoded
  std::optional<std::string_view> authorization;  // the first Authorization header
  std::string_view body;
  std::string peer;  // remote address, for the credential throttle
};

struct InboxAnswer {
  int status = 200;
  std::string content_type;  // empty: no body
  std::string body;
  bool cors = true;                                          // the cross-origin headers
  std::vector<std::pair<std::string, std::string>> headers;  // further headers
};

// The three cross-origin headers, in their order.
const std::vector<std::pair<std::string, std::string>>& cors_headers();

// What the server keeps between requests: the throttle of wrong logins and
// the storage budget of the leads.
struct InboxGuards {
  explicit InboxGuards(LeadBudgetLimits limits = {}) : leads(limits) {}
  AuthThrottle throttle;
  LeadBudget leads;
};

InboxAnswer handle_inbox_request(const InboxRequest& req, DbState& db, InboxGuards& guards);

// The longest a run of lead intakes keeps inserting under the DbState lock;
// the commit follows, so that a run holds the lock well within 50 ms.
inline constexpr std::chrono::milliseconds kLeadRunBudget{30};

// Answers requests taken in arrival order from the head of the server's
// queue, and gives the answers of a non-empty prefix of them. A request
// other than a lead intake is answered alone. Lead intakes that follow one
// another are stored in one transaction, each in a savepoint of its own, so
// that the run costs one commit: an insert that fails answers its own 500
// "insert lead: ..." and undoes nothing of the others; none is answered 200
// before the commit. An insert whose failure ends the run's transaction (a
// disk fault) stops the run there: it and the leads answered before it get
// that 500, nothing of the run is stored, and the leads after it wait for
// the next call. A lead over the storage budget is answered
// kInboxFullStatus "inbox_full" and not stored. The run stops once it has
// held the lock for kLeadRunBudget; the requests after it wait for the next
// call.
std::vector<InboxAnswer> handle_inbox_requests(std::span<const InboxRequest> reqs, DbState& db,
                                               InboxGuards& guards);

// Writes the refused leads counted since the last run of leads to the day
// counts, in a transaction of its own; nothing when no database is open
// (they wait for the next call).
void write_lead_refusals(DbState& db, InboxGuards& guards);

// Whether a request goes to the lead intake (any POST under /api/inbox).
bool is_lead_intake(std::string_view method, std::string_view target);

// JSON answers: {"error":code,"ok":false}, and the compact text of `value`.
InboxAnswer json_answer(int status, const Json& value);
InboxAnswer error_answer(int status, std::string_view code);

// Whether a request is one of the lead list's (GET, and OPTIONS its
// preflight): the list is for the viewer page of this server's own origin,
// so its answers carry no cross-origin headers, and no other page may send
// it credentials. Every other answer carries them.
bool is_lead_list_request(std::string_view method, std::string_view target);

// Whether the target names the viewer page (its path, with or without a query).
bool is_viewer_page_target(std::string_view target);

// The value of `center_id` in the target's query, as received.
std::optional<std::string> query_param_center_id(std::string_view target);

// Lower-case RFC 4122 version 4 UUID from the secure random source.
std::string new_uuid_v4();

}  // namespace kovrel
