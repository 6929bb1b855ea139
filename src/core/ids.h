// Record ids, random bytes and time stamps written by the back end.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kovrel {

// Fills `out` from the operating system's secure random source (OpenSSL RAND).
void secure_random(std::span<unsigned char> out);
// Uniform integer in [0, bound) without modulo bias.
uint32_t secure_uniform(uint32_t bound);

// prefix + 32 lowercase hex digits of 16 secure random bytes.
std::string new_id(std::string_view prefix = "");

// Whole Unix seconds now (0 before 1970), and as decimal text.
int64_t now_unix();
std::string now_unix_text();

// Whole nanoseconds since 1970 (0 before); under a fixed "now", its seconds.
uint64_t now_unix_nanos();

// Test seam: a fixed "now" for the clock reads above; none restores the
// system clock.
void set_fixed_now(std::optional<int64_t> seconds);

std::string hex_lower(std::span<const unsigned char> bytes);

}  // namespace kovrel
