/*
 * Checks how the body of an inbox request becomes a lead, in two stages: parse_inbox_body()
 * settles the JSON's shape and types, then validate_inbox_body() trims the fields, applies the
 * limits and builds the lead with its intake JSON. The first two tests fold both stages into one
 * word through outcome(), so that a table row is just a body and its expected answer. The last one
 * looks into the accepted lead itself.
 */
#include "lib/inbox/inbox_body.h"

#include <gtest/gtest.h>

namespace kovrel {
namespace {

// Repeats a whole string, which the fill constructor of std::string cannot do for a letter of two
// bytes.
std::string repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The outcome of reading and checking one body: "unreadable", an error
// code, or "ok".
std::string outcome(const std::string& body) {
  auto parsed = parse_inbox_body(body);
  // The parser's own message is dropped, so the tables pin only that a body was refused at this
  // stage, not why.
  if (!parsed) return "unreadable";
  auto lead = validate_inbox_body(*parsed);
  return lead ? "ok" : lead.error();
}

// Built through Json so that values such as a tab are escaped and the body stays readable;
// malformed bodies are written out by hand in the tables.
std::string lead_body(const std::string& name, const std::string& contact,
                      const std::string& center) {
  return Json{{"name", name}, {"contact", contact}, {"center_id", center}}.dump();
}

// The order matters where two checks fail at once: a name of 121 bytes with a blank centre id
// answers center_id_required, because missing fields are looked for before lengths. A repeated
// known key makes the body unreadable, and user_id with userId counts as such a repeat, while a
// repeated unknown key such as phone is ignored. The array form needs exactly eight elements:
// seven or nine are refused.
TEST(InboxBody, ReadingAndChecks) {
  const std::string cyr = "\xD0\xB6";  // one Cyrillic letter, two bytes
  struct Case {
    std::string body, expected;
  } cases[] = {
      {lead_body("Anna", "+7 900", "school-12"), "ok"},
      // Check order: the first failing check wins.
      {R"({})", "name_required"},
      {R"({"name":"  ","contact":"c","center_id":"x"})", "name_required"},
      {R"({"name":null,"contact":"c","center_id":"x"})", "name_required"},
      {R"({"name":"a","center_id":"x"})", "contact_required"},
      {R"({"name":"a","contact":"c"})", "center_id_required"},
      {lead_body(std::string(121, 'n'), "c", " \t"), "center_id_required"},
      {lead_body(std::string(121, 'n'), std::string(241, 'c'), "x"), "name_too_long"},
      // Byte limits count UTF-8 bytes after trimming.
      {lead_body(repeat(cyr, 60), "c", "x"), "ok"},
      {lead_body(repeat(cyr, 60) + "n", "c", "x"), "name_too_long"},
      {lead_body("  " + std::string(120, 'n') + "  ", "c", "x"), "ok"},
      {lead_body("a", repeat(cyr, 120), "x"), "ok"},
      {lead_body("a", repeat(cyr, 120) + "c", "x"), "contact_too_long"},
      // Centre id: A-Z a-z 0-9 - _, at most 64 bytes.
      {lead_body("a", "c", "Ab-9_z"), "ok"},
      {lead_body("a", "c", std::string(64, 'z')), "ok"},
      {lead_body("a", "c", std::string(65, 'z')), "invalid_center_id"},
      {lead_body("a", "c", "school 12"), "invalid_center_id"},
      {lead_body("a", "c", "школа"), "invalid_center_id"},
      {lead_body("a", "c", "a.b"), "invalid_center_id"},
      // Reading: types, duplicates, unknown keys, the array form.
      {R"({"name":5,"contact":"c","center_id":"x"})", "unreadable"},
      {R"({"name":"a","name":"b","contact":"c","center_id":"x"})", "unreadable"},
      {R"({"name":"a","contact":"c","center_id":"x","user_id":"u","userId":"v"})", "unreadable"},
      {R"({"name":"a","contact":"c","center_id":"x","phone":1,"phone":2})", "ok"},
      {R"({"Name":"a","contact":"c","center_id":"x"})", "name_required"},
      {R"({"name":"a","contact":"c","center_id":"x","intake_summary":{"k":[1,{"z":null}]}})", "ok"},
      {R"({"name":"a","contact":"c","center_id":"x","history":7})", "unreadable"},
      {R"(["a","c","x",null,{"q":1},"h","web","u"])", "ok"},
      {R"(["a","c","x",null,null,null,null])", "unreadable"},
      {R"(["a","c","x",null,null,null,null,null,null])", "unreadable"},
      {R"("text")", "unreadable"},
      {R"({"name":"a","contact":"c","center_id":"x"} )", "ok"},
      {R"({"name":"a","contact":"c","center_id":"x"} {})", "unreadable"},
      {"\xEF\xBB\xBF"
       R"({"name":"a","contact":"c","center_id":"x"})",
       "unreadable"},
      {R"({"name":"a",)", "unreadable"},
      {R"({"name":"a","contact":"c","center_id":"x","intake_summary":)" + repeat("[", 200) +
           repeat("]", 200) + "}",
       "unreadable"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(c.body), c.expected) << c.body;
}

// Every stored field within what a form needs: at its cap a body passes,
// one byte more is refused with the field's code (bytes after trimming).
TEST(InboxBody, FieldCaps) {
  const std::string cyr = "\xD0\xB6";  // two bytes
  // Starts from a body that passes and sets one member, so that only the field under test can
  // cause a refusal.
  auto with = [](const std::string& key, const Json& value) {
    Json b = {{"name", "a"}, {"contact", "c"}, {"center_id", "x"}};
    b[key] = value;
    return b.dump();
  };
  // An intake summary whose compact text, {"a":"..."}, is `bytes` long.
  auto summary_of = [](size_t bytes) { return Json{{"a", std::string(bytes - 8, 's')}}; };
  // The frame {"a":""} takes 8 bytes, which summary_of() subtracts from the wanted length. In the
  // row that joins history and summary each is within its own cap: the history has exactly 4000
  // bytes and the summary kLeadIntakeMax - 4000. Merging adds 13 more bytes for the comma, the
  // key, the colon and the quotes, so the stored text ends 13 bytes over.
  struct Case {
    std::string body, expected;
  } cases[] = {
      {with("matched_specialist_id", std::string(128, 's')), "ok"},
      {with("matched_specialist_id", std::string(129, 's')), "matched_specialist_id_too_long"},
      {with("source", "  " + std::string(200, 's') + "  "), "ok"},
      {with("source", std::string(201, 's')), "source_too_long"},
      {with("user_id", std::string(128, 'u')), "ok"},
      {with("userId", std::string(129, 'u')), "user_id_too_long"},
      {with("history", repeat(cyr, 2000)), "ok"},
      {with("history", repeat(cyr, 2000) + "h"), "history_too_long"},
      {with("intake_summary", summary_of(kLeadIntakeMax)), "ok"},
      {with("intake_summary", summary_of(kLeadIntakeMax + 1)), "intake_summary_too_long"},
      // Measured as stored: compact, whatever white space the body had.
      {R"({"name":"a","contact":"c","center_id":"x","intake_summary":{"a" :  1})" +
           std::string(20000, ' ') + "}",
       "ok"},
      // The history counts inside the stored intake JSON.
      {R"({"name":"a","contact":"c","center_id":"x","history":")" + std::string(4000, 'h') +
           R"(","intake_summary":)" + summary_of(kLeadIntakeMax - 4000).dump() + "}",
       "intake_summary_too_long"},
      // The earlier checks come first.
      {R"({"name":"a","contact":"c","center_id":"x y","source":")" + std::string(300, 's') + "\"}",
       "invalid_center_id"},
  };
  // Bodies here run to thousands of bytes, so a failure prints only the start.
  for (const auto& c : cases) EXPECT_EQ(outcome(c.body), c.expected) << c.body.substr(0, 120);
}

