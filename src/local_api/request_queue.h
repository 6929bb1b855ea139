// Complete requests waiting for the inbox's one server thread, in arrival
// order. The HTTP thread queues a request with a callback for its answer and
// goes on serving other connections; the server thread takes the requests
// from the head of the queue, a run at a time, and answers them in order. A
// request whose client hangs up before its turn is dropped unhandled: that
// client saw no answer and will send again, and its lead must not be stored
// twice.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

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
  // Called on the server thread with the request's answer, or with none when
  // its client left before its turn (or the handler failed for it).
  using Done = std::function<void(std::optional<InboxAnswer>)>;
  using ClientGone = std::function<bool()>;
  // Answers a non-empty prefix of the run it is given, in order; the rest
  // go back to the head of the queue.
  using Handler = std::function<std::vector<InboxAnswer>(std::span<const InboxRequest>)>;

  // False when the queue is closed (nothing is queued then).
  bool submit(QueuedRequest req, ClientGone client_gone, Done done);

  // Server side: hands runs of at most `max_run` waiting requests to
  // `handle` until close(); the requests queued by then are answered before
  // it returns. An exception from `handle` answers the run's first request
  // with 500 "internal_error". `idle`, when given, is called after each
  // kIdleEvery without a request.
  static constexpr std::chrono::seconds kIdleEvery{1};
  void serve(const Handler& handle, size_t max_run, const std::function<void()>& idle = {});
  void close();

 private:
  struct Job {
    QueuedRequest req;
    ClientGone client_gone;
    Done done;
  };
  std::mutex mu_;
  std::condition_variable arrived_;
  std::deque<std::unique_ptr<Job>> jobs_;
  bool closed_ = false;
};

}  // namespace kovrel
