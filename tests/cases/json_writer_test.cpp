#include "core/json_writer.h"

#include <gtest/gtest.h>

#include "lib/cases/requests.h"

namespace kovrel {
namespace {

// `s` written after a prefix into a buffer with room to spare (written in
// place) rather than one sized to the text (appended), without the prefix.
std::string in_roomy_buffer(const std::string& s) {
  std::string out = "prefix";
  out.reserve(8 * s.size() + 64);
  json_writer::put_string(out, s);
  return out.substr(6);
}

TEST(JsonWriter, SameTextAsTheDocumentWriter) {
  const std::string texts[] = {
      "",
      "plain",
      "quote \" backslash \\ slash /",
      "controls \b\f\n\r\t \x01\x1f \x7f",
      "Дело № 5 — emoji \xF0\x9F\x98\x80",
      std::string("nul \0 inside", 12),
  };
  for (const auto& s : texts) {
    EXPECT_EQ(json_writer::to_text(s), dump_compact(OJson(s))) << s;
    EXPECT_EQ(in_roomy_buffer(s), dump_compact(OJson(s))) << s;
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
      {"\xDF\xBF\xC2", "\"\xDF\xBF\xEF\xBF\xBD\""},
      {"\xC1\xBF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},  // overlong two-byte
      {"\xD0\xD0\x94x", "\"\xEF\xBF\xBD\xD0\x94x\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(json_writer::to_text(c.in), c.out);
    EXPECT_EQ(in_roomy_buffer(c.in), c.out);
  }
}

// A long answer is written into a buffer handed back by an earlier one: the
// same memory, the same text as a fresh buffer gives; short texts and
// buffers beyond the few kept are simply freed.
TEST(JsonWriter, LongAnswersReuseTheBuffersHandedBack) {
  for (int i = 0; i < 4; ++i) (void)json_writer::answer_buffer(0);  // none kept
  std::vector<RequestLogEntry> list(
      2000, RequestLogEntry{"id", "100", "2024-W01", "parent", "", "Тема", "high", "open",
                            std::nullopt, "200", std::nullopt, "notes"});
  std::string sent = json_writer::to_text(list);
  const std::string fresh = sent;
  ASSERT_GT(fresh.size(), 64u * 1024);
  const char* memory = sent.data();
  json_writer::recycle_answer(std::move(sent));
  std::string again = json_writer::to_text(list);
  EXPECT_EQ(again.data(), memory);
  EXPECT_EQ(again, fresh);
  // A short answer does not take it; the next long one does.
  json_writer::recycle_answer(std::move(again));
  EXPECT_EQ(json_writer::to_text(std::string("short")), "\"short\"");
  std::string taken = json_writer::answer_buffer(0);
  EXPECT_EQ(taken.data(), memory);
  EXPECT_TRUE(taken.empty());
  // Of three buffers handed back, the two largest stay.
  std::string small(100 * 1024, 'a'), mid(200 * 1024, 'b'), large(300 * 1024, 'c');
  const char* kept_mid = mid.data();
  const char* kept_large = large.data();
  json_writer::recycle_answer(std::move(small));
  json_writer::recycle_answer(std::move(mid));
  json_writer::recycle_answer(std::move(large));
  EXPECT_EQ(json_writer::answer_buffer(0).data(), kept_large);
  EXPECT_EQ(json_writer::answer_buffer(0).data(), kept_mid);
  EXPECT_GE(json_writer::answer_buffer(1024 * 1024).capacity(), 1024u * 1024);
}

}  // namespace
}  // namespace kovrel
