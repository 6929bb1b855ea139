// Answers one request of the inbox HTTP API. Runs on the server's worker
// thread, one request at a time; takes the DbState lock only around its own
// queries and builds the answer after releasing it. Knows nothing of the
// HTTP library: the server adapts requests and answers.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"
#include "core/state.h"
#include "local_api/basic_auth.h"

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

InboxAnswer handle_inbox_request(const InboxRequest& req, DbState& db, AuthThrottle& throttle);

// JSON answers: {"error":code,"ok":false}, and the compact text of `value`.
InboxAnswer json_answer(int status, const Json& value);
InboxAnswer error_answer(int status, std::string_view code);

// Whether a target names the lead list (which never carries cross-origin headers).
bool is_lead_list_target(std::string_view target);

// The value of `center_id` in the target's query, as received.
std::optional<std::string> query_param_center_id(std::string_view target);

// Lower-case RFC 4122 version 4 UUID from the secure random source.
std::string new_uuid_v4();

}  // namespace kovrel
