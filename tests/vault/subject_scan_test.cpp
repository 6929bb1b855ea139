// The backup's scan of a case's artifacts against the JSON library's reading
// of the whole text (what the export did before it scanned): over a table of
// shapes and many generated ones, the scan either leaves the text to the
// library or finds the same subject and writes the same profile text, and an
// export gives the same payload, byte for byte, as the library's reading.
#include "lib/vault/subject_scan.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>

#include "core/base64.h"
#include "core/json_text.h"
#include "lib/vault/vault_file.h"
#include "support/test_db.h"

namespace kovrel {
namespace {

using Kind = vault::ScannedSubject::Kind;

// What the export took from a text when it read it whole: the profile's
// compact text of a registry subject, none for any other case.
std::optional<std::string> library_profile(std::string_view text) {
  Json artifacts = Json::parse(text, nullptr, false);
  if (!artifacts.is_object()) return std::nullopt;
  auto kind = artifacts.find("record_kind");
  if (kind == artifacts.end() || !kind->is_string() || *kind != "registry_subject") {
    return std::nullopt;
  }
  auto profile = artifacts.find("registry_profile");
  return dump_compact(profile == artifacts.end() ? Json::object() : *profile);
}

// The scan's answer in the same terms; "unread" when it leaves the text to
// the library.
std::optional<std::string> scanned_profile(std::string_view text, bool& unread) {
  vault::ScannedSubject s = vault::scan_subject(text);
  unread = s.kind == Kind::unread;
  if (s.kind != Kind::subject) return std::nullopt;
  EXPECT_EQ(s.depth, json_text::nesting_depth(text)) << text;
  if (s.profile.empty()) return std::string("{}");
  std::string out = "prefix";
  if (!vault::put_compact_value(out, s.profile)) {
    EXPECT_EQ(out, "prefix") << "a refused value leaves the text as it was";
    return dump_compact(Json::parse(s.profile));
  }
  return out.substr(6);
}

void expect_same(std::string_view text) {
  bool unread = false;
  std::optional<std::string> scanned = scanned_profile(text, unread);
  if (unread) return;  // read by the library itself
  EXPECT_EQ(scanned, library_profile(text)) << text;
}

const char* const kShapes[] = {
    R"({"record_kind":"registry_subject","registry_profile":{"full_name":"Анна"}})",
    R"({"registry_profile":{"b":1,"a":2,"a":3},"record_kind":"registry_subject"})",
    R"({"record_kind":"registry_subject"})",
    R"({"record_kind":"registry_subject","registry_profile":null})",
    R"({"record_kind":"registry_subject","registry_profile":"text"})",
    R"({"record_kind":"registry_subject","registry_profile":[1,{"z":0,"y":[]}]})",
    R"(  { "record_kind" : "registry_subject" , "registry_profile" : { "x" : [ 1 , 2 ] } }  )",
    "\t\r\n{\"record_kind\":\"registry_subject\",\"registry_profile\":{}}\n",
    // Names and values written with escapes.
    R"({"record\u005fkind":"registry_subject","registry_profile":{"n":1}})",
    R"({"record_kind":"registry\u005Fsubject","registry\u005fprofile":{"n":2}})",
    R"({"record_kind":"registry_subject","registry_profile":{"t":"a\"b\\c\/d\b\f\n\r\t\u0001\u001F\u00e9\ud83d\ude00\u2028"}})",
    R"({"record_kind":"registry_subject","registry_profile":{"\u0062":1,"a\u0000":2,"a":3}})",
    "{\"record_kind\":\"registry_subject\",\"registry_profile\":{\"raw\":\"\xF0\x9F\x98\x80 "
    "\xE2\x80\xA8 \xD0\x81\"}}",
    // Repeated members: the last counts.
    R"({"record_kind":"situation","record_kind":"registry_subject","registry_profile":1})",
    R"({"record_kind":"registry_subject","record_kind":"situation","registry_profile":1})",
    R"({"record_kind":"registry_subject","registry_profile":{"a":1},"registry_profile":{"b":2}})",
    // The key deeper than the top level does not count.
    R"({"record_kind":"situation","x":{"record_kind":"registry_subject","registry_profile":{}}})",
    R"({"record_kind":"registry_subject","x":{"registry_profile":{"deep":1}}})",
    R"({"record_kind":"registry_subject","notes":"\"registry_profile\":{\"in\":\"text\"}"})",
    // Numbers the library keeps in other forms, or cannot hold.
    R"({"record_kind":"registry_subject","registry_profile":{"n":-0}})",
    R"({"record_kind":"registry_subject","registry_profile":{"n":1.50,"m":1e2,"k":-2.5E-3}})",
    R"({"record_kind":"registry_subject","registry_profile":{"n":123456789012345678901234}})",
    R"({"record_kind":"registry_subject","registry_profile":{"n":18446744073709551615}})",
    R"({"record_kind":"registry_subject","registry_profile":{"n":-9223372036854775808}})",
    R"({"record_kind":"registry_subject","registry_profile":{"n":123456789012345678}})",
    R"({"record_kind":"registry_subject","registry_profile":{"n":1e999}})",
    R"({"record_kind":"registry_subject","other":1e999,"registry_profile":{}})",
    // Other cases, and texts that are no one object.
    R"({"record_kind":"situation","registry_profile":{"full_name":"Не в реестре"}})",
    R"({"record_kind":5,"registry_profile":{}})",
    R"({"record_kind":"Registry_subject"})",
    R"({"record_kind":" registry_subject"})",
    R"({})",
    "",
    "not json",
    "[1]",
    R"({"record_kind":"registry_subject"} x)",
    R"({"record_kind":"registry_subject",})",
    R"({"record_kind":"registry_subject","registry_profile":{"a":1})",
    "\xEF\xBB\xBF{\"record_kind\":\"registry_subject\"}",
    "\xC2\xA0{\"record_kind\":\"registry_subject\"}",
    "{\"record_kind\":\"registry_subject\",\"registry_profile\":{\"bad\":\"\xFF\"}}",
    "{\"record_kind\":\"registry_subject\",\"x\":\"\xED\xA0\x80\",\"registry_profile\":{}}",
    "{\"record_kind\":\"registry_subject\",\"registry_profile\":{\"ctl\":\"a\tb\"}}",
    R"({"record_kind":"registry_subject","registry_profile":{"s":"\ud800"}})",
};

