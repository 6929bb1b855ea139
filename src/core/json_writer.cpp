#include "core/json_writer.h"

#include <array>
#include <cstring>
#include <mutex>
#include <vector>

namespace kovrel::json_writer {
namespace {

// Bytes that end a plain run: controls, '"', '\\' and everything non-ASCII.
constexpr std::array<bool, 256> kSpecial = [] {
  std::array<bool, 256> t{};
  for (int b = 0; b < 256; ++b) t[b] = b < 0x20 || b == '"' || b == '\\' || b >= 0x80;
  return t;
}();

// Length of the well-formed UTF-8 sequence at p (lead byte >= 0x80), 0 if none.
size_t utf8_length(const unsigned char* p, const unsigned char* end) {
  auto cont = [&](size_t k) { return p + k < end && (p[k] & 0xC0) == 0x80; };
  unsigned char b = p[0];
  if (b >= 0xC2 && b <= 0xDF) return cont(1) ? 2 : 0;
  if (b >= 0xE0 && b <= 0xEF) {
    if (!cont(1) || !cont(2)) return 0;
    if (b == 0xE0 && p[1] < 0xA0) return 0;  // overlong
    if (b == 0xED && p[1] > 0x9F) return 0;  // surrogate
    return 3;
  }
  if (b >= 0xF0 && b <= 0xF4) {
    if (!cont(1) || !cont(2) || !cont(3)) return 0;
    if (b == 0xF0 && p[1] < 0x90) return 0;  // overlong
    if (b == 0xF4 && p[1] > 0x8F) return 0;  // above U+10FFFF
    return 4;
  }
  return 0;
}

void put_escape(std::string& out, unsigned char b) {
  switch (b) {
    case '"':
      out += "\\\"";
      return;
    case '\\':
      out += "\\\\";
      return;
    case '\b':
      out += "\\b";
      return;
    case '\f':
      out += "\\f";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    default: {
      static constexpr char kHex[] = "0123456789abcdef";
      const char u[] = {'\\', 'u', '0', '0', kHex[b >> 4], kHex[b & 0xF]};
      out.append(u, sizeof u);
    }
  }
}

// The same escapes written at `w`, which has room for six bytes.
char* write_escape(char* w, unsigned char b) {
  static constexpr char kHex[] = "0123456789abcdef";
  char c = 0;
  switch (b) {
    case '"':
      c = '"';
      break;
    case '\\':
      c = '\\';
      break;
    case '\b':
      c = 'b';
      break;
    case '\f':
      c = 'f';
      break;
    case '\n':
      c = 'n';
      break;
    case '\r':
      c = 'r';
      break;
    case '\t':
      c = 't';
      break;
    default:
      *w++ = '\\';
      *w++ = 'u';
      *w++ = '0';
      *w++ = '0';
      *w++ = kHex[b >> 4];
      *w++ = kHex[b & 0xF];
      return w;
  }
  *w++ = '\\';
  *w++ = c;
  return w;
}

// The end of the next run that goes out as it is (plain ASCII and well-formed
// UTF-8) from p.
const unsigned char* plain_run(const unsigned char* p, const unsigned char* end) {
  for (;;) {
    while (p < end && !kSpecial[*p]) ++p;
    if (p == end || *p < 0x80) return p;
    // Two-byte characters (Cyrillic) are most of the non-ASCII text.
    if (*p >= 0xC2 && *p <= 0xDF && p + 1 < end && (p[1] & 0xC0) == 0x80) {
      p += 2;
      continue;
    }
    size_t n = utf8_length(p, end);
    if (n == 0) return p;
    p += n;
  }
}

// `s` quoted at `w`, which has room for 6 bytes per byte of `s` and the
// quotes (an escape is at most six bytes, U+FFFD three).
char* write_string(char* w, const unsigned char* p, const unsigned char* end) {
  *w++ = '"';
  while (p < end) {
    const auto* run = p;
    p = plain_run(p, end);
    std::memcpy(w, run, static_cast<size_t>(p - run));
    w += p - run;
    if (p == end) break;
    if (*p < 0x80) {
      w = write_escape(w, *p);
    } else {
      std::memcpy(w, "\xEF\xBF\xBD", 3);  // one U+FFFD per byte that starts no well-formed sequence
      w += 3;
    }
    ++p;
  }
  *w++ = '"';
  return w;
}

// Answers shorter than this are allocated as they come; longer ones come from
// and go back to the kept buffers, of which at most kKeptBuffers (each up to
// kMaxKeptBytes) stay allocated between answers.
constexpr size_t kMinKeptBytes = 64 * 1024;
constexpr size_t kMaxKeptBytes = 64 * 1024 * 1024;
constexpr size_t kKeptBuffers = 2;

struct KeptBuffers {
  std::mutex lock;
  std::vector<std::string> buffers;
};

KeptBuffers& kept() {
  static KeptBuffers k;
  return k;
}

}  // namespace

std::string answer_buffer(size_t expected_bytes) {
  std::string out;
  {
    KeptBuffers& k = kept();
    std::lock_guard guard(k.lock);
    if (!k.buffers.empty()) {
      // The largest kept buffer: a long answer follows a long answer.
      auto largest = k.buffers.begin();
      for (auto it = k.buffers.begin(); it != k.buffers.end(); ++it) {
        if (it->capacity() > largest->capacity()) largest = it;
      }
      if (expected_bytes >= kMinKeptBytes || expected_bytes == 0) {
        out = std::move(*largest);
        k.buffers.erase(largest);
      }
    }
  }
  out.clear();
  out.reserve(expected_bytes);
  return out;
}

void recycle_answer(std::string&& text) {
  if (text.capacity() < kMinKeptBytes || text.capacity() > kMaxKeptBytes) return;
  std::string buffer = std::move(text);
  KeptBuffers& k = kept();
  std::lock_guard guard(k.lock);
  if (k.buffers.size() < kKeptBuffers) {
    k.buffers.push_back(std::move(buffer));
    return;
  }
  // Keep the larger ones.
  auto smallest = k.buffers.begin();
  for (auto it = k.buffers.begin(); it != k.buffers.end(); ++it) {
    if (it->capacity() < smallest->capacity()) smallest = it;
  }
  if (smallest->capacity() < buffer.capacity()) std::swap(*smallest, buffer);
  // `buffer`, now the smaller one, is freed once the lock is let go.
}

void size_for_rows(std::string& out, size_t written, size_t rows) {
  if (written == 0 || rows <= written) return;
  const size_t per_row = out.size() / written + 1;
  out.reserve(per_row * rows + per_row * rows / 16 + 64);
}

void put_string(std::string& out, std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const auto* end = p + s.size();
  const size_t at = out.size();
  const size_t room = 6 * s.size() + 2;
  if (out.capacity() - at >= room) {
    // Written in place into the room the answer's buffer already has.
    out.resize_and_overwrite(at + room, [&](char* buf, size_t) {
      return static_cast<size_t>(write_string(buf + at, p, end) - buf);
    });
    return;
  }
  // Near the end of a buffer sized for the answer: appended, so the buffer
  // grows only by what is written.
  out.push_back('"');
  while (p < end) {
    const auto* run = p;
    p = plain_run(p, end);
    out.append(reinterpret_cast<const char*>(run), static_cast<size_t>(p - run));
    if (p == end) break;
    if (*p < 0x80) {
      put_escape(out, *p);
    } else {
      out += "\xEF\xBF\xBD";  // one U+FFFD per byte that starts no well-formed sequence
    }
    ++p;
  }
  out.push_back('"');
}

}  // namespace kovrel::json_writer
