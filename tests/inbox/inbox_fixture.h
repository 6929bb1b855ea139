// Shared pieces of the inbox tests: a migrated test database with the inbox
// server started on it, and a raw HTTP/1.1 client for 127.0.0.1:47831 that
// sends exactly the bytes it is given, from 127.0.0.1 or from another
// loopback address (any of 127.0.0.0/8 can be a client's source).
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include "core/json.h"
#include "local_api/inbox_server.h"
#include "support/test_db.h"

namespace kovrel::testing {

struct HttpReply {
  int status = 0;
  std::multimap<std::string, std::string> headers;  // names lower-cased
  std::string body;

  bool has(const std::string& name) const { return headers.count(name) > 0; }
  std::string header(const std::string& name) const;
  Json json() const;
};

// A socket connected to the inbox server from `source`, or -1.
int connect_inbox(const std::string& source = "127.0.0.1");

// Sends `raw` (a whole request) and reads until the server closes. Fails the
// test when nothing answers.
HttpReply send_raw(const std::string& raw);
HttpReply send_raw_from(const std::string& source, const std::string& raw);
// The same, giving the bytes of the answer as they came.
std::string send_raw_text(const std::string& raw);
// A request with "Connection: close" and, when given, a body with its length.
HttpReply request(const std::string& method, const std::string& target,
                  const std::optional<std::string>& body = std::nullopt,
                  const std::string& extra_headers = "");
HttpReply get(const std::string& target, const std::string& extra_headers = "");
HttpReply post(const std::string& target, const std::string& body);
HttpReply post_from(const std::string& source, const std::string& target, const std::string& body);

// A client that sends `at_once`, then `dripped` one byte every `gap` on a
// thread of its own, as a slow or hostile client would.
class DrippingClient {
 public:
  DrippingClient(std::string at_once, std::string dripped, std::chrono::milliseconds gap,
                 const std::string& source = "127.0.0.1");
  ~DrippingClient();
  // The server has neither answered nor closed the connection yet.
  bool still_connected() const;
  // Waits up to `limit` for the server to answer or close; false if it did
  // neither. `answer` gets whatever came before the close.
  bool dropped_within(std::chrono::milliseconds limit, std::string* answer = nullptr);

 private:
  int fd_ = -1;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Starts the inbox server of `app`, waiting (up to a minute) while another
// process holds port 47831: other test processes on this machine unlock
// databases, which starts their own server.
std::expected<void, std::string> start_inbox_server_when_free(
    AppHandle& app, const InboxServerOptions& options = {});
// Binds and listens on 0.0.0.0:47831 with a plain socket, waiting like the above.
int hold_inbox_port();

// A valid lead body with this name.
std::string lead(const std::string& name);
// {"error":code,"ok":false}
std::string error_body(const std::string& code);
// The head of a lead POST announcing `length` (as written), after `extra` header lines.
std::string post_head(const std::string& length, const std::string& extra = "");
std::string post_head(size_t length, const std::string& extra = "");

template <class F>
std::chrono::milliseconds time_of(F&& f) {
  auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               t0);
}

// "Authorization: Basic ..." header line for user:password.
std::string basic_header(const std::string& user, const std::string& password);

// A test database whose application handle runs the inbox server.
class InboxServerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Stores inbox credentials in the site-portal row.
  void set_credentials(const std::string& login, const std::string& password);

  std::optional<TestDb> db;
};

}  // namespace kovrel::testing
