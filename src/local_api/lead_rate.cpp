/*
 * Keeps a sliding window of lead times per address: blocked_for drops expired times and checks
 * what is left, and take records a new time only when that check passes.
 */
#include "local_api/lead_rate.h"

namespace kovrel {
namespace {
// Past this many addresses, those without a lead in the window are forgotten.
constexpr size_t kForgetAbove = 4096;
}  // namespace

std::optional<int64_t> LeadRate::blocked_for(const std::string& peer) {
  auto it = peers_.find(peer);
  if (it == peers_.end()) return std::nullopt;
  auto now = now_();
  auto& times = it->second;
  while (!times.empty() && now - times.front() >= kWindow) times.pop_front();
  if (static_cast<int>(times.size()) < per_minute_) return std::nullopt;
  // The wait lasts until the oldest lead leaves the window, rounded up: 59.3 seconds after it, 0.7
  // remain and the answer is 1.
  auto left = std::chrono::ceil<std::chrono::seconds>(times.front() + kWindow - now);
  return std::max<int64_t>(1, left.count());
}

std::optional<int64_t> LeadRate::take(const std::string& peer) {
  if (auto wait = blocked_for(peer)) return wait;
  auto now = now_();
  if (peers_.size() >= kForgetAbove && !peers_.contains(peer)) forget_stale(now);
  peers_[peer].push_back(now);
  return std::nullopt;
}

void LeadRate::forget_stale(Clock::time_point now) {
  std::erase_if(peers_, [&](const auto& kv) {
    return kv.second.empty() || now - kv.second.back() >= kWindow;
  });
}

}  // namespace kovrel
