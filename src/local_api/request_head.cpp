/*
 * Parses the bytes received so far from the beginning on each call, keeping no state between
 * calls. read_request_head takes lines from line_at, fills in the method and target as soon as the
 * request line is whole, and collects only the framing headers. Their values go to judge once the
 * blank line is found, so a head still arriving is refused for nothing but its size.
 */
#include "local_api/request_head.h"

#include <strings.h>

#include <vector>

#include "local_api/announced_length.h"

namespace kovrel {
namespace {

std::string_view without_leading_blanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

struct Line {
  std::string_view text;  // without its line end
  size_t end = 0;         // offset after its line end
};

// The line starting at `from`, or none while its end has not arrived.
std::optional<Line> line_at(std::string_view bytes, size_t from) {
  size_t lf = bytes.find('\n', from);
  if (lf == std::string_view::npos) return std::nullopt;
  std::string_view text = bytes.substr(from, lf - from);
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  return Line{text, lf + 1};
}

// The framing headers of a complete head; a folded line continues the
// header before it.
struct Framing {
  std::vector<std::string> lengths, encodings;
};

std::optional<HeadRefusal> judge(const Framing& f, uint64_t body_max) {
  for (const std::string& e : f.encodings) {
    // Only leading blanks are dropped, so "gzip, chunked" and "chunked" with a trailing space are
    // both refused.
    if (!same_name(without_leading_blanks(e), "chunked")) {
      return HeadRefusal{501, "unsupported_transfer_encoding"};
    }
  }
  auto length = announced_length({f.lengths.begin(), f.lengths.end()});
  if (!length) return HeadRefusal{400, "invalid_content_length"};
  // The outer value is empty when the headers are refused, the inner one when no length was
  // announced; a length equal to body_max passes.
  if (*length && **length > body_max) return HeadRefusal{413, "payload_too_large"};
  return std::nullopt;
}

}  // namespace

RequestHead read_request_head(std::string_view bytes, uint64_t body_max) {
  RequestHead head;
  size_t at = 0;
  std::optional<Line> line;
  while ((line = line_at(bytes, at)) && line->text.empty()) at = line->end;  // blank lines first
  if (line) {
    std::string_view request = line->text;
    size_t sp = request.find(' ');
    // Without a space the whole line becomes the method and the target stays empty.
    head.method = std::string(request.substr(0, sp));
    if (sp != std::string_view::npos) {
      std::string_view rest = request.substr(sp + 1);
      head.target = std::string(rest.substr(0, rest.find(' ')));
    }
    Framing framing;
    std::string* last = nullptr;  // the value a folded line continues
    for (at = line->end; (line = line_at(bytes, at)); at = line->end) {
      std::string_view text = line->text;
      if (text.empty()) {
        head.length = line->end;
        // The limit is checked against the head's own length, since bytes may already hold part of
        // the body; skipped blank lines count towards it.
        head.refusal = head.length > kRequestHeadMax ? HeadRefusal{431, "request_header_too_large"}
                                                     : judge(framing, body_max);
        return head;
      }
      if (text.front() == ' ' || text.front() == '\t') {
        // A value may begin on the folded line: "Transfer-Encoding:" followed by " chunked" gives
        // " chunked", which judge accepts.
        if (last) *last += " " + std::string(without_leading_blanks(text));
        continue;
      }
      size_t colon = text.find(':');
      std::string_view name = text.substr(0, colon);
      std::string value(colon == std::string_view::npos ? "" : text.substr(colon + 1));
      // Every new header ends the folding, so continuation lines of other headers are skipped, and
      // the pointer is dropped before emplace_back can move the strings it points into.
      last = nullptr;
      if (same_name(name, "Content-Length")) {
        last = &framing.lengths.emplace_back(std::move(value));
      } else if (same_name(name, "Transfer-Encoding")) {
        last = &framing.encodings.emplace_back(std::move(value));
      }
    }
  }
  if (bytes.size() > kRequestHeadMax) head.refusal = HeadRefusal{431, "request_header_too_large"};
  return head;
}

}  // namespace kovrel
