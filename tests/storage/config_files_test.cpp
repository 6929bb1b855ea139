/*
 * Checks the stored form of the two settings records, the terminal config and the installation
 * meta. Each is rendered to an exact text, parsed back and rendered again, so a change of layout
 * shows up as a difference. The parser's messages are compared word for word, with line and
 * column, and the same files are then read through the commands, which add their own prefix to an
 * error.
 */
#include <gtest/gtest.h>

#include "app_dir.h"
#include "db/installation_meta.h"
#include "db/terminal_config.h"

namespace kovrel {
namespace {

using testing::AppDir;
using testing::read_bytes;
using testing::write_bytes;
namespace fs = std::filesystem;

// The values are picked to exercise the writer: the job title holds quotes, a backslash and a
// control character that need escaping, the modules are listed out of alphabetical order, and
// several optional fields are left unset so that they are written as null.
TerminalConfig sample_config() {
  TerminalConfig c;
  c.terminal_user_id = "term_0123456789abcdef0123456789abcdef";
  c.edition = "ru";
  c.mode = "specialist";
  c.workspace_preset = "educator_lite";
  c.org_type = "education";
  c.job_title = "Педагог-психолог \"первой\" категории\\\x01";
  c.child_invite_code = "CHILD-ABC";
  c.enabled_modules = {{"reporting_panel", false}, {"ipr", true}};
  c.registry_enabled = true;
  c.research_contribution_last_period_key = "2026-11";
  c.onboarding_complete = true;
  c.created_at = "1700000000";
  c.updated_at = "1700000100";
  return c;
}

// The exact file for `sample_config`: two-space indent, sorted modules and no newline after the
// last brace. It has 28 lines, and the positions expected in the error cases below count on that,
// so adding a field here moves them.
constexpr std::string_view kSampleConfigFile = R"({
  "terminal_user_id": "term_0123456789abcdef0123456789abcdef",
  "edition": "ru",
  "mode": "specialist",
  "workspace_preset": "educator_lite",
  "org_type": "education",
  "manager_scope": null,
  "job_title": "Педагог-психолог \"первой\" категории\\\u0001",
  "child_invite_code": "CHILD-ABC",
  "parent_invite_code": null,
  "parent_invite_in": null,
  "child_invite_in": null,
  "consumer_app": null,
  "enabled_modules": {
    "ipr": true,
    "reporting_panel": false
  },
  "registry_enabled": true,
  "research_contribution_enabled": false,
  "research_contribution_consented_at": null,
  "research_contribution_consent_version": null,
  "research_contribution_last_period_key": "2026-11",
  "registry_vault_initialized": false,
  "registry_recovery_key_hash": null,
  "onboarding_complete": true,
  "created_at": "1700000000",
  "updated_at": "1700000100"
})";

// Rendering the parsed file must give the same bytes, which shows that no field is lost in either
// direction.
TEST(ConfigFiles, TerminalConfigLayoutIsExact) {
  EXPECT_EQ(render_terminal_config(sample_config()), kSampleConfigFile);
  auto back = parse_terminal_config(kSampleConfigFile);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(render_terminal_config(*back), kSampleConfigFile);

  // An empty map stays on one line as `{}` instead of being opened over two.
  TerminalConfig empty_modules = sample_config();
  empty_modules.enabled_modules.clear();
  EXPECT_NE(render_terminal_config(empty_modules).find("\n  \"enabled_modules\": {},\n"),
            std::string::npos);
}

