/*
 * Checks saving of the terminal config and the installation meta through their commands. A save
 * validates the input, reads the record already on disk, merges the two and replaces the file. The
 * tests follow what survives that merge, such as ids, creation times and consent fields, and which
 * fault is reported first. They also check that a damaged file or a failed write leaves the stored
 * bytes as they were. Time is fixed where timestamps are compared.
 */
#include <gtest/gtest.h>

#include "app_dir.h"
#include "core/atomic_write.h"
#include "core/ids.h"
#include "db/installation_meta.h"
#include "db/terminal_config.h"

namespace kovrel {
namespace {

using testing::AppDir;
using testing::read_bytes;
using testing::terminal_input;
using testing::with_changes;
using testing::write_bytes;
namespace fs = std::filesystem;

// A complete, valid input for `installation_save_meta`, so that a test names just the fields it is
// about.
Json installation(const Json& changes = Json::object()) {
  Json in = {{"country", "Россия"},
             {"region", "Московская область"},
             {"municipality", "Пушкинский"},
             {"settlement", "Пушкино"},
             {"lat", 56.0},
             {"lng", 37.85},
             {"organization_type", "school"},
             {"organization_label", "Школа №1"},
             {"telemetry_consent", false}};
  return {{"input", with_changes(in, changes)}};
}

// Capital letters are not accepted: the generated part of an id is 32 lowercase hex digits.
bool is_hex32(std::string_view s) {
  return s.size() == 32 && s.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// Each letter takes two bytes in UTF-8, so 60 letters are 120 bytes and 61 are 122. Length checks
// are tried with text whose byte count and letter count differ.
std::string cyrillic(size_t letters) {
  std::string s;
  for (size_t i = 0; i < letters; ++i) s += "ж";
  return s;
}

// Fixes the clock for one scope. The destructor restores the real time even when a failed ASSERT
// leaves the test early, so later tests in the same process are not affected.
struct FixedClock {
  explicit FixedClock(int64_t s) { set_fixed_now(s); }
  ~FixedClock() { set_fixed_now(std::nullopt); }
};

// The first save creates the id and both times; later ones keep the id and `created_at` and move
// `updated_at`.
TEST(TerminalSave, FirstAndLaterSaves) {
  AppDir a;
  FixedClock clock(1'700'000'000);
  auto first = a.ok("terminal_save_config", terminal_input());
  const std::string id = first["terminal_user_id"];
  // The 5 is the length of "term_".
  EXPECT_TRUE(id.starts_with("term_") && is_hex32(id.substr(5))) << id;
  EXPECT_EQ(first["created_at"], "1700000000");
  EXPECT_EQ(first["updated_at"], "1700000000");
  EXPECT_EQ(first["onboarding_complete"], true);
  // The input names no preset, so it follows the mode.
  EXPECT_EQ(first["workspace_preset"], "specialist");
  // The save answers with the record as stored, so reading it back gives the same value.
  EXPECT_EQ(a.ok("terminal_get_config"), first);

  // The bytes on disk must equal the rendering of what they parse to, which ties the save to the
  // exact layout.
  auto stored = parse_terminal_config(read_bytes(a.dir / "terminal_config.json"));
  ASSERT_TRUE(stored) << stored.error();
  EXPECT_EQ(read_bytes(a.dir / "terminal_config.json"), render_terminal_config(*stored));

  // Moves the fixed time on by 500 seconds; `clock` still clears it at the end of the test.
  set_fixed_now(1'700'000'500);
  auto second = a.ok("terminal_save_config", terminal_input({{"mode", "manager"}}));
  EXPECT_EQ(second["terminal_user_id"], id);
  EXPECT_EQ(second["created_at"], "1700000000");
  EXPECT_EQ(second["updated_at"], "1700000500");
  // The preset is worked out anew from the mode in this input and not carried over from the first
  // save.
  EXPECT_EQ(second["workspace_preset"], "manager");
}

// When several fields are wrong, one message is returned, for the field checked first: an empty
// mode hides an empty invite code.
TEST(TerminalSave, ChecksInOrder) {
  AppDir a;
  // Values are trimmed before they are checked, and the ideographic space U+3000 counts as blank.
  // The limits are tried from both sides, for example 64 and 65 characters of invite code. A null
  // or blank preset follows the mode, while a named one wins over it: "educator_lite" stays with
  // mode "manager".
  struct Case {
    Json changes;
    std::string error;             // empty: saved
    const char* preset = nullptr;  // expected saved preset
  } cases[] = {
      {{{"mode", " manager "}}, "", "manager"},
      {{{"mode", "Manager"}}, "mode must be specialist or manager"},
      {{{"mode", " "}}, "mode is required"},
      {{{"mode", std::string(33, 'm')}}, "mode is too long"},
      {{{"mode", ""}, {"child_invite_code", ""}}, "mode is required"},
      {{{"child_invite_code", std::string(64, 'c')}}, ""},
      {{{"child_invite_code", std::string(65, 'c')}}, "child_invite_code is too long"},
      {{{"job_title", cyrillic(60)}}, ""},
      {{{"job_title", cyrillic(61)}}, "job_title is too long"},
      {{{"job_title", "\u3000"}}, "job_title is required"},
      {{{"edition", std::string(17, 'e')}}, "edition is too long"},
      {{{"workspace_preset", nullptr}, {"mode", "manager"}}, "", "manager"},
      {{{"workspace_preset", "  "}}, "", "specialist"},
      {{{"workspace_preset", "educator_lite"}, {"mode", "manager"}}, "", "educator_lite"},
      {{{"workspace_preset", "manager"}}, "", "manager"},
      {{{"workspace_preset", " specialist "}}, "", "specialist"},
      {{{"workspace_preset", "teacher"}},
       "workspace_preset must be manager, specialist, or educator_lite"},
  };
  // The cases share one data folder, so each accepted save merges with the record left by the one
  // before.
  for (const auto& c : cases) {
    Reply r = a.call("terminal_save_config", terminal_input(c.changes));
    if (c.error.empty()) {
      ASSERT_TRUE(r.ok) << c.changes << ": " << r.text;
      // Cases without a preset of their own expect "specialist", the one that goes with the
      // default mode.
      EXPECT_EQ(Json::parse(r.text)["workspace_preset"], c.preset ? c.preset : "specialist");
    } else {
      EXPECT_EQ(r.text, c.error) << c.changes;
    }
  }
}

// The four saves build on each other, so their order matters.
TEST(TerminalSave, MergeKeepsOnlyResearchAndVaultFields) {
  AppDir a;
  // The registry's keys are the open profile's.
  ASSERT_TRUE(a.call("db_unlock_profile", {{"profileSlug", "p"}, {"password", "pw"}}).ok);
  // Fills the optional fields so that the next saves have something to keep or drop.
  auto full = a.ok("terminal_save_config",
                   terminal_input({{"org_type", " education "},
                                   {"manager_scope", "institution"},
                                   {"consumer_app", "app-1"},
                                   {"registry_enabled", true},
                                   {"research_contribution_enabled", true},
                                   {"research_contribution_consented_at", " 2026-01-01T10:00 "},
                                   {"research_contribution_consent_version", ""},
                                   {"research_contribution_last_period_key", "2026-11"},
                                   {"registry_vault_initialized", true},
                                   {"registry_recovery_key_hash", " abc "}}));
  EXPECT_EQ(full["org_type"], "education");
  // Consent and key fields are stored exactly as given, with their spaces, unlike `org_type`,
  // which is trimmed. An empty consent version stays an empty string and does not become null.
  EXPECT_EQ(full["research_contribution_consented_at"], " 2026-01-01T10:00 ");
  EXPECT_EQ(full["research_contribution_consent_version"], "");
  EXPECT_EQ(full["registry_recovery_key_hash"], " abc ");

  // A settings save without those fields: the input's fields replace, the
  // research and vault fields stay.
  auto plain = a.ok("terminal_save_config",
                    terminal_input({{"org_type", "  "}, {"enabled_modules", Json::object()}}));
  // A blank `org_type` is stored as null, and fields left out of the input are cleared, not
  // carried over.
  EXPECT_TRUE(plain["org_type"].is_null());
  EXPECT_TRUE(plain["manager_scope"].is_null());
  EXPECT_TRUE(plain["consumer_app"].is_null());
  EXPECT_EQ(plain["registry_enabled"], false);
  EXPECT_EQ(plain["enabled_modules"], Json::object());
  // These six are the exception: leaving them out means "no change", so an ordinary settings save
  // can't wipe a consent or the vault's state.
  for (const char* key :
       {"research_contribution_enabled", "research_contribution_consented_at",
        "research_contribution_consent_version", "research_contribution_last_period_key",
        "registry_vault_initialized", "registry_recovery_key_hash"}) {
    EXPECT_EQ(plain[key], full[key]) << key;
  }

  // Within the research fields each one is merged by itself: the new period replaces the old one
  // while the consent time stays.
  auto kept = a.ok("terminal_save_config",
                   terminal_input({{"research_contribution_enabled", true},
                                   {"research_contribution_last_period_key", "2026-12"}}));
  EXPECT_EQ(kept["research_contribution_consented_at"], " 2026-01-01T10:00 ");
  EXPECT_EQ(kept["research_contribution_last_period_key"], "2026-12");

  // An explicit false withdraws consent and clears its three details, even the date sent in the
  // same input. This differs from leaving the flag out, which keeps everything.
  auto withdrawn = a.ok("terminal_save_config",
                        terminal_input({{"research_contribution_enabled", false},
                                        {"research_contribution_consented_at", "2026-02-02"},
                                        {"registry_recovery_key_hash", " \t"}}));
  EXPECT_EQ(withdrawn["research_contribution_enabled"], false);
  EXPECT_TRUE(withdrawn["research_contribution_consented_at"].is_null());
  EXPECT_TRUE(withdrawn["research_contribution_consent_version"].is_null());
  EXPECT_TRUE(withdrawn["research_contribution_last_period_key"].is_null());
  // A blank hash clears the stored one, while the vault flag, which was not sent, is kept.
  EXPECT_TRUE(withdrawn["registry_recovery_key_hash"].is_null());
  EXPECT_EQ(withdrawn["registry_vault_initialized"], true);
}

// A record that can't be read can't be merged, and replacing it would lose the id and the consent
// it holds, so the save is refused.
TEST(TerminalSave, NeverOverwritesADamagedFileAndSurvivesAFailedWrite) {
  AppDir a;
  const auto path = a.dir / "terminal_config.json";
  // The text breaks off after the colon and a space, 12 characters in, which gives column 12 in
  // the message.
  write_bytes(path, "{\"edition\": ");
  EXPECT_EQ(a.err("terminal_save_config", terminal_input()),
            "cannot parse terminal config: EOF while parsing a value at line 1 column 12");
  EXPECT_EQ(read_bytes(path), "{\"edition\": ");

  fs::remove(path);
  auto saved = a.ok("terminal_save_config", terminal_input());
  const std::string before = read_bytes(path);
  set_write_failure_after_for_tests(40);  // the disk fills up midway
  EXPECT_EQ(
      a.err("terminal_save_config", terminal_input({{"job_title", "другой"}})),
      "cannot write terminal config " + path.string() + ": No space left on device (os error 28)");
  // Turns the failure off again, as the last save of the test has to succeed.
  set_write_failure_after_for_tests(-1);
  // A failed write must leave the earlier record whole, byte for byte.
  EXPECT_EQ(read_bytes(path), before);
  // The data folder holds one entry, the config itself.
  EXPECT_EQ(std::distance(fs::directory_iterator(a.dir.path()), fs::directory_iterator()), 1)
      << "no temporary file is left behind";
  EXPECT_EQ(a.ok("terminal_save_config", terminal_input({{"job_title", "другой"}}))["job_title"],
            "другой");
}

// Temporary files that killed saves left are removed by the next save of the
// same record; other files are left alone.
TEST(RecordSave, NextWriteRemovesStaleTemporaries) {
  AppDir a;
  // The names that count as leftovers: a dot, the record's file name, twelve lowercase hex digits
  // and ".tmp".
  const std::vector<std::string> stale = {".terminal_config.json.0123456789ab.tmp",
                                          ".terminal_config.json.ffffffffffff.tmp",
                                          ".installation_meta.json.00000000abcd.tmp"};
  // Each of these breaks the pattern in one place: letters that are not hex digits, capital hex
  // digits, and no leading dot.
  const std::vector<std::string> kept = {".terminal_config.json.keep.tmp",
                                         ".terminal_config.json.0123456789AB.tmp",
                                         "terminal_config.json.0123456789ab.tmp"};
  for (const auto& f : stale) write_bytes(a.dir / f, "{");
  for (const auto& f : kept) write_bytes(a.dir / f, "{");
  a.ok("terminal_save_config", terminal_input());
  EXPECT_FALSE(fs::exists(a.dir / stale[0]));
  EXPECT_FALSE(fs::exists(a.dir / stale[1]));
  EXPECT_TRUE(fs::exists(a.dir / stale[2])) << "another record's temporary waits for its write";
  for (const auto& f : kept) EXPECT_TRUE(fs::exists(a.dir / f)) << f;
  // Saving the other record clears its own leftover.
  a.ok("installation_save_meta", installation());
  EXPECT_FALSE(fs::exists(a.dir / stale[2]));
}

// The install id, the unit id and the creation time belong to the record and not to the input, so
// later saves carry them over.
TEST(InstallationSave, FirstAndLaterSavesKeepIdentity) {
  AppDir a;
  FixedClock clock(1'700'000'000);
  // Surrounding spaces and newlines are trimmed before storing.
  auto first = a.ok("installation_save_meta", installation({{"settlement", "  Пушкино \n"}}));
  const std::string id = first["install_id"];
  // The 8 is the length of "install_".
  EXPECT_TRUE(id.starts_with("install_") && is_hex32(id.substr(8))) << id;
  EXPECT_EQ(first["settlement"], "Пушкино");
  EXPECT_TRUE(first["org_unit_id"].is_null());
  EXPECT_EQ(first["org_unit_status"], "manual_pending_review");
  EXPECT_EQ(first["created_at"], first["updated_at"]);
  EXPECT_EQ(a.ok("installation_get_meta"), first);
  const std::string file = read_bytes(a.dir / "installation_meta.json");
  EXPECT_TRUE(file.starts_with("{\n  \"install_id\": \"install_")) << file;
  EXPECT_NE(file.find("\n  \"settlement\": \"Пушкино\",\n  \"lat\": 56.0,\n"), std::string::npos);
  EXPECT_TRUE(file.ends_with("\n  \"updated_at\": \"1700000000\"\n}")) << file;

  // A record edited elsewhere: its id, unit id and creation time are kept.
  auto edited = Json::parse(file);
  // An id already in the file is taken as it is, with no check of its form.
  edited["install_id"] = "anything at all";
  edited["org_unit_id"] = "unit-7";
  edited["org_unit_status"] = "confirmed";
  edited["extra"] = true;
  // `dump` writes everything on one line, so the next save also shows that reading does not depend
  // on the layout.
  write_bytes(a.dir / "installation_meta.json", edited.dump());
  set_fixed_now(1'700'000'900);
  // Coordinates are not checked for range, so 200 is stored as 200.0. Leaving out `lng` clears the
  // old 37.85 instead of keeping it.
  auto second = a.ok("installation_save_meta", installation({{"lat", 200}, {"lng", "<absent>"}}));
  EXPECT_EQ(second["install_id"], "anything at all");
  EXPECT_EQ(second["org_unit_id"], "unit-7");
  // The status goes back to pending on each save, even though the unit id is kept.
  EXPECT_EQ(second["org_unit_status"], "manual_pending_review");
  EXPECT_EQ(second["created_at"], "1700000000");
  EXPECT_EQ(second["updated_at"], "1700000900");
  EXPECT_EQ(second["lat"], 200.0);
  EXPECT_TRUE(second["lng"].is_null());
  // Keys the record does not know are dropped when the file is written again.
  EXPECT_EQ(read_bytes(a.dir / "installation_meta.json").find("extra"), std::string::npos);
}

// The first fault in field order is the one reported: a blank organization type comes before a
// label that is too long.
TEST(InstallationSave, ChecksInOrderAndDamagedFiles) {
  AppDir a;
  struct Case {
    Json changes;
    std::string error;
  } cases[] = {
      {{{"settlement", cyrillic(60)}}, ""},
      {{{"settlement", cyrillic(61)}}, "settlement is too long"},
      {{{"country", std::string(64, 'c')}}, ""},
      {{{"country", std::string(65, 'c')}}, "country is too long"},
      {{{"country", ""}, {"region", ""}}, "country is required"},
      {{{"organization_type", " "}, {"organization_label", std::string(161, 'l')}},
       "organization_type is required"},
      {{{"municipality", "\t"}}, "municipality is required"},
      {{{"lat", -500}, {"lng", 1000.5}}, ""},
  };
  // An accepted input is compared as an empty error text.
  for (const auto& c : cases) {
    Reply r = a.call("installation_save_meta", installation(c.changes));
    EXPECT_EQ(r.ok ? "" : r.text, c.error) << c.changes;
  }

  const auto path = a.dir / "installation_meta.json";
  // The file left by the accepted saves gets a second closing brace, so it is a complete record
  // followed by extra text.
  std::string damaged = read_bytes(path) + "\n}";
  write_bytes(path, damaged);
  EXPECT_TRUE(a.err("installation_save_meta", installation())
                  .starts_with("cannot parse installation meta: trailing characters at line"));
  EXPECT_EQ(read_bytes(path), damaged);
  // An empty file counts as damaged, unlike a missing one, for which the command answers null.
  write_bytes(path, "");
  EXPECT_EQ(a.err("installation_get_meta"),
            "cannot parse installation meta: EOF while parsing a value at line 1 column 0");
}

}  // namespace
}  // namespace kovrel
