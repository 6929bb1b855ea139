// HTTP Basic credentials of the lead list: reading the header, comparing
// with the stored login in constant time, and throttling peers that guess.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kovrel {

struct BasicCredentials {
  std::string user;
  std::string password;  // everything after the first ":"
};

// `authorization`: the value of the first Authorization header, if any. It
// must start with "Basic ", the rest (trimmed) be strict Base64 of UTF-8
// text holding a ":".
std::optional<BasicCredentials> parse_basic_auth(std::optional<std::string_view> authorization);

// Byte-for-byte equality whose time does not depend on where the texts differ.
bool same_secret(std::string_view a, std::string_view b);

// After kMaxFailures wrong credentials from one peer within kWindow, the peer
// is refused for kBlock. Safe to use from several threads.
class AuthThrottle {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kMaxFailures = 10;
  static constexpr std::chrono::seconds kWindow{60};
  static constexpr std::chrono::seconds kBlock{60};

  explicit AuthThrottle(std::function<Clock::time_point()> now = Clock::now)
      : now_(std::move(now)) {}

  // Seconds the peer must still wait, or none when it may try.
  std::optional<int64_t> blocked_for(const std::string& peer);
  void failed(const std::string& peer);
  void succeeded(const std::string& peer);

 private:
  struct Peer {
    std::deque<Clock::time_point> failures;  // within the window, oldest first
    Clock::time_point blocked_until{};
  };
  void forget_stale(Clock::time_point now);

  std::function<Clock::time_point()> now_;
  std::mutex mu_;
  std::unordered_map<std::string, Peer> peers_;
};

}  // namespace kovrel
