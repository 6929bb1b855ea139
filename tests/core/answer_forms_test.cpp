// The shorter forms the window's bridge sends long answers in: each must
// read back as the very value the back end wrote, keys in their order.
#include <gtest/gtest.h>

#include "core/ascii_json.h"
#include "core/json.h"
#include "core/table_json.h"

namespace kovrel {
namespace {

// The records again from a table, as the bridge script makes them.
OJson records_of(const OJson& table) {
  OJson rows = OJson::array();
  const auto& keys = table.at(0);
  const auto& texts = table.at(1);
  for (size_t i = 2; i < table.size(); i += keys.size()) {
    OJson row = OJson::object();
    for (size_t k = 0; k < keys.size(); ++k) {
      const auto& v = table.at(i + k);
      row[keys[k].get<std::string>()] = texts.at(k) == 0 ? v : texts.at(k).at(v.get<size_t>());
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

TEST(AnswerForms, TableReadsBackAsTheSameRecords) {
  const char* lists[] = {
      R"([{"a":1,"b":"x"},{"a":2,"b":"y"}])",
      R"([{"id":"1","t":"Дело \"1\" \\ {[,]}:","n":null,"o":{"k":[1,{"z":"}"}]},"e":[],"f":-1.5e3,"g":true},)"
      R"({"id":"2","t":"","n":7,"o":{},"e":[[]],"f":0,"g":false}])",
      "[ {\"a\" : 1 , \"b\" : [ 1 , 2 ] } ,\n {\"a\":2,\"b\":\"\\\"\"} ]",
  };
  for (const char* text : lists) {
    for (bool ascii : {false, true}) {
      SCOPED_TRACE(std::string(text) + (ascii ? " in ASCII" : ""));
      std::string table = "kept";
      ASSERT_TRUE(table_json(text, ascii, table));
      ASSERT_TRUE(table.starts_with("kept"));
      const auto parsed = OJson::parse(table.substr(4));
      EXPECT_EQ(records_of(parsed).dump(), OJson::parse(text).dump());
      if (ascii) {
        for (char c : table) ASSERT_LT(static_cast<unsigned char>(c), 0x80);
      }
    }
  }
}

TEST(AnswerForms, TableListsTheTextsOfAColumnWithFewOfThem) {
  // "kind" repeats; "id" has more distinct texts than a list holds; "n" is
  // not text; "mixed" holds a null among its texts.
  std::string text = "[";
  for (int i = 0; i < 600; ++i) {
    if (i) text += ',';
    text += R"({"id":"c)" + std::to_string(i) + R"(","kind":")" + (i % 3 ? "conflict" : "support") +
            R"(","n":)" + std::to_string(i % 2) + R"(,"mixed":)" + (i == 7 ? "null" : "\"x\"") +
            "}";
  }
  text += "]";
  std::string table;
  ASSERT_TRUE(table_json(text, false, table));
  const auto parsed = OJson::parse(table);
  EXPECT_EQ(parsed.at(1).dump(), R"([0,["support","conflict"],0,0])");
  EXPECT_EQ(parsed.at(2 + 1).dump(), "0");  // the first record's kind, as its index
  EXPECT_EQ(records_of(parsed).dump(), OJson::parse(text).dump());
  EXPECT_LT(table.size(), text.size() / 2);
}

TEST(AnswerForms, TableLeavesOtherTextsAsTheyAre) {
  const char* texts[] = {
      R"([{"a":1}])",                          // one record
      R"([{"a":1},{"b":1}])",                  // other keys
      R"([{"a":1,"b":2},{"b":2,"a":1}])",      // the same keys in another order
      R"([{"a":1,"b":2},{"a":1}])",            // fewer keys
      R"([{"a":1},{"a":1,"b":2}])",            // more keys
      R"([{"a":1},2])",                        // not all records
      R"([{},{}])",                            // no keys to share
      R"({"a":[{"a":1},{"a":2}]})",            // not a list
      R"([{"__proto__":1},{"__proto__":2}])",  // would set a prototype
      R"([{"\u005f_proto__":1},{"\u005f_proto__":2}])",
      R"([{"a":1},{"a":2}] [])",  // text after the list
      R"([{"a":1},{"a":"2}])",    // cut short
      R"([{"a":1},{"a":[2}])",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    std::string out;
    EXPECT_FALSE(table_json(text, false, out));
  }
}

TEST(AnswerForms, AsciiReadsBackAsTheSameText) {
  // Mostly ASCII with Cyrillic, a character beyond the BMP, a line separator.
  const std::string text =
      R"([{"case_id":"5e1f-0001","title":"Ситуация 1 🙂","kind":"x\u2028"},)"
      R"({"case_id":"5e1f-0002","title":"Ёж  ","kind":"conflict_bullying"}])";
  ASSERT_TRUE(ascii_is_shorter(text));
  std::string ascii;
  append_ascii(ascii, text);
  for (char c : ascii) ASSERT_LT(static_cast<unsigned char>(c), 0x80) << ascii;
  EXPECT_EQ(OJson::parse(ascii), OJson::parse(text));
  EXPECT_NE(ascii.find("\\ud83d\\ude42"), std::string::npos);  // the emoji as its surrogate pair
}

TEST(AnswerForms, AsciiOnlyWhereItIsShorterForThePage) {
  EXPECT_FALSE(ascii_is_shorter(R"(["plain ascii only"])"));
  // Prose: the escapes would take three times its UTF-16 size.
  EXPECT_FALSE(ascii_is_shorter(R"(["Мама мыла раму, а Петя читал книгу вслух."])"));
  // One Cyrillic letter in a long ASCII text.
  EXPECT_TRUE(ascii_is_shorter(R"(["Я )" + std::string(100, 'a') + "\"]"));
}

}  // namespace
}  // namespace kovrel
