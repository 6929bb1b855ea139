/*
 * Reads JSON text into nodes that remember their place, then checks a node against a list of
 * fields, so that an error can name its line and column. The tests pin the exact messages, for
 * syntax errors as well as for records of the wrong shape, and the values that strings and numbers
 * convert to.
 */
#include "core/json_text.h"

#include <gtest/gtest.h>

namespace kovrel::json_text {
namespace {

// The flag says whether the field is required. The order counts as well: a record may also come as
// an array, whose elements are matched to these fields by position.
const Field kFields[] = {
    {"name", true, expect_string},
    {"count", true, expect_u16},
    {"note", false, expect_string},
};

// Two stages can fail, parsing and then reading the record; an empty result means both passed.
std::string read_error(const char* text) {
  auto node = parse(text);
  if (!node) return node.error();
  auto r = read_struct(*node, "struct Rec", kFields);
  return r ? "" : r.error();
}

TEST(JsonText, RecordErrorsNameThePlace) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Columns count from 1, in bytes, and mostly point at the last character read. In `{"name":"a"}`
  // the missing field is reported at the closing brace, column 12; a repeated "name" is reported
  // at its closing quote, column 18. Broken UTF-8 is reported at the quote that ends the string.
  const Case cases[] = {
      {R"({"name":"a","count":1})", ""},
      {R"({"count":1,"name":"a","note":null,"other":[1,{"x":2}]})", ""},
      {R"({"name":"a"})", "missing field `count` at line 1 column 12"},
      {"{\n  \"name\": 5,\n  \"count\": 1\n}",
       "invalid type: integer `5`, expected a string at line 2 column 11"},
      {R"({"name":"a","name":"b","count":1})", "duplicate field `name` at line 1 column 18"},
      {R"(["a",1,null])", ""},
      {R"(["a"])", "invalid length 1, expected struct Rec with 3 elements at line 1 column 5"},
      {R"(["a",1,null,4])", "trailing characters at line 1 column 13"},
      {R"("x")", "invalid type: string \"x\", expected struct Rec at line 1 column 3"},
      {R"({"name":"a","count":1} x)", "trailing characters at line 1 column 24"},
      {R"({"name":"a","count":1.5})",
       "invalid type: floating point `1.5`, expected u16 at line 1 column 23"},
      {"", "EOF while parsing a value at line 1 column 0"},
      {R"({"name":"a",)", "EOF while parsing an object at line 1 column 12"},
      // Bytes that are no UTF-8: a lone continuation byte, a cut sequence,
      // an overlong form, an encoded surrogate.
      {"[\"ab\xD0"
       "1\"]",
       "invalid UTF-8 in a string at line 1 column 7"},
      {"[\"\x80\"]", "invalid UTF-8 in a string at line 1 column 4"},
      {"[\"\xE2\x82\"]", "invalid UTF-8 in a string at line 1 column 5"},
      {"[\"\xC0\xAF\"]", "invalid UTF-8 in a string at line 1 column 5"},
      {"[\"\xED\xA0\x80\"]", "invalid UTF-8 in a string at line 1 column 6"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read_error(c.text), c.error) << c.text;
  }
}

TEST(JsonText, StringsAndNumbers) {
  auto n = parse(R"(["\u00e9\ud83d\ude00\n", -9223372036854775808, 18446744073709551615, 1e2])");
  ASSERT_TRUE(n) << n.error();
  Json j = n->to_json();
  EXPECT_EQ(j[0], "\xC3\xA9\xF0\x9F\x98\x80\n");
  EXPECT_EQ(j[1].get<int64_t>(), INT64_MIN);
  EXPECT_TRUE(j[2].is_number_unsigned());
  EXPECT_TRUE(j[3].is_number_float());
}

}  // namespace
}  // namespace kovrel::json_text
