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
#include <unordered_set>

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

// Wrong credentials slow guessers down, per address and per login. After
// kMaxFailures wrong credentials from one peer within kWindow, the peer is
// refused for kBlock. After kMaxLoginFailures wrong credentials for one
// login within kWindow, from any peers, that login is refused for kBlock to
// every peer but the machine itself (127.0.0.1, ::1) and the peers that
// have logged in with it before: other senders' guesses never refuse the
// specialist's right password. Safe to use from several threads.
class AuthThrottle {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kMaxFailures = 10;
  static constexpr int kMaxLoginFailures = 30;
  static constexpr std::chrono::seconds kWindow{60};
  static constexpr std::chrono::seconds kBlock{60};

  explicit AuthThrottle(std::function<Clock::time_point()> now = Clock::now)
      : now_(std::move(now)) {}

  // Seconds the peer must still wait, or none when it may try.
  std::optional<int64_t> blocked_for(const std::string& peer);
  // Seconds the peer must still wait before trying `login`, or none.
  std::optional<int64_t> login_blocked_for(const std::string& peer, std::string_view login);
  void failed(const std::string& peer, std::string_view login);
  void succeeded(const std::string& peer, std::string_view login);

 private:
  struct Count {
    std::deque<Clock::time_point> failures;  // within the window, oldest first
    Clock::time_point blocked_until{};
  };
  using Counts = std::unordered_map<std::string, Count>;
  std::optional<int64_t> wait_of(const Counts& counts, const std::string& key,
                                 Clock::time_point now) const;
  void count_failure(Counts& counts, const std::string& key, int max, Clock::time_point now);

  std::function<Clock::time_point()> now_;
  std::mutex mu_;
  Counts peers_;
  Counts logins_;                              // by the login's first 128 bytes
  std::unordered_set<std::string> logged_in_;  // peers that have logged in
};

}  // namespace kovrel