// A missing file is the normal state before the first save, so the command answers null and not an
// error.
TEST(ConfigFiles, TerminalConfigIsReadFromTheDataFolder) {
  AppDir a;
  EXPECT_EQ(a.ok("terminal_get_config"), Json(nullptr));

  // Keys in any order, unknown keys dropped, defaults for the four defaulted fields.
  write_bytes(a.dir / "terminal_config.json", R"({"updated_at":"2","created_at":"1",
    "unknown":{"deep":[1,2,{"x":null}]},"onboarding_complete":true,"enabled_modules":{},
    "child_invite_code":"C","job_title":"J","mode":"manager","edition":"intl",
    "terminal_user_id":"t","org_type":null}  )"
                                              "\n\n");
  // The reply is compared as text to fix the key order too. Fields left out of the file appear
  // with their defaults, "specialist" for the preset and false for the three flags, while absent
  // optional fields become null.
  Reply r = a.call("terminal_get_config");
  ASSERT_TRUE(r.ok) << r.text;
  EXPECT_EQ(r.text,
            R"({"terminal_user_id":"t","edition":"intl","mode":"manager",)"
            R"("workspace_preset":"specialist","org_type":null,"manager_scope":null,)"
            R"("job_title":"J","child_invite_code":"C","parent_invite_code":null,)"
            R"("parent_invite_in":null,"child_invite_in":null,"consumer_app":null,)"
            R"("enabled_modules":{},"registry_enabled":false,)"
            R"("research_contribution_enabled":false,"research_contribution_consented_at":null,)"
            R"("research_contribution_consent_version":null,)"
            R"("research_contribution_last_period_key":null,"registry_vault_initialized":false,)"
            R"("registry_recovery_key_hash":null,"onboarding_complete":true,"created_at":"1",)"
            R"("updated_at":"2"})");

  // A directory in place of the file makes reading fail for a reason other than absence, and that
  // must be reported, not taken for a first start.
  fs::remove(a.dir / "terminal_config.json");
  fs::create_directory(a.dir / "terminal_config.json");
  EXPECT_EQ(a.err("terminal_get_config"), "cannot read terminal config " +
                                              (a.dir / "terminal_config.json").string() +
                                              ": Is a directory (os error 21)");
}

// Covers syntax faults, wrong types, missing and duplicate fields, and text after the end of the
// value.
TEST(ConfigFiles, ReaderErrorsNameTheFaultAndWhereReadingStopped) {
  const std::string good(kSampleConfigFile);
  // Changes the first match in the good file. `from` must occur there: otherwise `find` gives
  // `npos` and `replace` throws.
  auto replace = [&](std::string_view from, std::string_view to) {
    std::string s = good;
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  struct Case {
    std::string text;
    std::string error;  // empty: reads
  } cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"  \n", "EOF while parsing a value at line 2 column 0"},
      {"{}", "missing field `terminal_user_id` at line 1 column 2"},
      {"\xEF\xBB\xBF" + good, "expected value at line 1 column 1"},
      {good + " \r\n\t", ""},
      {good + "x", "trailing characters at line 28 column 2"},
      {good + "{}", "trailing characters at line 28 column 2"},
      {replace("\"mode\": \"specialist\",", "\"mode\": \"specialist\", \"edition\": \"ru\","),
       "duplicate field `edition` at line 4 column 33"},
      {replace("\"ipr\": true", "\"ipr\": 1"),
       "invalid type: integer `1`, expected a boolean at line 17 column 3"},
      {replace("\"ipr\": true", "\"ipr\": \"true\""),
       "invalid type: string \"true\", expected a boolean at line 17 column 3"},
      {replace("\"edition\": \"ru\"", "\"edition\": null"),
       "invalid type: null, expected a string at line 3 column 17"},
      {replace("\"registry_enabled\": true", "\"registry_enabled\": null"),
       "invalid type: null, expected a boolean at line 18 column 26"},
      {replace("\"enabled_modules\": {", "\"enabled_modules\": [true], \"x\": {"),
       "invalid type: sequence, expected a map at line 14 column 27"},
      {replace("  \"onboarding_complete\": true,\n", ""),
       "missing field `onboarding_complete` at line 27 column 1"},
      {replace("  \"workspace_preset\": \"educator_lite\",\n", ""), ""},
      {"5", "invalid type: integer `5`, expected struct TerminalConfig at line 1 column 1"},
      {"[\"t\", \"ru\"]",
       "invalid length 2, expected struct TerminalConfig with 23 elements at line 1 column 11"},
      {"{\"edition\": \"ru\",}", "trailing comma at line 1 column 18"},
      {"{\"edition\" \"ru\"}", "expected `:` at line 1 column 12"},
      {"{\"edition\": \"r\\x\"}", "invalid escape at line 1 column 16"},
      {"{\"edition\": tru}", "expected ident at line 1 column 16"},
      {"{\"edition\": 01}", "expected `,` or `}` at line 1 column 14"},
      {"{\"edition\": \"ru", "EOF while parsing a string at line 1 column 15"},
      {"{\"edition\": \"ru\"", "EOF while parsing an object at line 1 column 16"},
  };
  // An empty expected error means that the text must parse.
  for (const auto& c : cases) {
    auto r = parse_terminal_config(c.text);
    if (c.error.empty()) {
      EXPECT_TRUE(r) << r.error();
    } else {
      // The placeholder makes an unexpected success show up as a mismatch, since `error()` may not
      // be called on a result that holds a value.
      EXPECT_EQ(r ? std::string("<read>") : r.error(), c.error);
    }
  }

  // The command puts "cannot parse terminal config: " before the parser's message.
  AppDir a;
  write_bytes(a.dir / "terminal_config.json", "{}");
  EXPECT_EQ(a.err("terminal_get_config"),
            "cannot parse terminal config: missing field `terminal_user_id` at line 1 column 2");
}

