// Slow clients of the inbox load test: connections to 127.0.0.1:47831 from
// one loopback address that send a request a byte at a time, half of them
// dripping the headers, half sending the headers at once and trickling the
// body (a valid lead of the centre "slow", which must never be stored). Each
// one that the server ends (or refuses) is replaced at the next byte's time,
// so `count` try to stay connected throughout.
#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace kovrel::bench {

class SlowClients {
 public:
  using Clock = std::chrono::steady_clock;
  SlowClients(int count, std::chrono::milliseconds gap, std::string source)
      : count_(count), gap_(gap), source_(std::move(source)) {}
  ~SlowClients() { finish(); }

  void start();
  void finish();  // closes the connections still open

  struct Figures {
    int64_t opened = 0;
    int64_t dropped = 0;          // ended (or refused at once) by the server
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
  std::string source_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  Figures figures_;
};

}  // namespace kovrel::bench
