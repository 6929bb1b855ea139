// The head of a request as it arrives, read before the HTTP library sees
// it: where it ends, its method and target, and the framing that the library
// would refuse with answers of its own (a Content-Length it cannot read, a
// Transfer-Encoding other than chunked), which the server answers instead in
// its own JSON form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kovrel {

// The longest head the server reads; a longer one is refused with 431.
inline constexpr size_t kRequestHeadMax = 16 * 1024;

struct HeadRefusal {
  int status = 400;
  std::string_view code;
};

struct RequestHead {
  size_t length = 0;   // bytes up to and including the blank line; 0 while incomplete
  std::string method;  // from the request line, once it has arrived
  std::string target;
  std::optional<HeadRefusal> refusal;  // once complete (or over kRequestHeadMax)
};

// `bytes`: what the client has sent so far, from its first byte. Lines end
// with LF or CRLF; blank lines before the request line are skipped. A
// complete head is judged, first failure wins:
// - a Transfer-Encoding other than exactly "chunked" (any letter case):
//   501 "unsupported_transfer_encoding";
// - Content-Length headers that announced_length refuses: 400
//   "invalid_content_length";
// - an announced length over `body_max`: 413 "payload_too_large".
// More than kRequestHeadMax bytes without the head's end: 431
// "request_header_too_large".
RequestHead read_request_head(std::string_view bytes, uint64_t body_max);

}  // namespace kovrel
