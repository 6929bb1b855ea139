// The inbox server against slow, gone and malformed clients: reading runs
// beside the one server thread, so nobody waits for a slow client; time
// limits drop the slow ones; a request's announced length is judged from its
// headers; a client that gave up before its turn does not get its lead
// stored.
#include <chrono>
#include <thread>

#include "inbox_fixture.h"
#include "local_api/announced_length.h"

namespace kovrel::testing {
namespace {

using namespace std::chrono;
using InboxLimits = InboxServerTest;

TEST_F(InboxLimits, SlowClientsDelayNobodyAndAreDropped) {
  const auto gap = milliseconds(100);
  const std::string body = lead("slow");
  // Headers a byte at a time; a body a byte at a time; half the headers, then silence.
  DrippingClient headers("", post_head(body.size(), "X-Pad: " + std::string(300, 'a') + "\r\n"),
                         gap);
  DrippingClient trickle(post_head(body.size()), body + std::string(300, ' '), gap);
  DrippingClient silent("POST /api/inbox HTTP/1.1\r\nHost: x\r\n", "", gap);
  std::this_thread::sleep_for(milliseconds(300));

  for (int i = 0; i < 3; ++i) {
    HttpReply health;
    // The bound is generous: a stalled server answered after a minute.
    EXPECT_LT(time_of([&] { health = get("/api/inbox/health"); }), milliseconds(2000));
    EXPECT_EQ(health.status, 200);
  }
  EXPECT_EQ(post("/api/inbox", lead("quick")).status, 200);
  EXPECT_TRUE(headers.still_connected());
  EXPECT_TRUE(trickle.still_connected());

  // Dropped by the time limits (2 s without a byte, 5 s for the whole
  // request), where they would otherwise go on for half a minute.
  std::string answer;
  EXPECT_TRUE(silent.dropped_within(milliseconds(4000), &answer));
  EXPECT_NE(answer.find(" 408 "), std::string::npos) << answer;
  EXPECT_TRUE(headers.dropped_within(milliseconds(8000)));
  EXPECT_TRUE(trickle.dropped_within(milliseconds(8000), &answer));
  EXPECT_NE(answer.find(R"({"error":"request_timeout","ok":false})"), std::string::npos) << answer;
  EXPECT_EQ(db->count("SELECT count(*) FROM leads"), 1);
  EXPECT_EQ(db->count("SELECT count(*) FROM leads WHERE name = 'quick'"), 1);
}

TEST_F(InboxLimits, AnnouncedLengthIsJudgedBeforeTheBody) {
  const std::string body = lead("announced");
  struct Case {
    std::string what, raw;
    int status;
    std::string error;
  } cases[] = {
      // Nothing of the 200 MB is sent: the answer must not wait for it.
      {"200 MB announced", post_head(200'000'000), 413, "payload_too_large"},
      {"two different lengths",
       post_head(body.size(), "Content-Length: " + std::to_string(body.size() + 1) + "\r\n") + body,
       400, "invalid_content_length"},
      {"negative length", post_head("-1"), 400, "invalid_content_length"},
      {"not a number", post_head("12abc"), 400, "invalid_content_length"},
  };
  for (const auto& c : cases) {
    HttpReply r;
    EXPECT_LT(time_of([&] { r = send_raw(c.raw); }), milliseconds(1500)) << c.what;
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_EQ(r.body, R"({"error":")" + c.error + R"(","ok":false})") << c.what;
    EXPECT_EQ(r.header("access-control-allow-origin"), "*") << c.what;
  }
  // The same length twice is one length.
  std::string twice =
      post_head(body.size(), "Content-Length: " + std::to_string(body.size()) + "\r\n") + body;
  EXPECT_EQ(send_raw(twice).status, 200);
  EXPECT_EQ(db->count("SELECT count(*) FROM leads"), 1);
}

TEST(AnnouncedLength, Values) {
  using Result = std::expected<std::optional<uint64_t>, std::string>;
  struct Case {
    std::vector<std::string_view> values;
    bool valid;
    std::optional<uint64_t> length;
  } cases[] = {
      {{}, true, std::nullopt},
      {{"0"}, true, 0},
      {{"42"}, true, 42},
      {{" \t42"}, true, 42},
      {{"42", "42"}, true, 42},
      // What the HTTP library cannot read is refused: a list, a trailing blank.
      {{"42, 42"}, false, {}},
      {{"42 "}, false, {}},
      {{"99999999999999999999999"}, true, UINT64_MAX},
      {{"42", "43"}, false, {}},
      {{"42, 43"}, false, {}},
      {{"-1"}, false, {}},
      {{"+1"}, false, {}},
      {{""}, false, {}},
      {{"42,"}, false, {}},
      {{"0x10"}, false, {}},
      {{"4 2"}, false, {}},
  };
  for (const auto& c : cases) {
    std::string what;
    for (auto v : c.values) what += "[" + std::string(v) + "]";
    Result r = announced_length(c.values);
    EXPECT_EQ(r.has_value(), c.valid) << what;
    if (r && c.valid) {
      EXPECT_EQ(*r, c.length) << what;
    }
  }
}

// A client that hangs up while its request waits behind another saw no
// answer and will send again: its lead is not stored then, only when resent.
TEST_F(InboxLimits, RequestOfAClientThatLeftIsNotHandled) {
  HttpReply first;
  std::thread waiting;
  {
    std::unique_lock hold(db->app.db->mu);  // the server thread waits on the database
    waiting = std::thread([&] { first = post("/api/inbox", lead("first")); });
    std::this_thread::sleep_for(milliseconds(300));
    {
      const std::string body = lead("gave-up");
      DrippingClient gave_up(post_head(body.size()) + body, "", milliseconds(0));
      std::this_thread::sleep_for(milliseconds(100));
    }  // closes its connection unanswered
    std::this_thread::sleep_for(milliseconds(200));
  }
  waiting.join();
  EXPECT_EQ(first.status, 200);
  EXPECT_EQ(db->count("SELECT count(*) FROM leads WHERE name = 'gave-up'"), 0);
  EXPECT_EQ(post("/api/inbox", lead("gave-up")).status, 200);
  EXPECT_EQ(db->count("SELECT count(*) FROM leads"), 2);
}

// Small local answers go out as they are, whatever the client accepts.
TEST_F(InboxLimits, AnswersAreNotCompressed) {
  set_credentials("inbox-login", "password1");
  for (int i = 0; i < 20; ++i)
    ASSERT_EQ(post("/api/inbox", lead("n" + std::to_string(i))).status, 200);
  const std::string accepts = "Accept-Encoding: gzip, deflate, br\r\n";
  for (const std::string target : {"/api/inbox/leads", "/inbox-viewer.html", "/api/inbox/health"}) {
    HttpReply r = get(target, accepts + basic_header("inbox-login", "password1"));
    EXPECT_EQ(r.status, 200) << target;
    EXPECT_FALSE(r.has("content-encoding")) << target;
    EXPECT_EQ(r.header("content-length"), std::to_string(r.body.size())) << target;
  }
  EXPECT_EQ(get("/api/inbox/leads", accepts + basic_header("inbox-login", "password1"))
                .json()["leads"]
                .size(),
            20u);
}

}  // namespace
}  // namespace kovrel::testing
