// Reading JSON text without building a document: a forward scan that only
// tells whether what it read was well-formed, for the lists that pick a few
// members out of every row's text.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#include "core/json_text.h"

namespace kovrel {

// A forward reader that only tells whether what it read was well-formed.
struct JsonScan {
  const char* p;
  const char* end;
  // Set by a number with an exponent or more than 300 digits before its
  // point: the only numbers that a double may not hold (which the JSON
  // library then refuses), so that a caller can leave such text to it.
  bool wide_number = false;
  // The deepest nesting of arrays and objects read, counting the value that
  // `value(depth)` was called for at depth + 1.
  int deepest = 0;

  bool at_end() const { return p >= end; }
  void ws() {
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')) ++p;
  }
  bool eat(char c) {
    ws();
    if (p < end && *p == c) {
      ++p;
      return true;
    }
    return false;
  }

  static int hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }
  bool hex4(uint32_t& v) {
    if (end - p < 4) return false;
    v = 0;
    for (int k = 0; k < 4; ++k) {
      int h = hex(*p++);
      if (h < 0) return false;
      v = (v << 4) | static_cast<uint32_t>(h);
    }
    return true;
  }
  // Whether any of the eight bytes of `w` is a quote, a backslash or a
  // control character (below 0x20).
  static bool special_in(uint64_t w) {
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
    auto zero_in = [](uint64_t v) { return (v - kOnes) & ~v & kHigh; };
    return (zero_in(w ^ (kOnes * '"')) | zero_in(w ^ (kOnes * '\\')) |
            ((w - kOnes * 0x20) & ~w & kHigh)) != 0;
  }
  // At the opening quote: checks the string and moves past it.
  bool string() {
    ++p;
    for (;;) {
      // Eight plain bytes at a time, then byte by byte up to what ends the run.
      while (end - p >= 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        if (special_in(w)) break;
        p += 8;
      }
      while (p < end) {
        auto b = static_cast<unsigned char>(*p);
        if (b == '"' || b == '\\' || b < 0x20) break;
        ++p;
      }
      if (p >= end || static_cast<unsigned char>(*p) < 0x20) return false;
      if (*p++ == '"') return true;
      if (p >= end) return false;
      switch (*p++) {
        case '"':
        case '\\':
        case '/':
        case 'b':
        case 'f':
        case 'n':
        case 'r':
        case 't':
          break;
        case 'u': {
          uint32_t cp;
          if (!hex4(cp) || (cp >= 0xDC00 && cp <= 0xDFFF)) return false;
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            uint32_t lo;
            if (end - p < 2 || p[0] != '\\' || p[1] != 'u') return false;
            p += 2;
            if (!hex4(lo) || lo < 0xDC00 || lo > 0xDFFF) return false;
          }
          break;
        }
        default:
          return false;
      }
    }
  }

  bool digits() {
    const char* start = p;
    while (p < end && *p >= '0' && *p <= '9') ++p;
    return p > start;
  }
  bool number() {
    if (*p == '-') ++p;
    if (p < end && *p == '0') {
      ++p;
    } else {
      const char* start = p;
      if (!digits()) return false;
      if (p - start > 300) wide_number = true;
    }
    if (p < end && *p == '.' && (++p, !digits())) return false;
    if (p < end && (*p == 'e' || *p == 'E')) {
      wide_number = true;
      ++p;
      if (p < end && (*p == '+' || *p == '-')) ++p;
      if (!digits()) return false;
    }
    return true;
  }
  bool literal(std::string_view word) {
    if (static_cast<size_t>(end - p) < word.size() || std::string_view(p, word.size()) != word) {
      return false;
    }
    p += word.size();
    return true;
  }

  bool value(int depth) {
    ws();
    if (p >= end) return false;
    switch (*p) {
      case '"':
        return string();
      case 'n':
        return literal("null");
      case 't':
        return literal("true");
      case 'f':
        return literal("false");
      case '[': {
        if (depth >= json_text::kMaxDepth) return false;
        if (depth >= deepest) deepest = depth + 1;
        ++p;
        if (eat(']')) return true;
        do {
          if (!value(depth + 1)) return false;
        } while (eat(','));
        return eat(']');
      }
      case '{': {
        if (depth >= json_text::kMaxDepth) return false;
        if (depth >= deepest) deepest = depth + 1;
        ++p;
        if (eat('}')) return true;
        do {
          ws();
          if (p >= end || *p != '"' || !string() || !eat(':') || !value(depth + 1)) {
            return false;
          }
        } while (eat(','));
        return eat('}');
      }
      default:
        return (*p == '-' || (*p >= '0' && *p <= '9')) && number();
    }
  }
};

// The text of a string that the scan found well-formed (quotes included);
// only escaped text needs decoding, which the shared reader does.
std::string scanned_string(std::string_view quoted);

// Calls member(name, raw value text) for each top-level member of the one
// JSON object `text` holds (blanks around it allowed), in text order; false
// when the text is not exactly one well-formed object (members already seen
// were passed).
bool for_each_member(std::string_view text,
                     const std::function<void(const std::string&, std::string_view)>& member);

}  // namespace kovrel
