// The registry's switch, its vault state and the recovery key's hash belong
// to the profile, in its encrypted database: each colleague on a computer
// sets up her own registry and key. The terminal configuration answers them
// from the open profile. Profiles made before they moved take the values the
// installation held then, once.
#include <gtest/gtest.h>

#include "app_dir.h"
#include "core/atomic_write.h"
#include "db/terminal_config.h"

namespace kovrel {
namespace {

using testing::AppDir;
using testing::read_bytes;
using testing::terminal_input;
using testing::write_bytes;
namespace fs = std::filesystem;

const std::string kHashA(64, 'a');
const std::string kHashB(64, 'b');
const std::string kOldHash(64, 'c');

// The three registry keys of a configuration answer, as one text.
std::string registry_of(const Json& cfg) {
  return cfg["registry_enabled"].dump() + " " + cfg["registry_vault_initialized"].dump() + " " +
         cfg["registry_recovery_key_hash"].dump();
}

const std::string kNone = "false false null";

struct Installation : AppDir {
  void unlock(const std::string& slug) {
    ASSERT_EQ(ok("db_unlock_profile", {{"profileSlug", slug}, {"password", "pw " + slug}}),
              Json(nullptr));
  }
  void set_up_registry(const std::string& hash) {
    ok("terminal_save_config", terminal_input({{"registry_enabled", true},
                                               {"registry_vault_initialized", true},
                                               {"registry_recovery_key_hash", hash}}));
  }
  std::string registry() { return registry_of(ok("terminal_get_config")); }
  // The open profile as a build before the registry moved left it: no
  // registry table and no record of the migration that makes it.
  void as_before_the_move() {
    ASSERT_TRUE(app.db->db->conn.exec(
        "DROP TABLE profile_registry; DELETE FROM schema_migrations WHERE version = 42; "
        "UPDATE app_config SET schema_version = 40"));
  }
  // The installation-wide values as a build before the move kept them.
  void write_installation_registry(bool enabled, bool vault, std::optional<std::string> hash) {
    auto cfg = parse_terminal_config(read_bytes(dir / "terminal_config.json")).value();
    cfg.registry_enabled = enabled;
    cfg.registry_vault_initialized = vault;
    cfg.registry_recovery_key_hash = std::move(hash);
    write_bytes(dir / "terminal_config.json", render_terminal_config(cfg));
  }
};

std::string expected(const std::string& hash) { return "true true \"" + hash + "\""; }

// The second colleague's profile has no registry and no key, whatever the
// first set up; each keeps her own; none of it lies in clear on the disk.
TEST(ProfileRegistry, EachProfileHasItsOwn) {
  Installation a;
  a.unlock("anna");
  a.set_up_registry(kHashA);
  EXPECT_EQ(a.registry(), expected(kHashA));

  a.unlock("berta");
  EXPECT_EQ(a.registry(), kNone);
  a.set_up_registry(kHashB);
  EXPECT_EQ(a.registry(), expected(kHashB));
  a.unlock("anna");
  EXPECT_EQ(a.registry(), expected(kHashA));

  // A registry switched off keeps its key; the other keys are the
  // installation's, shared by both.
  a.ok("terminal_save_config", terminal_input({{"job_title", "руководитель"}}));
  EXPECT_EQ(a.registry(), "false true \"" + kHashA + "\"");
  a.unlock("berta");
  EXPECT_EQ(a.registry(), expected(kHashB));
  EXPECT_EQ(a.ok("terminal_get_config")["job_title"], "руководитель");

  ASSERT_EQ(a.ok("db_lock"), Json(nullptr));
  for (const fs::path& file : {a.dir / "terminal_config.json", a.profile("anna") / "cases.sqlite",
                               a.profile("berta") / "cases.sqlite"}) {
    const std::string bytes = read_bytes(file);
    EXPECT_EQ(bytes.find(kHashA), std::string::npos) << file;
    EXPECT_EQ(bytes.find(kHashB), std::string::npos) << file;
  }
}

// Profiles that lived before the move take the installation's values at
// their first unlock after it, each of them, so a key written down still
// opens its backups; then the profile's own values are kept, whatever the
// installation's file says. A profile made after the move starts with none.
TEST(ProfileRegistry, OlderProfilesTakeTheInstallationsValuesOnce) {
  Installation a;
  a.ok("terminal_save_config", terminal_input());
  for (const char* slug : {"anna", "berta"}) {
    a.unlock(slug);
    a.as_before_the_move();
  }
  ASSERT_EQ(a.ok("db_lock"), Json(nullptr));
  a.write_installation_registry(true, true, kOldHash);

  a.unlock("anna");
  EXPECT_EQ(a.registry(), expected(kOldHash));
  a.set_up_registry(kHashA);  // a new key of her own
  a.unlock("berta");
  EXPECT_EQ(a.registry(), expected(kOldHash));
  a.unlock("anna");
  EXPECT_EQ(a.registry(), expected(kHashA));

  // Taken once: the installation's values no longer reach either profile.
  ASSERT_EQ(a.ok("db_lock"), Json(nullptr));
  a.write_installation_registry(true, true, kHashB);
  a.unlock("berta");
  EXPECT_EQ(a.registry(), expected(kOldHash));
  a.unlock("carla");
  EXPECT_EQ(a.registry(), kNone);

  // What the installation held is taken as it was, a registry without a key too.
  a.as_before_the_move();
  ASSERT_EQ(a.ok("db_lock"), Json(nullptr));
  a.write_installation_registry(true, false, std::nullopt);
  a.unlock("carla");
  EXPECT_EQ(a.registry(), "true false null");
}

// A damaged configuration file never keeps an older profile shut: the
// profile opens with no registry yet and keeps waiting, the file stays as it
// is and the configuration commands name the fault; the first unlock with a
// readable file takes the installation's values, and only that one.
TEST(ProfileRegistry, AnUnreadableFileLetsTheProfileOpenAndTheTakingWaits) {
  Installation a;
  a.ok("terminal_save_config", terminal_input());
  a.unlock("anna");
  a.as_before_the_move();
  ASSERT_EQ(a.ok("db_lock"), Json(nullptr));
  a.write_installation_registry(true, true, kOldHash);
  const fs::path file = a.dir / "terminal_config.json";
  const std::string good = read_bytes(file);
  const std::string truncated = good.substr(0, good.size() / 2);

  write_bytes(file, truncated);
  for (int attempt = 0; attempt < 2; ++attempt) {
    a.unlock("anna");
    EXPECT_TRUE(a.err("terminal_get_config").starts_with("cannot parse terminal config: "));
    EXPECT_TRUE(a.err("terminal_save_config", terminal_input())
                    .starts_with("cannot parse terminal config: "));
    ASSERT_EQ(a.ok("db_lock"), Json(nullptr));
    EXPECT_EQ(read_bytes(file), truncated);
  }

  write_bytes(file, good);
  a.unlock("anna");
  EXPECT_EQ(a.registry(), expected(kOldHash));
  a.set_up_registry(kHashA);
  ASSERT_EQ(a.ok("db_lock"), Json(nullptr));
  a.write_installation_registry(true, true, kHashB);
  a.unlock("anna");
  EXPECT_EQ(a.registry(), expected(kHashA));
}

// The merge of a save, now against the open profile: the switch is the
// input's (absent: off), the vault state and the hash stay unless given, a
// blank hash clears it, a hash is kept exactly as sent; the answer is what a
// read gives afterwards.
TEST(ProfileRegistry, SavesAndReadsRoundTrip) {
  Installation a;
  a.unlock("anna");
  struct Case {
    Json changes;
    std::string registry;
  } cases[] = {
      {{{"registry_enabled", true}}, "true false null"},
      {{{"registry_enabled", true}, {"registry_recovery_key_hash", " " + kHashA + " "}},
       "true false \" " + kHashA + " \""},
      {{{"registry_vault_initialized", true}}, "false true \" " + kHashA + " \""},
      {{{"registry_enabled", true}, {"registry_vault_initialized", nullptr}},
       "true true \" " + kHashA + " \""},
      {{{"registry_recovery_key_hash", " \t"}}, "false true null"},
      {{{"registry_vault_initialized", false}, {"registry_recovery_key_hash", kHashB}},
       "false false \"" + kHashB + "\""},
  };
  for (const Case& c : cases) {
    Json saved = a.ok("terminal_save_config", terminal_input(c.changes));
    EXPECT_EQ(registry_of(saved), c.registry) << c.changes;
    EXPECT_EQ(a.ok("terminal_get_config"), saved) << c.changes;
  }

  // A failed write of the file leaves the profile's values as they were.
  set_write_failure_after_for_tests(10);
  EXPECT_TRUE(
      a.err("terminal_save_config",
            terminal_input({{"registry_enabled", true}, {"registry_recovery_key_hash", kHashA}}))
          .starts_with("cannot write terminal config "));
  set_write_failure_after_for_tests(-1);
  EXPECT_EQ(a.registry(), "false false \"" + kHashB + "\"");
}

// Locked, a read answers the installation's keys with no registry, and a
// save writes them while no profile's registry changes.
TEST(ProfileRegistry, LockedProfileAnswersNone) {
  Installation a;
  a.unlock("anna");
  a.set_up_registry(kHashA);
  ASSERT_EQ(a.ok("db_lock"), Json(nullptr));
  EXPECT_EQ(a.registry(), kNone);
  Json saved =
      a.ok("terminal_save_config", terminal_input({{"job_title", "методист"},
                                                   {"registry_enabled", false},
                                                   {"registry_recovery_key_hash", kHashB}}));
  EXPECT_EQ(registry_of(saved), kNone);
  EXPECT_EQ(saved["job_title"], "методист");
  EXPECT_EQ(a.ok("terminal_get_config"), saved);
  a.unlock("anna");
  EXPECT_EQ(a.registry(), expected(kHashA));
  EXPECT_EQ(a.ok("terminal_get_config")["job_title"], "методист");
}

}  // namespace
}  // namespace kovrel