TEST(SubjectScan, AgreesWithTheLibraryOverATableOfShapes) {
  for (const char* text : kShapes) expect_same(text);
}

// Depths around the limits: the scan reports the nesting it read.
TEST(SubjectScan, AgreesAtEveryDepth) {
  for (int depth : {2, 3, 126, 127, 128, 129, 200}) {
    std::string arrays(depth - 2, '[');
    arrays += std::string(depth - 2, ']');
    expect_same(R"({"record_kind":"registry_subject","registry_profile":{"x":)" + arrays + "}}");
  }
}

// Random texts: values of every kind, members in any order and repeated,
// names and strings with escapes, blanks anywhere, and now and then a flaw.
struct Generator {
  std::mt19937 rng{20261216};

  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
  std::string ws() {
    static const char* const kBlanks[] = {"", "", "", " ", "\n", "\t ", "\r\n  "};
    return kBlanks[pick(7)];
  }
  std::string string() {
    static const char* const kPieces[] = {
        "a",       "Анна", "\\\"",    "\\\\",         "\\/",     "\\b",
        "\\n",     "\\t",  "\\u0041", "\\u00e9",      "\\u001f", "\\ud83d\\ude00",
        "😀",       " ",    "\\u2028", "\xE2\x80\xA8", "ё",       "registry_subject",
        "\\u005f", "0"};
    std::string s = "\"";
    for (int i = pick(5); i > 0; --i) s += kPieces[pick(20)];
    return s + "\"";
  }
  std::string name() {
    static const char* const kNames[] = {
        "\"a\"",           "\"b\"",       "\"full_name\"", "\"notes\"",   "\"é\"",
        "\"A\"",           "\"aa\"",      "\"\"",          "\"\\u0061\"", "\"registry_profile\"",
        "\"record_kind\"", "\"a\\u0000\""};
    return kNames[pick(12)];
  }
  std::string number() {
    static const char* const kNumbers[] = {"0",
                                           "7",
                                           "-3",
                                           "-0",
                                           "1.5",
                                           "2e3",
                                           "1E-2",
                                           "10.0",
                                           "123456789012345678",
                                           "12345678901234567890123",
                                           "-9007199254740993"};
    return kNumbers[pick(11)];
  }
  std::string value(int depth) {
    switch (depth > 4 ? pick(4) : pick(7)) {
      case 0:
        return string();
      case 1:
        return number();
      case 2:
        return pick(3) == 0 ? "true" : pick(2) ? "false" : "null";
      case 3:
        return string();
      case 4: {
        std::string a = "[" + ws();
        for (int i = pick(4); i > 0; --i) a += value(depth + 1) + ws() + (i > 1 ? "," + ws() : "");
        return a + "]";
      }
      default: {
        std::string o = "{" + ws();
        for (int i = pick(5); i > 0; --i) {
          o += name() + ws() + ":" + ws() + value(depth + 1) + ws() + (i > 1 ? "," + ws() : "");
        }
        return o + "}";
      }
    }
  }
  std::string artifacts() {
    static const char* const kKinds[] = {"\"registry_subject\"", "\"registry\\u005fsubject\"",
                                         "\"situation\"", "1", "\"registry_subject\""};
    std::vector<std::string> members;
    members.push_back("\"record_kind\":" + ws() + kKinds[pick(5)]);
    if (pick(4) > 0) members.push_back("\"registry_profile\":" + ws() + value(1));
    for (int i = pick(4); i > 0; --i) members.push_back(name() + ":" + ws() + value(1));
    std::shuffle(members.begin(), members.end(), rng);
    std::string text = ws() + "{" + ws();
    for (size_t i = 0; i < members.size(); ++i) text += (i ? "," + ws() : "") + members[i] + ws();
    text += "}" + ws();
    switch (pick(30)) {  // a flaw, now and then
      case 0:
        return text.substr(0, text.size() / 2);
      case 1:
        return text + "x";
      case 2:
        return text.insert(text.find('"') + 1, "\xFF");
      case 3:
        return text.insert(text.find(':') + 1, "1e999,\"z\":");
      default:
        return text;
    }
  }
};

