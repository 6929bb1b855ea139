// The request framing the HTTP library would refuse with answers of its own
// (an HTML page, its status line and headers sent twice, or a wait for a
// body that never ends) is answered by the server in its JSON form, from the
// head alone, with exactly one status line.
#include <gtest/gtest.h>

#include <sstream>

#include "inbox_fixture.h"
#include "local_api/request_head.h"

namespace kovrel::testing {
namespace {

// Calls the head parser directly, with no server. The method and target are known once the request
// line is whole, even if the head goes on: the third row, still without its blank line, gives
// both, while the second, cut inside the request line, gives neither.
TEST(RequestHead, EndMethodTargetAndFraming) {
  // The largest body length accepted here: 7 passes and 101 is one too many. The long run of nines
  // does not fit in 64 bits and must still be refused as too large, not as malformed.
  const uint64_t max = 100;
  // As long as the whole head may be, so the 19 bytes of request line and header name in front of
  // it put the head over the limit, whether or not its end has arrived.
  const std::string pad(kRequestHeadMax, 'a');
  struct Case {
    std::string head;  // what arrived of the head
    bool complete;     // and whether it is whole
    std::string method, target;
    int status = 0;  // 0: no refusal
    std::string code;
  } cases[] = {
      {"", false, "", ""},
      {"POST /api/inbox HT", false, "", ""},
      {"POST /api/inbox HTTP/1.1\r\nHost: x\r\n", false, "POST", "/api/inbox"},
      {"GET /a?b=1 HTTP/1.1\r\nHost: x\r\n\r\n", true, "GET", "/a?b=1"},
      {"GET / HTTP/1.1\nHost: x\n\n", true, "GET", "/"},
      {"\r\n\r\nGET / HTTP/1.1\r\n\r\n", true, "GET", "/"},
      {"POST / HTTP/1.1\r\ncontent-length: 7\r\n\r\n", true, "POST", "/"},
      {"POST / HTTP/1.1\r\nContent-Length:\t7\r\nContent-Length: 7\r\n\r\n", true, "POST", "/"},
      {"POST / HTTP/1.1\r\nContent-Length: 7x\r\n\r\n", true, "POST", "/", 400,
       "invalid_content_length"},
      {"POST / HTTP/1.1\r\nContent-Length: 7 \r\n\r\n", true, "POST", "/", 400,
       "invalid_content_length"},
      {"POST / HTTP/1.1\r\nContent-Length: 7, 7\r\n\r\n", true, "POST", "/", 400,
       "invalid_content_length"},
      {"POST / HTTP/1.1\r\nContent-Length: 7\r\nContent-Length: 8\r\n\r\n", true, "POST", "/", 400,
       "invalid_content_length"},
      // A folded line continues the header before it.
      {"POST / HTTP/1.1\r\nContent-Length: 7\r\n 7\r\n\r\n", true, "POST", "/", 400,
       "invalid_content_length"},
      {"POST / HTTP/1.1\r\nContent-Length: 101\r\n\r\n", true, "POST", "/", 413,
       "payload_too_large"},
      {"POST / HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n", true, "POST", "/", 413,
       "payload_too_large"},
      {"POST / HTTP/1.1\r\nTransfer-Encoding: Chunked\r\n\r\n", true, "POST", "/"},
      {"POST / HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\n", true, "POST", "/", 501,
       "unsupported_transfer_encoding"},
      {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked, gzip\r\n\r\n", true, "POST", "/", 501,
       "unsupported_transfer_encoding"},
      {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: x\r\n\r\n", true,
       "POST", "/", 501, "unsupported_transfer_encoding"},
      // The encoding is judged before the length.
      {"POST / HTTP/1.1\r\nContent-Length: x\r\nTransfer-Encoding: gzip\r\n\r\n", true, "POST", "/",
       501, "unsupported_transfer_encoding"},
      {"GET / HTTP/1.1\r\nX: " + pad, false, "GET", "/", 431, "request_header_too_large"},
      {"GET / HTTP/1.1\r\nX: " + pad + "\r\n\r\n", true, "GET", "/", 431,
       "request_header_too_large"},
  };
  for (const auto& c : cases) {
    // Body bytes follow every head, as they can in one read from a socket. They must not be
    // counted in the length or taken for a header.
    RequestHead h = read_request_head(c.head + "{\"body\":1}", max);
    std::string what = c.head.substr(0, 70);
    // The length includes the closing blank line and any blank lines before the request line, so
    // the row that starts with two of them expects 4 + 14 + 4 = 22. An unfinished head gives 0.
    EXPECT_EQ(h.length, c.complete ? c.head.size() : 0) << what;
    EXPECT_EQ(h.method, c.method) << what;
    EXPECT_EQ(h.target, c.target) << what;
    EXPECT_EQ(h.refusal.has_value(), c.status != 0) << what;
    // A refusal that is missing or not expected has already failed the check above; this keeps the
    // test from reading an empty optional.
    if (h.refusal && c.status) {
      EXPECT_EQ(h.refusal->status, c.status) << what;
      EXPECT_EQ(h.refusal->code, c.code) << what;
    }
  }
}

// Counts "HTTP/1." only at the start of the answer or straight after a line break, so the same
// text in the middle of a line does not count as a status line.
size_t status_lines(const std::string& raw) {
  size_t n = 0;
  for (size_t at = raw.find("HTTP/1."); at != std::string::npos; at = raw.find("HTTP/1.", at + 1)) {
    if (at == 0 || raw.compare(at - 2, 2, "\r\n") == 0) ++n;
  }
  return n;
}

using InboxFraming = InboxServerTest;

// Every row is sent twice, once to look at the bytes as they came and once to parse them, so a row
// that is accepted stores two leads.
TEST_F(InboxFraming, AnsweredInJsonFromTheHead) {
  set_credentials("inbox-login", "password1");
  const std::string body = lead("framed");
  const std::string n = std::to_string(body.size());
  // The body in two chunks, its opening brace alone and then the rest, closed by the zero chunk.
  // Chunk sizes are hexadecimal: a body of 27 bytes would give sizes 1 and 1a.
  const std::string chunked = "1\r\n{\r\n" +
                              (std::ostringstream() << std::hex << body.size() - 1).str() + "\r\n" +
                              body.substr(1) + "\r\n0\r\n\r\n";
  // Each header passed in must bring its own line break, because the one added after them is the
  // blank line that ends the head.
  auto post_with = [&](const std::string& headers, const std::string& rest) {
    return "POST /api/inbox HTTP/1.1\r\nHost: x\r\nConnection: close\r\n" + headers + "\r\n" + rest;
  };
  struct Case {
    std::string what, raw;
    int status;
    std::string code;  // empty: the lead is stored
    // False for the lead list alone, whose refusals must lack the cross-origin header even when
    // they are decided from the head. That row sends the right login, so a 501 cannot be mistaken
    // for an authentication failure.
    bool cors = true;
  } cases[] = {
      {"letters", post_with("Content-Length: abc\r\n", body), 400, "invalid_content_length"},
      {"negative", post_with("Content-Length: -1\r\n", body), 400, "invalid_content_length"},
      {"a list", post_with("Content-Length: " + n + ", " + n + "\r\n", body), 400,
       "invalid_content_length"},
      {"a trailing blank", post_with("Content-Length: " + n + " \r\n", body), 400,
       "invalid_content_length"},
      {"over 2^64", post_with("Content-Length: 18446744073709551616\r\n", body), 413,
       "payload_too_large"},
      {"gzip", post_with("Transfer-Encoding: gzip\r\n", body), 501,
       "unsupported_transfer_encoding"},
      {"identity", post_with("Transfer-Encoding: identity\r\n", body), 501,
       "unsupported_transfer_encoding"},
      {"the lead list's",
       "GET /api/inbox/leads HTTP/1.1\r\nHost: x\r\n" + basic_header("inbox-login", "password1") +
           "Transfer-Encoding: gzip\r\n\r\n",
       501, "unsupported_transfer_encoding", false},
      {"a head over 16 KiB", post_with("X-Pad: " + std::string(kRequestHeadMax, 'p') + "\r\n", ""),
       431, "request_header_too_large"},
      // What the library reads goes on to it.
      {"a leading tab", post_with("Content-Length:\t" + n + "\r\n", body), 200, ""},
      {"the same length twice",
       post_with("Content-Length: " + n + "\r\nContent-Length: " + n + "\r\n", body), 200, ""},
      {"chunked", post_with("Transfer-Encoding: chunked\r\n", chunked), 200, ""},
  };
  int stored = 0;
  for (const auto& c : cases) {
    // The client reads until the server closes, so a refusal has to end the connection too. The
    // lead list row does not ask for that with a Connection header.
    std::string raw = send_raw_text(c.raw);
    EXPECT_EQ(status_lines(raw), 1u) << c.what << ":\n" << raw;
    HttpReply r = send_raw(c.raw);
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_EQ(r.header("content-type"), "application/json") << c.what;
    EXPECT_EQ(r.has("access-control-allow-origin"), c.cors) << c.what;
    if (c.code.empty()) {
      stored += 2;
      EXPECT_EQ(r.json()["ok"], true) << c.what;
    } else {
      EXPECT_EQ(r.body, error_body(c.code)) << c.what;
    }
  }
  // Three rows are accepted and sent twice, which makes 6 leads. A refused request that stored its
  // body anyway would show up here.
  EXPECT_EQ(db->count("SELECT count(*) FROM leads"), stored);
}

}  // namespace
}  // namespace kovrel::testing
