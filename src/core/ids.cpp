/*
 * Supplies random bytes, the ids and uniform integers drawn from them, and the clock. A failing
 * random source throws, so no caller goes on with unfilled bytes. The clock reads look at a fixed
 * value first, held in two atomics that set_fixed_now writes.
 */
#include "core/ids.h"

#include <openssl/rand.h>

#include <atomic>
#include <chrono>
#include <stdexcept>

namespace kovrel {
namespace {
std::atomic<bool> g_fixed{false};
std::atomic<int64_t> g_fixed_value{0};
}  // namespace

void secure_random(std::span<unsigned char> out) {
  if (out.empty()) return;
  if (RAND_bytes(out.data(), static_cast<int>(out.size())) != 1) {
    throw std::runtime_error("secure random source failed");
  }
}

uint32_t secure_uniform(uint32_t bound) {
  // Also keeps a bound of 0 away from the division below.
  if (bound <= 1) return 0;
  // A multiple of `bound`, so each remainder is equally likely below it. For a bound of 10 the
  // limit is 4294967290, and the six values from there up are drawn again.
  const uint32_t limit = UINT32_MAX - (UINT32_MAX % bound);  // reject the biased tail
  for (;;) {
    uint32_t v;
    secure_random({reinterpret_cast<unsigned char*>(&v), sizeof v});
    if (v < limit) return v % bound;
  }
}

std::string hex_lower(std::span<const unsigned char> bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string s;
  s.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    s.push_back(kHex[b >> 4]);
    s.push_back(kHex[b & 0xF]);
  }
  return s;
}

std::string new_id(std::string_view prefix) {
  unsigned char b[16];
  secure_random(b);
  return std::string(prefix) + hex_lower(b);
}

int64_t now_unix() {
  if (g_fixed.load()) return g_fixed_value.load();
  auto d = std::chrono::system_clock::now().time_since_epoch();
  auto s = std::chrono::duration_cast<std::chrono::seconds>(d).count();
  return s < 0 ? 0 : s;
}

uint64_t now_unix_nanos() {
  if (g_fixed.load()) return static_cast<uint64_t>(g_fixed_value.load()) * 1'000'000'000u;
  auto d = std::chrono::system_clock::now().time_since_epoch();
  auto n = std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
  return n < 0 ? 0 : static_cast<uint64_t>(n);
}

std::string now_unix_text() { return std::to_string(now_unix()); }

void set_fixed_now(std::optional<int64_t> seconds) {
  // Stored before the flag is raised, so a reader that sees the flag finds the value in place.
  if (seconds) g_fixed_value.store(*seconds < 0 ? 0 : *seconds);
  g_fixed.store(seconds.has_value());
}

}  // namespace kovrel
