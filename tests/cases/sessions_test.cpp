/*
 * Checks how session records are numbered, listed and refused, by sending commands to a fresh test
 * database. Each test first inserts its cases, since a record must belong to an existing one, then
 * adds records and reads back either the list or the error text. The initial session holds number
 * 0 and the others count up from 1, whichever is added first.
 */
#include "lib/cases/sessions.h"

#include "case_fixtures.h"

namespace kovrel {
namespace {

using namespace testing;

// The content goes in as text, not as a JSON value, so a test can send malformed JSON and see how
// it is refused.
Json session(const std::string& record, const std::string& case_id, bool initial,
             const std::string& content = "{}") {
  return {
      {"recordId", record}, {"caseId", case_id}, {"contentJson", content}, {"isInitial", initial}};
}

// Keeps the order of the list command's answer, so comparing with {0, 1, 2} checks the sorting as
// well as the numbers.
std::vector<int64_t> numbers(TestDb& t, const std::string& case_id) {
  std::vector<int64_t> out;
  for (const auto& r : t.ok("db_list_session_records", {{"caseId", case_id}})) {
    out.push_back(r["session_no"]);
  }
  return out;
}

TEST(SessionRecords, Numbering) {
  TestDb t;
  FixedClock clock(500);
  for (const char* c : {"none", "initial", "later"}) insert_case(t, c);

  // Without an initial session the first record still gets 1; 0 stays free for an initial one
  // added later.
  t.ok("db_add_session_record", session("n1", "none", false));
  EXPECT_EQ(numbers(t, "none"), (std::vector<int64_t>{1}));

  t.ok("db_add_session_record", session("i0", "initial", true));
  t.ok("db_add_session_record", session("i1", "initial", false));
  EXPECT_EQ(numbers(t, "initial"), (std::vector<int64_t>{0, 1}));

  // The odd spacing is deliberate: the list below must return this text byte for byte, not
  // reformatted. Any JSON value will do as content, a bare number or string included.
  t.ok("db_add_session_record", session("l1", "later", false, R"( {"b": 1,  "a": [2]} )"));
  t.ok("db_add_session_record", session("l2", "later", false, "42"));
  // Added third, yet it takes 0 and moves to the front of the list, while l1 and l2 keep 1 and 2.
  // The next record, l3, gets 3.
  t.ok("db_add_session_record", session("l0", "later", true, R"("text")"));
  t.ok("db_add_session_record", session("l3", "later", false));
  EXPECT_EQ(numbers(t, "later"), (std::vector<int64_t>{0, 1, 2, 3}));
  EXPECT_TRUE(starts_with(
      t.call("db_list_session_records", {{"caseId", "later"}}).text,
      R"([{"record_id":"l0","case_id":"later","session_no":0,"content_json":"\"text\"",)"
      R"("recorded_at":"500","created_at":"500"},{"record_id":"l1","case_id":"later",)"
      R"("session_no":1,"content_json":" {\"b\": 1,  \"a\": [2]} ",)"));
  // An unknown case gives an empty list, not an error.
  EXPECT_EQ(t.ok("db_list_session_records", {{"caseId", "unknown"}}), Json::array());
}

TEST(SessionRecords, RefusalsSayTheirCause) {
  TestDb t;
  insert_case(t, "c1");
  insert_case(t, "c2");
  t.ok("db_add_session_record", session("r1", "c1", true));
  t.ok("db_add_session_record", session("r2", "c1", false));
  struct Case {
    Json args;
    std::string error;
  };
  const Case cases[] = {
      {session("x", "c2", false, ""),
       "invalid session JSON: EOF while parsing a value at line 1 column 0"},
      {session("x", "c2", false, "{} x"),
       "invalid session JSON: trailing characters at line 1 column 4"},
      {session("x", "c1", true), "initial session already exists"},
      // The record id clashes, not the initial session: the insert failure it is.
      {session("r2", "c2", true),
       "sqlite insert session record failed: UNIQUE constraint failed: session_records.record_id"},
      {session("r2", "c2", false),
       "sqlite insert session record failed: UNIQUE constraint failed: session_records.record_id"},
      {session("x", "nope", false),
       "sqlite insert session record failed: FOREIGN KEY constraint failed"},
      {session("x", "nope", true),
       "sqlite insert session record failed: FOREIGN KEY constraint failed"},
      {{{"recordId", "x"}, {"caseId", "c2"}, {"contentJson", "{}"}, {"isInitial", "true"}},
       "invalid args `isInitial` for command `db_add_session_record`: invalid type: string "
       "\"true\", expected a boolean"},
      {{{"recordId", "x"}, {"caseId", "c2"}, {"contentJson", "{}"}, {"isInitial", 1}},
       "invalid args `isInitial` for command `db_add_session_record`: invalid type: integer `1`, "
       "expected a boolean"},
  };
  for (const auto& c : cases) EXPECT_EQ(t.err("db_add_session_record", c.args), c.error);
  // Only r1 and r2 remain, so none of the refused calls left a row behind.
  EXPECT_EQ(t.count("SELECT count(*) FROM session_records"), 2);
}

}  // namespace
}  // namespace kovrel
