#include "core/ascii_json.h"

#include <cstdint>
#include <cstring>

#include "core/utf8.h"

namespace kovrel {
namespace {

constexpr char kHex[] = "0123456789abcdef";

void put_unit(std::string& out, uint32_t unit) {
  const char e[6] = {'\\',
                     'u',
                     kHex[(unit >> 12) & 0xF],
                     kHex[(unit >> 8) & 0xF],
                     kHex[(unit >> 4) & 0xF],
                     kHex[unit & 0xF]};
  out.append(e, sizeof e);
}

// The length of the ASCII run that starts at s[i], a word at a time.
size_t ascii_run(std::string_view s, size_t i) {
  const size_t start = i;
  while (i + 8 <= s.size()) {
    uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    if (w & 0x8080808080808080ull) break;
    i += 8;
  }
  while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80) ++i;
  return i - start;
}

}  // namespace

bool ascii_is_shorter(std::string_view json) {
  // UTF-16 units outside ASCII: one for each lead byte, two for a
  // four-byte sequence's; continuation bytes count none.
  size_t ascii = 0, units = 0;
  for (size_t i = 0; i < json.size();) {
    const size_t run = ascii_run(json, i);
    ascii += run;
    i += run;
    for (; i < json.size() && static_cast<unsigned char>(json[i]) >= 0x80; ++i) {
      const auto b = static_cast<unsigned char>(json[i]);
      units += b >= 0xF0 ? 2 : b >= 0xC0 ? 1 : 0;
    }
  }
  // Escaped: ascii + 6 bytes a unit; widened: 2 bytes a unit.
  return units > 0 && ascii + 6 * units < 2 * (ascii + units);
}

void append_ascii(std::string& out, std::string_view json) {
  for (size_t i = 0; i < json.size();) {
    const size_t run = ascii_run(json, i);
    out.append(json.data() + i, run);
    i += run;
    if (i == json.size()) break;
    uint32_t cp = 0;
    const auto lead = static_cast<unsigned char>(json[i]);
    const auto next = i + 1 < json.size() ? static_cast<unsigned char>(json[i + 1]) : 0;
    if (lead >= 0xC2 && lead < 0xE0 && (next & 0xC0) == 0x80) {
      cp = ((lead & 0x1Fu) << 6) | (next & 0x3Fu);  // two bytes: Cyrillic, most often
      i += 2;
    } else {
      i += decode_utf8_at(json, i, cp);
    }
    if (cp > 0xFFFF) {
      cp -= 0x10000;
      put_unit(out, 0xD800 + (cp >> 10));
      put_unit(out, 0xDC00 + (cp & 0x3FF));
    } else {
      put_unit(out, cp);
    }
  }
}

}  // namespace kovrel