TEST(SubjectScan, AgreesWithTheLibraryOverGeneratedTexts) {
  Generator g;
  int subjects = 0;
  for (int i = 0; i < 20000; ++i) {
    std::string text = g.artifacts();
    expect_same(text);
    subjects += vault::scan_subject(text).kind == Kind::subject ? 1 : 0;
  }
  EXPECT_GT(subjects, 5000);  // the generator reaches the scan's own road
}

// The export over the same texts, ties in the order included, against the
// payload the library's reading gives of the rows in the order of the sort
// the export ran before (one without any index).
TEST(SubjectScan, ExportGivesTheLibrarysPayloadByteForByte) {
  testing::TestDb t;
  auto insert = t.conn()
                    .prepare(
                        "INSERT INTO cases (case_id, shadow_id, x_stage, y_level, m_modality, "
                        "executor_role, org_scale, created_at, updated_at, case_artifacts_json) "
                        "VALUES (?1, ?1, 'X1_Intake', 'Y1_Normal', '[]', 'psychologist', "
                        "'Individual', '100', ?2, ?3)")
                    .value();
  Generator g;
  std::vector<std::string> texts(std::begin(kShapes), std::end(kShapes));
  for (int i = 0; i < 3000; ++i) texts.push_back(g.artifacts());
  t.exec("BEGIN");
  for (size_t i = 0; i < texts.size(); ++i) {
    insert.reset();
    // Every fifth stamp is shared with others, so ties are exported too.
    insert.bind(1, "case-" + std::to_string(i))
        .bind(2, std::to_string(i % 5 == 0 ? 5000 : 1000 + static_cast<int>(i % 997)))
        .bind(3, texts[i]);
    ASSERT_TRUE(insert.exec());
  }
  t.exec("COMMIT");
  std::string key = vault::generate_recovery_key();
  const std::string b64 = t.ok("registry_export_backup", {{"recoveryKey", key}});
  std::string payload = vault::open(base64_decode(b64).value(), key).value();
  const std::string at = R"("exported_at":")";
  const size_t from = payload.find(at) + at.size();
  vault::PayloadWriter expected(payload.substr(from, payload.find('"', from) - from));
  auto rows = t.conn()
                  .prepare(
                      "SELECT case_id, case_artifacts_json, created_at, updated_at FROM cases "
                      "ORDER BY +updated_at DESC")
                  .value();
  int exported = 0;
  while (rows.step().value()) {
    if (auto profile = library_profile(rows.text(1))) {
      expected.open_subject(rows.text(0), rows.text(2), rows.text(3)) += *profile;
      expected.close_subject();
      ++exported;
    }
  }
  EXPECT_GT(exported, 1000);
  EXPECT_EQ(payload, std::move(expected).finish());
}

}  // namespace
}  // namespace kovrel