// The stored intake JSON is compact with its keys sorted, whatever order the body had. A history
// that is not blank is trimmed and put into the summary object, replacing a history key already
// there. A summary that is no object cannot take it, so [1,2] with history "h" becomes
// {"history":"h"}; without a history, or with a blank one, the array or string is stored as it
// came.
TEST(InboxBody, AcceptedLeadAndIntakeJson) {
  struct Case {
    // Begins with a comma when not empty, since it is pasted in right after the center_id member.
    std::string extra;  // members added to name/contact/center_id
    std::string intake_json;
  } cases[] = {
      {"", "{}"},
      {R"(,"intake_summary":null)", "{}"},
      {R"(,"intake_summary":{"z":1,"b":{"y":2,"a":[3, 4]}},"history":"  was here  ")",
       R"({"b":{"a":[3,4],"y":2},"history":"was here","z":1})"},
      {R"(,"intake_summary":{"history":"old"},"history":"new")", R"({"history":"new"})"},
      {R"(,"intake_summary":[1,2],"history":"h")", R"({"history":"h"})"},
      {R"(,"intake_summary":[1, 2])", "[1,2]"},
      {R"(,"intake_summary":"text","history":"  ")", R"("text")"},
      {R"(,"intake_summary":{"k":"значение"})", R"({"k":"значение"})"},
  };
  for (const auto& c : cases) {
    std::string body = R"({"name":" Anna ","contact":"c","center_id":" s-1 ")" + c.extra + "}";
    // value() throws on an unreadable body, so each row here must at least parse.
    auto lead = validate_inbox_body(parse_inbox_body(body).value());
    ASSERT_TRUE(lead) << body;
    EXPECT_EQ(lead->intake_json, c.intake_json) << body;
    EXPECT_EQ(lead->name, "Anna");
    EXPECT_EQ(lead->center_id, "s-1");
  }

  // Optional fields are trimmed too, and one that holds only spaces ends up absent rather than as
  // an empty string.
  auto lead = validate_inbox_body(
      parse_inbox_body(
          R"({"name":"a","contact":"c","center_id":"x","matched_specialist_id":" sp ","source":"   ","userId":" u7 "})")
          .value());
  ASSERT_TRUE(lead);
  EXPECT_EQ(lead->specialist_id, "sp");
  EXPECT_FALSE(lead->source.has_value());
  EXPECT_EQ(lead->user_id, "u7");

  // The positions are name, contact, centre id, specialist, intake summary, history, source and
  // user id. The optional ones carry different values, so that two swapped positions would show.
  auto by_position =
      validate_inbox_body(parse_inbox_body(R"(["a","c","x","sp",{"q":1},"h","web","u"])").value());
  ASSERT_TRUE(by_position);
  EXPECT_EQ(by_position->intake_json, R"({"history":"h","q":1})");
  EXPECT_EQ(by_position->specialist_id, "sp");
  EXPECT_EQ(by_position->source, "web");
  EXPECT_EQ(by_position->user_id, "u");
}

}  // namespace
}  // namespace kovrel
