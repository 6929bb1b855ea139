/*
 * Checks the inbox server from outside, by sending requests over real sockets and comparing the
 * status, headers, exact body and stored rows with what is expected. The InboxHttp tests get a
 * running server and an empty lead table from their fixture, and most store credentials before
 * they ask for the lead list. The AuthThrottle tests need no server and move a clock by hand. The
 * InboxServerLife tests start the server themselves, and because the port is fixed, one that
 * occupies it must release it before a start can succeed.
 */
#include <unistd.h>

#include <chrono>
#include <regex>
#include <thread>

#include "core/base64.h"
#include "core/csp_hash.h"
#include "inbox_fixture.h"
#include "local_api/basic_auth.h"
#include "local_api/inbox_server.h"
#include "local_api/viewer_page.h"

namespace kovrel::testing {
namespace {

// A lead the intake accepts as it stands. Tests that post it count the rows afterwards, so making
// it invalid would break them far from here.
const std::string kLead = R"({"name":"Anna","contact":"+7 900","center_id":"school-12"})";
// The same whether the profile's database is open, locked or poisoned.
const std::string kHealth = R"({"ok":true,"service":"kovrel-terminal-inbox"})";

// When the headers should be absent, only the allow-origin one is looked at: without it a browser
// does not let another origin read the answer.
void expect_cors(const HttpReply& r, bool present, const std::string& what) {
  EXPECT_EQ(r.has("access-control-allow-origin"), present) << what;
  if (present) {
    EXPECT_EQ(r.header("access-control-allow-origin"), "*") << what;
    EXPECT_EQ(r.header("access-control-allow-methods"), "POST, OPTIONS, GET") << what;
    EXPECT_EQ(r.header("access-control-allow-headers"), "Content-Type, Accept, Authorization")
        << what;
  }
}

using InboxHttp = InboxServerTest;

// Each row is one request with its exact answer. GET needs the exact path once the query is cut
// off, so a trailing slash gives 404, while POST goes to the intake for paths that merely begin
// with /api/inbox, such as /api/inboxes/any.
TEST_F(InboxHttp, RoutingTable) {
  set_credentials("inbox-login", "password1");
  // Long, but well within the limit for a request head, so it must reach the routing and get the
  // ordinary 404 instead of 431.
  const std::string long_path = "/" + std::string(7000, 'a');
  struct Case {
    std::string method, target;
    std::optional<std::string> body;
    int status;
    // The star is for bodies that vary, such as an intake answer with its new lead id. HEAD
    // expects an empty body even with its 404, since an answer to HEAD carries none.
    std::string expected_body;  // "*" for any
    bool cors;
  } cases[] = {
      {"OPTIONS", "/anything/at/all", std::nullopt, 204, "", true},
      // The lead list is for the viewer of this origin: its preflight lets no other page in.
      {"OPTIONS", "/api/inbox/leads", std::nullopt, 204, "", false},
      {"OPTIONS", "/api/inbox/leads?center_id=x", std::nullopt, 204, "", false},
      {"OPTIONS", "/api/inbox", std::nullopt, 204, "", true},
      {"GET", "/api/inbox/health", std::nullopt, 200, kHealth, true},
      {"GET", "/api/inbox/health?probe=1", std::nullopt, 200, kHealth, true},
      {"GET", "/api/inbox/health/", std::nullopt, 404, error_body("not_found"), true},
      {"GET", "/api/inbox/healthz", std::nullopt, 404, error_body("not_found"), true},
      {"HEAD", "/api/inbox/health", std::nullopt, 404, "", true},
      {"GET", "/inbox-viewer.html", std::nullopt, 200, std::string(inbox_viewer_html()), true},
      {"GET", "/inbox-viewer.html?x", std::nullopt, 200, "*", true},
      {"GET", "/inbox-viewer.html/", std::nullopt, 404, error_body("not_found"), true},
      {"GET", "/api/inbox", std::nullopt, 404, error_body("not_found"), true},
      {"GET", "/", std::nullopt, 404, error_body("not_found"), true},
      {"GET", long_path, std::nullopt, 404, error_body("not_found"), true},
      {"GET", "/api/inbox/leads", std::nullopt, 401, error_body("auth_required"), false},
      {"GET", "/api/inbox/leads?center_id=x", std::nullopt, 401, error_body("auth_required"),
       false},
      {"GET", "/api/inbox/leads/", std::nullopt, 404, error_body("not_found"), true},
      {"POST", "/api/inbox", kLead, 200, "*", true},
      {"POST", "/api/inbox/leads", kLead, 200, "*", true},
      {"POST", "/api/inboxes/any?x=1", kLead, 200, "*", true},
      {"POST", "/api/inbox", "{", 400, error_body("invalid_json"), true},
      {"POST", "/api", kLead, 404, error_body("not_found"), true},
      {"POST", "/inbox-viewer.html", kLead, 404, error_body("not_found"), true},
      {"PUT", "/api/inbox", kLead, 404, error_body("not_found"), true},
      {"PATCH", "/api/inbox", kLead, 404, error_body("not_found"), true},
      {"DELETE", "/api/inbox/leads", std::nullopt, 404, error_body("not_found"), true},
      {"TRACE", "/api/inbox/health", std::nullopt, 404, error_body("not_found"), true},
  };
  for (const auto& c : cases) {
    std::string what = c.method + " " + c.target.substr(0, 60);
    HttpReply r = request(c.method, c.target, c.body);
    EXPECT_EQ(r.status, c.status) << what;
    if (c.expected_body != "*") {
      EXPECT_EQ(r.body, c.expected_body) << what;
    }
    expect_cors(r, c.cors, what);
    // A 204 has no body, so it must not announce a type for one.
    if (c.status == 204) {
      EXPECT_FALSE(r.has("content-type")) << what;
    }
  }
  EXPECT_EQ(get("/inbox-viewer.html").header("content-type"), "text/html; charset=utf-8");
  EXPECT_EQ(get("/api/inbox/health").header("content-type"), "application/json");
  // Only the three intake posts with a valid lead store anything; the broken JSON and the valid
  // lead sent to other paths or with other methods leave no row.
  EXPECT_EQ(db->count("SELECT count(*) FROM leads"), 3);
}

// The page's own bytes, with headers that confine it: its inline script and
// style sheet run by their hashes, nothing else does.
TEST_F(InboxHttp, ViewerPageHeaders) {
  HttpReply r = get("/inbox-viewer.html");
  // Stops the test on a mismatch, because the hashes below are computed from this body and would
  // otherwise fail with less telling messages.
  ASSERT_EQ(r.body, std::string(inbox_viewer_html()));
  // Gives the text between the first opening tag and the closing tag after it. The browser hashes
  // exactly these bytes, so even a blank or line break next to a tag counts.
  auto inner = [&](const std::string& open, const std::string& close) {
    size_t from = r.body.find(open) + open.size();
    return r.body.substr(from, r.body.find(close, from) - from);
  };
  const std::string policy = r.header("content-security-policy");
  EXPECT_NE(policy.find("default-src 'none'"), std::string::npos) << policy;
  // The semicolon straight after the hash is part of the check: it shows that the hash is the last
  // source in the directive, with no further one behind it.
  EXPECT_NE(policy.find("script-src " + csp_sha256(inner("<script>", "</script>")) + ";"),
            std::string::npos)
      << policy;
  EXPECT_NE(policy.find("style-src " + csp_sha256(inner("<style>", "</style>")) + ";"),
            std::string::npos)
      << policy;
  EXPECT_NE(policy.find("connect-src 'self'"), std::string::npos) << policy;
  EXPECT_NE(policy.find("frame-ancestors 'none'"), std::string::npos) << policy;
  // Covers both 'unsafe-inline' and 'unsafe-eval', either of which would loosen what the hashes
  // restrict.
  EXPECT_EQ(policy.find("unsafe"), std::string::npos) << policy;
  EXPECT_EQ(r.header("x-content-type-options"), "nosniff");
  EXPECT_EQ(r.header("referrer-policy"), "no-referrer");
  EXPECT_EQ(r.header("x-frame-options"), "DENY");
  EXPECT_EQ(r.header("content-type"), "text/html; charset=utf-8");
  expect_cors(r, true, "viewer");
  // The other answers carry none of them.
  EXPECT_FALSE(get("/api/inbox/health").has("content-security-policy"));
}

// Follows one lead from the request to its row, then checks that two refused ones add nothing. The
// blanks around the name and history show that both are trimmed before they are stored.
TEST_F(InboxHttp, IntakeStoresOneNewLead) {
  HttpReply r = post(
      "/api/inbox",
      R"({"name":" Anna ","contact":"c","center_id":"s-1","intake_summary":{"b":1,"a":2},"history":" h "})");
  ASSERT_EQ(r.status, 200) << r.body;
  Json j = r.json();
  EXPECT_EQ(j["ok"], true);
  std::string id = j["lead_id"];
  // The form of a random UUID: the third group starts with the version digit 4 and the fourth with
  // 8, 9, a or b.
  EXPECT_TRUE(std::regex_match(
      id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
      << id;
  EXPECT_EQ(r.body, R"({"lead_id":")" + id + R"(","ok":true})");
  auto st =
      db->conn()
          .prepare("SELECT name, status, intake_json, source, created_at FROM leads WHERE id = ?1")
          .value();
  st.bind(1, id);
  ASSERT_TRUE(st.step().value());
  EXPECT_EQ(st.text(0), "Anna");
  EXPECT_EQ(st.text(1), "new");
  // The history is merged into the summary object and the keys come out sorted, so {"b":1,"a":2}
  // with " h " is stored as a, b, history.
  EXPECT_EQ(st.text(2), R"({"a":2,"b":1,"history":"h"})");
  // The request named no source, which is stored as NULL and not as an empty text.
  EXPECT_TRUE(st.is_null(3));
  // The creation time is kept as text holding Unix seconds. Five seconds of slack allow for a slow
  // run.
  EXPECT_NEAR(std::stoll(st.text(4)), static_cast<long long>(time(nullptr)), 5);

  // The byte FF never occurs in valid UTF-8, so the body is refused before its JSON matters, with
  // this exact message as the error code.
  HttpReply bad = request("POST", "/api/inbox", std::string("{\"name\":\"\xFF\"}"));
  EXPECT_EQ(bad.status, 400);
  EXPECT_EQ(bad.body, error_body("read body: stream did not contain valid UTF-8"));
  // Letters outside ASCII are refused in a center id, although the body itself is valid UTF-8.
  EXPECT_EQ(post("/api/inbox", R"({"name":"a","contact":"c","center_id":"школа"})").body,
            error_body("invalid_center_id"));
  EXPECT_EQ(db->count("SELECT count(*) FROM leads"), 1);
}

// Tries the limit of 65536 bytes in three ways: with a body that is sent, with a length that is
// only announced, and with chunks whose total is not known beforehand.
TEST_F(InboxHttp, BodyCap) {
  const size_t cap = 64 * 1024;
  // At the cap the body is read (and here found to be no JSON); one byte more is refused.
  HttpReply at_cap = post("/api/inbox", std::string(cap, ' ') + "x");
  // The 65536 blanks and the x make 65537 bytes, so the size is refused before the content is
  // parsed.
  EXPECT_EQ(at_cap.status, 413);
  EXPECT_EQ(at_cap.body, error_body("payload_too_large"));
  expect_cors(at_cap, true, "413");
  EXPECT_EQ(post("/api/inbox", std::string(cap, ' ')).body, error_body("invalid_json"));
  std::string padded = kLead;
  // JSON allows blanks after the value, so the lead stays valid while the body grows to exactly
  // the cap.
  padded.resize(cap, ' ');
  EXPECT_EQ(post("/api/inbox", padded).status, 200);

  // An announced body over the cap is refused before it is sent.
  HttpReply announced = send_raw(
      "POST /api/inbox HTTP/1.1\r\nHost: x\r\nConnection: close\r\nExpect: 100-continue\r\n"
      "Content-Length: 10000000000\r\n\r\n");
  // No body follows the head, so the answer has to come from the announced length alone; waiting
  // for the bytes would leave the client without one.
  EXPECT_EQ(announced.status, 413);
  EXPECT_EQ(announced.body, error_body("payload_too_large"));

  // A chunked body is capped as it arrives.
  std::string chunk(16 * 1024, ' ');
  std::string chunked =
      "POST /api/inbox HTTP/1.1\r\nHost: x\r\nConnection: close\r\nTransfer-Encoding: "
      "chunked\r\n\r\n";
  // Hexadecimal 4000 is 16384 bytes. Four chunks come to exactly 65536 and would still fit; the
  // fifth goes over.
  for (int i = 0; i < 5; ++i) chunked += "4000\r\n" + chunk + "\r\n";
  chunked += "0\r\n\r\n";
  EXPECT_EQ(send_raw(chunked).status, 413);
  // The one row is the padded lead; no refused body was stored.
  EXPECT_EQ(db->count("SELECT count(*) FROM leads"), 1);
}

// Goes from no credentials to a successful login. The server compares with what is stored at the
// time of the request, so the credentials can change between requests without a restart.
TEST_F(InboxHttp, AuthenticationSequence) {
  const std::string leads = "/api/inbox/leads";
  // Blank stored credentials: nobody can log in.
  EXPECT_EQ(get(leads).body, error_body("inbox_credentials_not_configured"));
  // Empty credentials that equal the empty stored ones must not count as a match.
  EXPECT_EQ(get(leads, basic_header("", "")).body, error_body("inbox_credentials_not_configured"));
  // A login made only of blanks counts as not configured, even with a real password beside it.
  set_credentials("   ", "password1");
  EXPECT_EQ(get(leads, basic_header("   ", "password1")).status, 503);

  // The password contains colons to show that only the first colon separates it from the login.
  set_credentials("inbox-ab12cd", "pass:word:9");
  // The rows run in order against one server and from one address, so wrong logins add up. Nine
  // refusals come before the first success; with more rows of wrong credentials in a row, the
  // throttle could turn the expected 401 into 429.
  struct Case {
    std::string header;
    int status;
    std::string code;
  } cases[] = {
      {"", 401, "auth_required"},
      {"Authorization: basic " + base64_encode("inbox-ab12cd:pass:word:9") + "\r\n", 401,
       "auth_required"},
      {"Authorization: Basic\r\n", 401, "auth_required"},
      {"Authorization: Basic " + base64_encode("no colon here") + "\r\n", 401, "auth_required"},
      {"Authorization: Basic !!!!\r\n", 401, "auth_required"},
      {"Authorization: Basic " + base64_encode("\xFF:\xFE") + "\r\n", 401, "auth_required"},
      {basic_header("inbox-ab12cd ", "pass:word:9"), 401, "invalid_credentials"},
      {basic_header("inbox-ab12cd", "pass:word"), 401, "invalid_credentials"},
      {basic_header("INBOX-AB12CD", "pass:word:9"), 401, "invalid_credentials"},
      {basic_header("inbox-ab12cd", "pass:word:9"), 200, ""},
      // Only the first Authorization header counts.
      {basic_header("inbox-ab12cd", "pass:word:9") + basic_header("x", "y"), 200, ""},
      {basic_header("x", "y") + basic_header("inbox-ab12cd", "pass:word:9"), 401,
       "invalid_credentials"},
      {"Authorization: Basic  " + base64_encode("inbox-ab12cd:pass:word:9") + " \r\n", 200, ""},
  };
  for (const auto& c : cases) {
    HttpReply r = get(leads, c.header);
    EXPECT_EQ(r.status, c.status) << c.header;
    if (!c.code.empty()) {
      EXPECT_EQ(r.body, error_body(c.code)) << c.header;
    }
    // With this header a browser would open its own password dialog over the viewer page.
    EXPECT_FALSE(r.has("www-authenticate"));
    // Both refusals and successes of the lead list go without the cross-origin headers, so a page
    // from elsewhere can read neither.
    expect_cors(r, false, c.header);
  }
  EXPECT_EQ(get(leads, basic_header("inbox-ab12cd", "pass:word:9")).body,
            R"({"leads":[],"ok":true})");
}

TEST_F(InboxHttp, RepeatedWrongCredentialsAreThrottled) {
  set_credentials("inbox-login", "password1");
  const std::string right = basic_header("inbox-login", "password1");
  ASSERT_EQ(get("/api/inbox/leads", right).status, 200);
  // Nine failures are one short of the limit, so each still gets 401. If the success that follows
  // did not clear them, the first failure of the next loop would be the tenth and the second would
  // already get 429.
  for (int i = 0; i < 9; ++i) {
    ASSERT_EQ(
        get("/api/inbox/leads", basic_header("inbox-login", "guess" + std::to_string(i))).status,
        401);
  }
  // A success clears the count; then ten failures within the minute block the peer.
  ASSERT_EQ(get("/api/inbox/leads", right).status, 200);
  for (int i = 0; i < 10; ++i) {
    ASSERT_EQ(
        get("/api/inbox/leads", basic_header("inbox-login", "again" + std::to_string(i))).status,
        401);
  }
  // Even the right password is refused now, which shows that the block is looked at before the
  // credentials are compared.
  HttpReply blocked = get("/api/inbox/leads", right);
  EXPECT_EQ(blocked.status, 429);
  EXPECT_EQ(blocked.body, error_body("too_many_attempts"));
  int wait = std::stoi(blocked.header("retry-after"));
  // A new block lasts 60 seconds. The lower bound leaves room for the time the requests took.
  EXPECT_GT(wait, 50);
  EXPECT_LE(wait, 60);
  // The intake and the health check stay open.
  EXPECT_EQ(post("/api/inbox", kLead).status, 200);
  EXPECT_EQ(get("/api/inbox/health").status, 200);
}

TEST(AuthThrottle, WindowAndBlockExpire) {
  using namespace std::chrono;
  // The throttle asks this variable for the time through the captured reference, so adding to it
  // moves the clock without any waiting.
  AuthThrottle::Clock::time_point now{};
  AuthThrottle t([&] { return now; });
  for (int i = 0; i < 9; ++i) {
    t.failed("10.0.0.5", "five");
    now += seconds(7);  // nine failures over 63 s: the first have left the window
  }
  EXPECT_FALSE(t.blocked_for("10.0.0.5"));
  // The tenth failure in all, but at second 63 the one from second 0 no longer counts. Those from
  // seconds 7 to 56 are eight, and this makes nine, so no block starts.
  t.failed("10.0.0.5", "five");
  EXPECT_FALSE(t.blocked_for("10.0.0.5"));
  // Ten failures at the same moment reach the limit and start the full 60 seconds, for this
  // address only.
  for (int i = 0; i < 10; ++i) t.failed("10.0.0.6", "six");
  EXPECT_EQ(t.blocked_for("10.0.0.6"), 60);
  EXPECT_FALSE(t.blocked_for("10.0.0.5"));
  now += seconds(59);
  // The wait counts down with the clock: 59 of the 60 seconds have passed and 1 is left. One
  // second later the block is over.
  EXPECT_EQ(t.blocked_for("10.0.0.6"), 1);
  now += seconds(1);
  EXPECT_FALSE(t.blocked_for("10.0.0.6"));
}

// Guesses at one login from many addresses, each below its own limit, slow
// that login down for every address but the machine itself and those that
// have logged in with it; other logins and the addresses' own counts are
// left alone.
TEST(AuthThrottle, OneLoginGuessedFromManyAddresses) {
  using namespace std::chrono;
  AuthThrottle::Clock::time_point now{};
  AuthThrottle t([&] { return now; });
  // Done before any failure, so this address is already known for the login when the login becomes
  // limited.
  t.succeeded("192.168.1.20", "viewer");
  // Stops one short of the limit. Each guess comes from a different address, so none comes near
  // the limit for a single address.
  for (int i = 1; i < AuthThrottle::kMaxLoginFailures; ++i) {
    t.failed("10.1.0." + std::to_string(i), "viewer");
  }
  EXPECT_FALSE(t.login_blocked_for("10.1.0.100", "viewer"));
  t.failed("10.1.0.30", "viewer");
  struct Case {
    std::string peer, login;
    std::optional<int64_t> wait;
  } cases[] = {
      {"10.1.0.100", "viewer", 60},
      {"10.1.0.1", "viewer", 60},
      {"127.0.0.2", "viewer", 60},
      {"10.1.0.100", "another", std::nullopt},
      {"127.0.0.1", "viewer", std::nullopt},
      {"::1", "viewer", std::nullopt},
      {"192.168.1.20", "viewer", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(t.login_blocked_for(c.peer, c.login), c.wait) << c.peer;
  EXPECT_FALSE(t.blocked_for("10.1.0.1"));  // one guess of its own
  now += seconds(60);
  EXPECT_FALSE(t.login_blocked_for("10.1.0.100", "viewer"));
}

// The viewer page and the lead list answer only a Host that is an address
// literal or localhost; any other is told 421, with the cross-origin
// headers, before anything is handled: a rebinding page's wrong logins
// count toward no lockout.
TEST_F(InboxHttp, ForeignHostIsMisdirectedAndLocksNobodyOut) {
  set_credentials("inbox-login", "password1");
  // Writes the request by hand so that the test decides the Host header, byte for byte.
  auto with_host = [](const std::string& target, const std::string& host,
                      const std::string& extra = "") {
    return send_raw("GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\n" + extra +
                    "Connection: close\r\n\r\n");
  };
  struct Case {
    std::string host;
    int status;
  } cases[] = {
      {"127.0.0.1:47831", 200},      {"127.0.0.1", 200},
      {"localhost:47831", 200},      {"LocalHost", 200},
      {"[::1]:47831", 200},          {"192.168.10.5:47831", 200},
      {"rebind.example:47831", 421}, {"127.0.0.1.rebind.example:47831", 421},
      {"localhost.:47831", 421},     {"127.1:47831", 421},
      {"[::1:47831", 421},           {"127.0.0.1:port", 421},
      {"127.0.0.1:47831:1", 421},
  };
  // Case and port do not matter for localhost, but near misses are refused: a trailing dot, the
  // short form 127.1, an unclosed bracket, a port that is not a number, a second port, and a name
  // that only begins with an address.
  for (const auto& c : cases) {
    HttpReply r = with_host("/inbox-viewer.html", c.host);
    EXPECT_EQ(r.status, c.status) << c.host;
    if (c.status == 421) {
      EXPECT_EQ(r.body, error_body("misdirected_request")) << c.host;
      EXPECT_EQ(r.header("content-type"), "application/json") << c.host;
      expect_cors(r, true, c.host);
    }
  }
  const std::string right = basic_header("inbox-login", "password1");
  // Eleven guesses are more than the ten that block an address, so had they been counted, the
  // right login further down would get 429.
  for (int i = 0; i < 11; ++i) {
    HttpReply r = with_host("/api/inbox/leads", "rebind.example:47831",
                            basic_header("inbox-login", "guess" + std::to_string(i)));
    EXPECT_EQ(r.status, 421);
    expect_cors(r, true, "lead list, foreign host");
  }
  // The right password does not help with a foreign Host: the Host is judged before the
  // credentials.
  EXPECT_EQ(with_host("/api/inbox/leads", "rebind.example:47831", right).status, 421);
  // The same login with an accepted Host succeeds at once, which proves that the refused guesses
  // were not counted.
  EXPECT_EQ(with_host("/api/inbox/leads", "127.0.0.1:47831", right).status, 200);
  // The health check and the intake are not the viewer's.
  EXPECT_EQ(with_host("/api/inbox/health", "rebind.example:47831").status, 200);
  EXPECT_EQ(post("/api/inbox", kLead).status, 200);
}

// Guesses from 40 addresses, one each: the 31st and later are slowed to
// 429, while the right password from 127.0.0.1 is still taken.
TEST_F(InboxHttp, WrongLoginsThrottledPerLogin) {
  set_credentials("inbox-login", "password1");
  std::map<int, int> statuses;
  for (int i = 1; i <= 40; ++i) {
    HttpReply r = send_raw_from("127.0.5." + std::to_string(i),
                                "GET /api/inbox/leads HTTP/1.1\r\nHost: 127.0.0.1:47831\r\n" +
                                    basic_header("inbox-login", "guess" + std::to_string(i)) +
                                    "Connection: close\r\n\r\n");
    ++statuses[r.status];
    if (r.status == 429) {
      EXPECT_EQ(r.body, error_body("too_many_attempts"));
    }
  }
  EXPECT_EQ(statuses[401], AuthThrottle::kMaxLoginFailures);
  // The 40 answers split into 30 times 401 and 10 times 429, with no other status.
  EXPECT_EQ(statuses[429], 40 - AuthThrottle::kMaxLoginFailures);
  const std::string right = basic_header("inbox-login", "password1");
  EXPECT_EQ(get("/api/inbox/leads", right).status, 200);
  // This address has made no wrong guess, but it has not logged in before either, so it must wait
  // even with the right password.
  HttpReply slowed =
      send_raw_from("127.0.5.200", "GET /api/inbox/leads HTTP/1.1\r\nHost: 127.0.0.1:47831\r\n" +
                                       right + "Connection: close\r\n\r\n");
  EXPECT_EQ(slowed.status, 429);
  EXPECT_LE(std::stoi(slowed.header("retry-after")), 60);
}

TEST_F(InboxHttp, LockedAndPoisonedDatabase) {
  set_credentials("inbox-login", "password1");
  {
    // The server answers on its own thread, so the flag is changed under the mutex of the database
    // state.
    std::lock_guard lock(db->app.db->mu);
    db->app.db->poisoned = true;
  }
  // No credentials are sent, yet the answer is not auth_required: the state of the database is
  // judged before the login.
  EXPECT_EQ(get("/api/inbox/leads").body, error_body("db_state_poisoned"));
  EXPECT_EQ(post("/api/inbox", kLead).body, error_body("db_state_poisoned"));
  EXPECT_EQ(get("/api/inbox/health").body, kHealth);
  {
    std::lock_guard lock(db->app.db->mu);
    db->app.db->poisoned = false;
  }
  // From here the database is locked, not poisoned, and the error code must tell the two apart.
  db->lock();
  HttpReply list = get("/api/inbox/leads");
  EXPECT_EQ(list.status, 503);
  EXPECT_EQ(list.body, error_body("db_locked"));
  EXPECT_EQ(post("/api/inbox", kLead).body, error_body("db_locked"));
  // An incomplete lead is refused for its missing contact even now, so the body is checked before
  // the database is needed.
  EXPECT_EQ(post("/api/inbox", R"({"name":"a"})").body, error_body("contact_required"));
  EXPECT_EQ(get("/api/inbox/health").body, kHealth);
}

TEST_F(InboxHttp, LeadList) {
  set_credentials("inbox-login", "password1");
  const std::string auth = basic_header("inbox-login", "password1");
  // Written straight to the table to control what the intake would choose itself: the ids, the
  // times and the center ids. The times are not in insertion order, so sorting can be told from
  // storage order.
  db->exec(
      "INSERT INTO leads (id, center_id, name, contact, specialist_id, intake_json, source, "
      "user_id, status, created_at) VALUES "
      "('l1', 'a b', 'One', 'c1', NULL, '{}', NULL, NULL, 'new', '1700000001'),"
      "('l2', 'a%20b', 'Two', 'c2', 'sp', '{\"k\":1}', 'web', 'u', 'closed', '1700000003'),"
      "('l3', 'x', 'Three', 'c3', NULL, '{}', NULL, NULL, 'new', '1700000002')");
  // Reduces the answer to the ids in the order sent, which is enough to check both filtering and
  // sorting.
  auto ids = [&](const std::string& target) {
    std::vector<std::string> out;
    Json j = get(target, auth).json();
    for (const auto& l : j["leads"]) out.push_back(l["id"]);
    return out;
  };
  using V = std::vector<std::string>;
  // Newest first by creation time: 1700000003, 1700000002, 1700000001. An empty center_id, as in
  // the next check, filters nothing.
  EXPECT_EQ(ids("/api/inbox/leads"), (V{"l2", "l3", "l1"}));
  EXPECT_EQ(ids("/api/inbox/leads?center_id="), (V{"l2", "l3", "l1"}));
  // The query value is compared as written, without percent-decoding, so it finds the row that
  // literally holds a%20b and not the one with a blank.
  EXPECT_EQ(ids("/api/inbox/leads?center_id=a%20b"), (V{"l2"}));
  // Unknown parameters are skipped and the first center_id wins over a later one.
  EXPECT_EQ(ids("/api/inbox/leads?x=1&center_id=x&center_id=a%20b"), (V{"l3"}));
  EXPECT_EQ(ids("/api/inbox/leads?center_id=nobody"), V{});

  // Fixes the exact form of a row: keys in alphabetical order, NULL columns as null, and
  // intake_json as a string, not as a nested object.
  HttpReply one = get("/api/inbox/leads?center_id=x", auth);
  EXPECT_EQ(one.body,
            R"({"leads":[{"center_id":"x","contact":"c3","created_at":"1700000002","id":"l3",)"
            R"("intake_json":"{}","name":"Three","source":null,"specialist_id":null,)"
            R"("status":"new","user_id":null}],"ok":true})");

  std::string many_rows;
  // Adding 10000 keeps the last five digits at a fixed width, so the times, from 1800010000 to
  // 1800010119, sort the same as text and as numbers.
  for (int i = 0; i < 120; ++i) {
    many_rows += std::string(i ? "," : "") + "('m" + std::to_string(i) +
                 "', 'm', 'n', 'c', '18000" + std::to_string(10000 + i) + "')";
  }
  db->exec("INSERT INTO leads (id, center_id, name, contact, created_at) VALUES " + many_rows);
  V many = ids("/api/inbox/leads");
  // The table now holds 123 leads and the list stops at 100. Together with the next check this
  // shows that the newest ones are kept.
  ASSERT_EQ(many.size(), 100u);
  EXPECT_EQ(many.front(), "m119");
}

// The server's life: not running until started, one server for many
// unlocks, a bind failure that stores nothing, and a restart after the
// server thread has ended.
TEST(InboxServerLife, StartBindFailureAndRestart) {
  TestDb t;
  Json status = t.ok("inbox_server_status");
  // Parsing into Json sorts the keys, so this compares the values; the check after it compares the
  // raw text, in the order the command writes them.
  EXPECT_EQ(status.dump(), R"({"health_url":"http://127.0.0.1:47831/api/inbox/health",)"
                           R"("inbox_url":"http://127.0.0.1:47831/api/inbox",)"
                           R"("inbox_viewer_url":"http://127.0.0.1:47831/inbox-viewer.html",)"
                           R"("port":47831,"running":false})");
  EXPECT_EQ(t.call("inbox_server_status").text,
            R"({"running":false,"port":47831,"inbox_url":"http://127.0.0.1:47831/api/inbox",)"
            R"("health_url":"http://127.0.0.1:47831/api/inbox/health",)"
            R"("inbox_viewer_url":"http://127.0.0.1:47831/inbox-viewer.html"})");

  // Another program holds the port.
  int holder = hold_inbox_port();
  ASSERT_GE(holder, 0);
  // Calls the start directly, without the helper that waits for a free port, because here the
  // failure is what is wanted.
  auto failed = ensure_inbox_server(*t.app.inbox, t.app.db);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "inbox server bind 0.0.0.0:47831: Address already in use");
  EXPECT_FALSE(t.app.inbox->server);
  EXPECT_EQ(t.ok("inbox_server_status")["running"], false);
  ::close(holder);

  ASSERT_TRUE(start_inbox_server_when_free(t.app));
  auto first = t.app.inbox->server;
  EXPECT_EQ(t.ok("inbox_server_status")["running"], true);
  EXPECT_EQ(get("/api/inbox/health").body, kHealth);
  // A second start succeeds without doing anything: the server that is already running is kept.
  ASSERT_TRUE(ensure_inbox_server(*t.app.inbox, t.app.db));
  EXPECT_EQ(t.app.inbox->server, first);

  // A second application handle cannot take the port while the first listens.
  TestDb other;
  EXPECT_EQ(ensure_inbox_server(*other.app.inbox, other.app.db).error(),
            "inbox server bind 0.0.0.0:47831: Address already in use");

  // The server thread ends: reported as not running, replaced by the next start.
  stop_inbox_server(*t.app.inbox);
  EXPECT_EQ(t.ok("inbox_server_status")["running"], false);
  ASSERT_TRUE(start_inbox_server_when_free(t.app));
  // An ended server is not revived; the start puts a new one in its place.
  EXPECT_NE(t.app.inbox->server, first);
  EXPECT_EQ(t.ok("inbox_server_status")["running"], true);
  EXPECT_EQ(get("/api/inbox/health").body, kHealth);

  // The server always serves whatever DbState holds.
  t.lock();
  EXPECT_EQ(get("/api/inbox/health").body, kHealth);

  {
    // Only the inbox state is marked here, not the database. Status then reports not running and a
    // start is refused with an error.
    std::lock_guard lock(t.app.inbox->mu);
    t.app.inbox->poisoned = true;
  }
  EXPECT_EQ(t.ok("inbox_server_status")["running"], false);
  EXPECT_EQ(ensure_inbox_server(*t.app.inbox, t.app.db).error(), "inbox server mutex poisoned");
  t.app.inbox->poisoned = false;
}

}  // namespace
}  // namespace kovrel::testing

namespace kovrel::testing {
namespace {

// Through the commands: the unlock starts the server (and succeeds when it
// cannot), later unlocks keep it, and db_lock leaves it answering "locked".
TEST(InboxServerLife, UnlockStartsItLockKeepsIt) {
  // The test database comes up unlocked, so it is locked first to let the unlock command do its
  // full work.
  TestDb t;
  t.lock();
  const Json unlock = {{"profileSlug", "school"}, {"password", "master-password"}};
  // Asks the status command afresh at each call. An unlock does not report a failed server start,
  // so this is the only way to see one.
  auto running = [&] { return t.ok("inbox_server_status")["running"].get<bool>(); };
  EXPECT_FALSE(running());

  int holder = hold_inbox_port();
  ASSERT_GE(holder, 0);
  EXPECT_EQ(t.call("db_unlock_profile", unlock).text, "null");  // unlocked without a server
  EXPECT_FALSE(running());
  EXPECT_FALSE(t.app.inbox->server);
  ::close(holder);

  // The next unlock tries again (other processes may hold the port for a while).
  for (int i = 0; i < 100 && !running(); ++i) {
    ASSERT_EQ(t.call("db_unlock_profile", unlock).text, "null");
    if (!running()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(running());
  auto server = t.app.inbox->server;
  EXPECT_EQ(get("/api/inbox/health").body, kHealth);
  ASSERT_EQ(t.call("db_unlock_profile", unlock).text, "null");
  // Unlocking again while the server runs must leave the same server in place.
  EXPECT_EQ(t.app.inbox->server, server);

  EXPECT_EQ(t.call("db_lock").text, "null");
  EXPECT_TRUE(running());
  EXPECT_EQ(get("/api/inbox/health").body, kHealth);
  // The lead is refused, not kept for later, which the count at the end confirms.
  EXPECT_EQ(post("/api/inbox", kLead).body, error_body("db_locked"));

  ASSERT_EQ(t.call("db_unlock_profile", unlock).text, "null");
  EXPECT_EQ(t.app.inbox->server, server);
  EXPECT_EQ(post("/api/inbox", kLead).status, 200);
  // Only the lead sent after the unlock is listed. The server needed no restart to work with the
  // reopened database.
  EXPECT_EQ(t.ok("inbox_list_leads").size(), 1u);
}

}  // namespace
}  // namespace kovrel::testing
