// Complete requests waiting for the inbox's one server thread, in arrival
// order. Reader threads queue a request and wait for its answer; the server
// thread runs the requests one at a time. A request whose client hangs up
// before its turn is dropped unhandled: that client saw no answer and will
// send again, and its lead must not be stored twice.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "local_api/inbox_router.h"

namespace kovrel {

struct QueuedRequest {
  std::string method;
  std::string target;
  std::optional<std::string> authorization;
  std::string body;
  std::string peer;

  InboxRequest view() const {
    std::optional<std::string_view> auth;
    if (authorization) auth = *authorization;
    return {method, target, auth, body, peer};
  }
};

class RequestQueue {
 public:
  using Handler = std::function<InboxAnswer(const InboxRequest&)>;

  // Reader side: queues `req` and waits for its answer. None when the queue
  // is closed, or when `client_gone` turned true before the request's turn.
  std::optional<InboxAnswer> submit(QueuedRequest req, const std::function<bool()>& client_gone);

  // Server side: runs `handle` on each request in turn until close(); the
  // requests queued by then are answered before it returns. An exception
  // from `handle` answers that request with 500 "internal_error".
  void serve(const Handler& handle);
  void close();

 private:
  struct Job;
  std::mutex mu_;
  std::condition_variable arrived_;
  std::deque<std::shared_ptr<Job>> jobs_;
  bool closed_ = false;
};

}  // namespace kovrel
