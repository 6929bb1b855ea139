// Slow clients of the inbox load test: connections to 127.0.0.1:47831 that
// send a request a byte at a time, half of them dripping the headers, half
// sending the headers at once and trickling the body (a valid lead of the
// centre "slow", which must never be stored). Each one that the server ends
// is replaced by a new one, so `count` stay connected throughout.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace kovrel::bench {

class SlowClients {
 public:
  using Clock = std::chrono::steady_clock;
  SlowClients(int count, std::chrono::milliseconds gap) : count_(count), gap_(gap) {}
  ~SlowClients() { finish(); }

  void start();
  void finish();  // closes the connections still open

  struct Figures {
    int64_t opened = 0;
    int64_t dropped = 0;          // ended by the server
    int64_t answered_408 = 0;     // of those, with a 408 answer first
    int64_t completed = 0;        // sent their whole request (the limits failed)
    int64_t open_at_end = 0;      // still within their limits when the run ended
    std::vector<double> seconds;  // from the connection to the server's answer or close
  };
  const Figures& figures() const { return figures_; }

 private:
  struct Conn;
  void run();

  int count_;
  std::chrono::milliseconds gap_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  Figures figures_;
};

}  // namespace kovrel::bench