// The config may also be a JSON array with its fields by position. The 23 names below must follow
// the order of the file, because a swapped pair would put values into the wrong fields.
TEST(ConfigFiles, TerminalConfigArrayFormHoldsEveryField) {
  auto obj = Json::parse(kSampleConfigFile);
  Json arr = Json::array();
  for (const auto& key : {"terminal_user_id",
                          "edition",
                          "mode",
                          "workspace_preset",
                          "org_type",
                          "manager_scope",
                          "job_title",
                          "child_invite_code",
                          "parent_invite_code",
                          "parent_invite_in",
                          "child_invite_in",
                          "consumer_app",
                          "enabled_modules",
                          "registry_enabled",
                          "research_contribution_enabled",
                          "research_contribution_consented_at",
                          "research_contribution_consent_version",
                          "research_contribution_last_period_key",
                          "registry_vault_initialized",
                          "registry_recovery_key_hash",
                          "onboarding_complete",
                          "created_at",
                          "updated_at"}) {
    // Looked up by name, since the parsed object need not keep the order of the file.
    arr.push_back(obj[key]);
  }
  auto r = parse_terminal_config(arr.dump());
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(render_terminal_config(*r), kSampleConfigFile);
  // A 24th element is left over once every field has been read, so the complaint is about trailing
  // characters. The comparison takes the first 19 characters, the length of that phrase, and
  // leaves out the position that follows.
  arr.push_back(1);
  EXPECT_EQ(parse_terminal_config(arr.dump()).error().substr(0, 19), "trailing characters");
}

// The latitude is a whole number on purpose: it has to be written as 56.0, not 56.
constexpr std::string_view kSampleMetaFile = R"({
  "install_id": "install_0123456789abcdef0123456789abcdef",
  "country": "Россия",
  "region": "Московская область",
  "municipality": "Городской округ",
  "settlement": "Пушкино",
  "lat": 56.0,
  "lng": 37.85,
  "organization_type": "school",
  "organization_label": "Школа №1",
  "org_unit_id": null,
  "org_unit_status": "manual_pending_review",
  "telemetry_consent": true,
  "created_at": "1700000000",
  "updated_at": "1700000000"
})";

// Runs the same round trip for the second record, then reads variants of it through the command.
TEST(ConfigFiles, InstallationMetaLayoutAndReading) {
  auto meta = parse_installation_meta(kSampleMetaFile);
  ASSERT_TRUE(meta) << meta.error();
  EXPECT_EQ(meta->lat, 56.0);
  EXPECT_EQ(render_installation_meta(*meta), kSampleMetaFile);

  AppDir a;
  EXPECT_EQ(a.ok("installation_get_meta"), Json(nullptr));
  std::string text(kSampleMetaFile);
  // The latitude becomes an integer and the longitude is left out. Both are accepted: the reply
  // shows 56.0 and null.
  text.replace(text.find("\"lat\": 56.0,\n  \"lng\": 37.85,\n"), 28, "\"lat\": 56,\n");
  write_bytes(a.dir / "installation_meta.json", text);
  auto got = a.call("installation_get_meta");
  ASSERT_TRUE(got.ok) << got.text;
  EXPECT_NE(got.text.find(R"("settlement":"Пушкино","lat":56.0,"lng":null,"organization_type")"),
            std::string::npos)
      << got.text;

  // `country` is the first required field that is missing, and column 19 is the closing brace,
  // where the object is known to be complete.
  write_bytes(a.dir / "installation_meta.json", R"({"install_id": "x"})");
  EXPECT_EQ(a.err("installation_get_meta"),
            "cannot parse installation meta: missing field `country` at line 1 column 19");
  // Bytes that are not UTF-8 are refused while the file is being read, before the parser sees
  // them, so the message says "cannot read" and not "cannot parse".
  write_bytes(a.dir / "installation_meta.json", "\xff\xfe{}");
  EXPECT_EQ(a.err("installation_get_meta"), "cannot read installation meta " +
                                                (a.dir / "installation_meta.json").string() +
                                                ": stream did not contain valid UTF-8");
}

}  // namespace
}  // namespace kovrel
