// A file the user chooses in the save dialog never lands in the
// application's own data: a profile's database, the configuration files or
// the web view's folders, however the chosen path reaches them.
#include <gtest/gtest.h>

#include <fstream>

#include "core/base64.h"
#include "core/dialog_paths.h"
#include "core/protected_folders.h"
#include "db/app_paths.h"
#include "lib/dispatch.h"
#include "lib/vault/vault_file.h"
#include "support/temp_dir.h"

namespace kovrel {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

// An installation whose profile "alpha" is open, with its configuration
// saved, its web view folders and a user folder beside them. No inbox server
// is wired: nothing here listens.
class AppDataTargets : public ::testing::Test {
 protected:
  void SetUp() override {
    app.data_dir_override = home / "data" / "school.kovrel.terminal";
    fs::create_directories(cache / "webview");
    fs::create_directories(*app.data_dir_override / "webview" / "localstorage");
    std::ofstream(*app.data_dir_override / "webview" / "localstorage" / "app.db") << "storage";
    std::ofstream(cache / "webview" / "cache.db") << "cache";
    protect_app_data(app, {cache / "webview"});
    ASSERT_TRUE(call("db_unlock_profile", {{"profileSlug", "alpha"}, {"password", "pw"}}).ok);
    const Json config = {{"edition", "ru"},
                         {"mode", "specialist"},
                         {"job_title", "психолог"},
                         {"child_invite_code", "CHILD-1"},
                         {"enabled_modules", Json::object()}};
    ASSERT_TRUE(call("terminal_save_config", {{"input", config}}).ok);
    fs::create_directories(home / "Documents");
  }
  void TearDown() override {
    forget_dialog_paths();
    set_protected_folders({});
  }
  Reply call(std::string_view name, const Json& args) {
    auto r = dispatch(Call{name, &args, app});
    return r ? *r : Reply::error(not_found(name));
  }
  fs::path data() const { return *app.data_dir_override; }

  testing::TempDir home;
  fs::path cache = home / "cache" / "school.kovrel.terminal";
  AppHandle app;
};

// Every writer of a chosen file, each at every kind of way into the data
// folders; the dialog granted each path, as if the user had picked it there.
TEST_F(AppDataTargets, EveryWriterRefusesAndNothingThereChanges) {
  fs::create_directory_symlink(data() / "profiles" / "alpha", home / "Documents" / "alpha-link");
  fs::create_symlink(data() / "terminal_config.json", home / "Documents" / "report.docx");
  struct Case {
    const char* what;
    fs::path chosen;  // the path the dialog returned
    fs::path stored;  // the file that must stay as it is (or stay absent)
  };
  const Case cases[] = {
      {"the open profile's database", data() / "profiles/alpha/cases.sqlite",
       data() / "profiles/alpha/cases.sqlite"},
      {"the profile's salt", data() / "profiles/alpha/cases.sqlite.salt",
       data() / "profiles/alpha/cases.sqlite.salt"},
      {"the terminal configuration", data() / "terminal_config.json",
       data() / "terminal_config.json"},
      {"a folder link into the profile", home / "Documents/alpha-link/cases.sqlite",
       data() / "profiles/alpha/cases.sqlite"},
      {"a file link to the configuration", home / "Documents/report.docx",
       data() / "terminal_config.json"},
      {"a new file in the profile's folder", data() / "profiles/alpha/new.vault.enc",
       data() / "profiles/alpha/new.vault.enc"},
      {"a new file through the folder link", home / "Documents/alpha-link/x.docx",
       data() / "profiles/alpha/x.docx"},
      {"the web view's data", data() / "webview/localstorage/app.db",
       data() / "webview/localstorage/app.db"},
      {"the web view's cache", cache / "webview/cache.db", cache / "webview/cache.db"},
      {"the data folder's parent spelled with ..",
       home / "Documents/../data/school.kovrel.terminal/terminal_config.json",
       data() / "terminal_config.json"},
  };
  const std::string key = vault::generate_recovery_key();
  const std::string vault64 = base64_encode("KRV1" + std::string(60, 'v'));
  const std::string docx64 = base64_encode(std::string("PK\x03\x04", 4) + "document");
  for (const Case& c : cases) {
    remember_dialog_path(c.chosen, DialogUse::save);
    const bool existed = fs::exists(c.stored);
    const std::string before = existed ? slurp(c.stored) : std::string();
    const std::string target = c.chosen.string();
    const std::pair<const char*, Json> writes[] = {
        {"save_vault_backup", {{"targetPath", target}, {"base64Data", vault64}}},
        {"save_docx", {{"targetPath", target}, {"base64Data", docx64}}},
        {"registry_backup_to_file", {{"targetPath", target}, {"recoveryKey", key}}},
    };
    for (const auto& [cmd, args] : writes) {
      Reply r = call(cmd, args);
      EXPECT_FALSE(r.ok) << cmd << " wrote " << c.what;
      EXPECT_EQ(r.text, kTargetInAppData) << cmd << " at " << c.what;
      EXPECT_EQ(fs::exists(c.stored), existed) << cmd << " at " << c.what;
      if (existed) {
        EXPECT_TRUE(slurp(c.stored) == before) << cmd << " changed " << c.what;
      }
    }
  }
  // The open profile still works, and a path beside the data folder is written.
  EXPECT_TRUE(call("db_list_case_summaries", Json::object()).ok);
  const std::string beside = (home / "Documents" / "plan.docx").string();
  remember_dialog_path(beside, DialogUse::save);
  EXPECT_EQ(call("save_docx", {{"targetPath", beside}, {"base64Data", docx64}}).text, "null");
}

// The data folder reached through a link above it (a home folder that is
// itself a link) is still the data folder.
TEST_F(AppDataTargets, TheDataFolderIsKnownByWhereItLies) {
  fs::create_directory_symlink(home.path(), home / "Documents" / "home-link");
  const fs::path chosen =
      home / "Documents/home-link/data/school.kovrel.terminal/profiles/alpha/cases.sqlite";
  remember_dialog_path(chosen, DialogUse::save);
  const std::string before = slurp(data() / "profiles/alpha/cases.sqlite");
  EXPECT_EQ(call("save_vault_backup",
                 {{"targetPath", chosen.string()}, {"base64Data", base64_encode("KRV1abcd")}})
                .text,
            kTargetInAppData);
  EXPECT_TRUE(slurp(data() / "profiles/alpha/cases.sqlite") == before);
  // A folder whose name only begins like the data folder's is not in it.
  fs::create_directories(home / "data" / "school.kovrel.terminal-backups");
  const fs::path near = home / "data" / "school.kovrel.terminal-backups" / "r.vault.enc";
  remember_dialog_path(near, DialogUse::save);
  EXPECT_EQ(call("save_vault_backup",
                 {{"targetPath", near.string()}, {"base64Data", base64_encode("KRV1abcd")}})
                .text,
            "null");
}

}  // namespace
}  // namespace kovrel
