#include "core/json_writer.h"

#include <gtest/gtest.h>

#include "lib/cases/requests.h"

namespace kovrel {
namespace {

TEST(JsonWriter, SameTextAsTheDocumentWriter) {
  const std::string texts[] = {
      "",
      "plain",
      "quote \" backslash \\ slash /",
      std::string("controls \b\f\n\r\t \x01\x1f \x7f", 22),
      "Дело № 5 — emoji \xF0\x9F\x98\x80",
      std::string("nul \0 inside", 12),
  };
  for (const auto& s : texts) {
    EXPECT_EQ(json_writer::to_text(s), dump_compact(OJson(s))) << s;
  }
  RequestLogEntry r{"id1",  "100",  "2024-W01",   "parent", "",           "Тема \"x\"",
                    "high", "open", std::nullopt, "200",    std::nullopt, "notes\n"};
  std::vector<RequestLogEntry> list = {r, r};
  EXPECT_EQ(json_writer::to_text(list), dump_compact(OJson(list)));
  EXPECT_EQ(json_writer::to_text(std::vector<RequestLogEntry>{}), "[]");
}

TEST(JsonWriter, InvalidUtf8IsReplaced) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"\xFF"
       "A",
       "\"\xEF\xBF\xBD"
       "A\""},
      {"Y\xC3", "\"Y\xEF\xBF\xBD\""},
      {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},                  // overlong
      {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // surrogate
      {"\xD0\x94\xD0", "\"\xD0\x94\xEF\xBF\xBD\""},
  };
  for (const auto& c : cases) EXPECT_EQ(json_writer::to_text(c.in), c.out);
}

}  // namespace
}  // namespace kovrel
