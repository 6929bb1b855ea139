// The inbox HTTP server: started by the first successful unlock, listening
// on all IPv4 interfaces, port 47831, and serving whichever database
// DbState holds. An accept thread counts every connection against the
// budgets; one event-driven HTTP thread reads each request's head itself
// (answering the framing the HTTP library would refuse), then hands the
// connection to the library, within the time limits; complete requests are
// handled one after another on the server thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <string>

#include "core/app_handle.h"
#include "core/json.h"
#include "core/state.h"
#include "local_api/lead_budget.h"

namespace kovrel {

inline constexpr uint16_t kInboxPort = 47831;
// Connections one client address may hold at once; more are closed at once.
inline constexpr unsigned kConnectionsPerAddress = 16;
// Leads one sender address may post within any minute; more get 429
// "rate_limited".
inline constexpr int kLeadsPerMinute = 60;

// Connections the server holds at once, for a process limit of
// `file_limit` open handles: half of it, at most 4096, so that the
// databases, the web view and the dialogs keep the other half whatever the
// network does. Once they are all held, a newcomer takes the place of one
// still sending its request (the oldest still sending its head, else one of
// the address sending the most); a few newcomers may wait for their place
// (inbox_connection_slack; twice as many from addresses that hold none),
// and any more are closed at once.
size_t inbox_connection_cap(size_t file_limit);
size_t inbox_connection_slack(size_t cap);

// A newcomer does not take the place of a connection younger than this
// that is still sending its head, unless no other is sending anything.
inline constexpr std::chrono::milliseconds kHeadGrace{500};

struct InboxServerOptions {
  LeadBudgetLimits leads;
};

// Starts the server unless InboxServerState holds one whose thread is still
// listening; a record whose thread has ended is dropped and replaced. Takes
// the InboxServerState lock itself; callers hold the DbState lock (lock
// order: DbState, then InboxServerState). A port that cannot be bound gives
// "inbox server bind 0.0.0.0:47831: {system text}" and stores nothing.
std::expected<void, std::string> ensure_inbox_server(InboxServerState& inbox, const DbStateRef& db,
                                                     const InboxServerOptions& options = {});

// Ends the server thread and waits for it; the record stays (and reports not
// running). For tests and orderly shutdown; never call it while holding the
// DbState lock, since a request in progress may be waiting for it.
void stop_inbox_server(InboxServerState& inbox);

struct InboxServerStatus {
  bool running = false;  // a server thread is alive and listening
  uint16_t port = kInboxPort;
  std::string inbox_url;
  std::string health_url;
  std::string inbox_viewer_url;
};
void to_json(OJson& j, const InboxServerStatus& s);

// Never fails; a poisoned InboxServerState reports running false.
InboxServerStatus inbox_server_status(AppHandle& app);

}  // namespace kovrel
