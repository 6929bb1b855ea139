// How many leads one sender address may post: at most `per_minute` within
// any 60 seconds. Addresses are counted apart, so one sender's flood leaves
// every other sender's leads alone. Used on the HTTP thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

namespace kovrel {

class LeadRate {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::seconds kWindow{60};

  explicit LeadRate(int per_minute, std::function<Clock::time_point()> now = Clock::now)
      : per_minute_(per_minute), now_(std::move(now)) {}

  // Whole seconds until `peer` may post again, or none when it may now.
  std::optional<int64_t> blocked_for(const std::string& peer);
  // Counts one lead of `peer` when it is within the rate (none); otherwise
  // counts nothing and gives the seconds to wait.
  std::optional<int64_t> take(const std::string& peer);

 private:
  void forget_stale(Clock::time_point now);

  int per_minute_;
  std::function<Clock::time_point()> now_;
  std::unordered_map<std::string, std::deque<Clock::time_point>> peers_;  // oldest first
};

}  // namespace kovrel
