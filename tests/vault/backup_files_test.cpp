/*
 * Drives the backup and DOCX commands through dispatch against a temporary folder, compares exact
 * reply texts, and then looks at the disk to see what was written. A test first grants a path as a
 * file dialog would, then calls a command on it; without the grant the path is refused. Grants and
 * the injected write failure live outside the fixture object, so teardown resets both, or one
 * test's setup would leak into the next.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "core/atomic_write.h"
#include "core/base64.h"
#include "core/dialog_paths.h"
#include "lib/dispatch.h"
#include "support/temp_dir.h"

namespace kovrel {
namespace {

class BackupFiles : public ::testing::Test {
 protected:
  void TearDown() override {
    forget_dialog_paths();
    set_write_failure_after_for_tests(-1);
  }
  // An empty dispatch result becomes an error reply, so a misspelt command name fails the text
  // comparison instead of dereferencing nothing.
  Reply call(std::string_view name, const Json& args) {
    auto r = dispatch(Call{name, &args, app});
    return r ? *r : Reply::error(not_found(name));
  }
  // Grants the path for both uses, so one test can write a file and read it back. The file need
  // not exist yet.
  std::string grant(const std::string& file) {
    auto p = (dir / file).string();
    remember_dialog_path(p, DialogUse::save);
    remember_dialog_path(p, DialogUse::open);
    return p;
  }
  static std::string slurp(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
  }
  testing::TempDir dir;
  AppHandle app;
};

// Eight bytes, the four of the signature and four more. One byte less ("KRV1abc") is refused
// below, so this sits right at the accepted minimum.
const std::string kVault8 = base64_encode("KRV1abcd");
const std::string kDocx = base64_encode(std::string("PK\x03\x04", 4) + "rest");

TEST_F(BackupFiles, ChecksComeInOrderAndNothingIsTouched) {
  std::string target = grant("out.bin");
  struct Case {
    const char* cmd;
    Json args;
    std::string error;
  };
  // The first case is wrong twice, with a blank path and bad base64, and the path error must win.
  // In "a b" the space is byte 32 at offset 1, as the error text says. "KRV1abc" fails by length
  // and "XRV1abcd" by signature, with one shared message.
  const Case cases[] = {
      {"save_vault_backup", {{"targetPath", "   "}, {"base64Data", "!!"}}, "target_path is empty"},
      {"save_vault_backup",
       {{"targetPath", (dir / "other.bin").string()}, {"base64Data", kVault8}},
       "path was not chosen in a file dialog"},
      {"save_vault_backup",
       {{"targetPath", target}, {"base64Data", "a b"}},
       "invalid base64 payload: Invalid symbol 32, offset 1."},
      {"save_vault_backup",
       {{"targetPath", target}, {"base64Data", base64_encode("KRV1abc")}},
       "payload is not a valid registry vault backup"},
      {"save_vault_backup",
       {{"targetPath", target}, {"base64Data", base64_encode("XRV1abcd")}},
       "payload is not a valid registry vault backup"},
      {"save_docx", {{"targetPath", target}, {"base64Data", ""}}, "payload is empty"},
      {"save_docx",
       {{"targetPath", target}, {"base64Data", base64_encode("%PDF-1.7")}},
       "payload is not a valid DOCX (ZIP signature missing)"},
      {"read_vault_backup_file", {{"sourcePath", " "}}, "source_path is empty"},
      {"read_vault_backup_file",
       {{"sourcePath", (dir / "x").string()}},
       "path was not chosen in a file dialog"},
  };
  for (const auto& c : cases) {
    Reply r = call(c.cmd, c.args);
    EXPECT_FALSE(r.ok) << c.cmd << " " << c.args;
    EXPECT_EQ(r.text, c.error) << c.cmd << " " << c.args;
  }
  // This path was granted, so its absence shows that the payload checks finish before anything is
  // created on disk.
  EXPECT_FALSE(std::filesystem::exists(target));
  EXPECT_FALSE(std::filesystem::exists(dir / "other.bin"));
  // Argument errors come before any check.
  EXPECT_EQ(call("save_docx", {{"targetPath", target}}).text,
            "invalid args `base64Data` for command `save_docx`: command save_docx missing required "
            "key base64Data");
}

TEST_F(BackupFiles, WritesReplaceAndReadBack) {
  std::string target = grant("backup.vault.enc");
  ASSERT_TRUE(call("save_vault_backup", {{"targetPath", target}, {"base64Data", kVault8}}).ok);
  // 104 bytes, written between two 8-byte backups. Writing the short one over it in place would
  // leave 96 old bytes at the end.
  std::string longer = base64_encode("KRV1" + std::string(100, 'z'));
  ASSERT_TRUE(call("save_vault_backup", {{"targetPath", target}, {"base64Data", longer}}).ok);
  ASSERT_TRUE(call("save_vault_backup", {{"targetPath", target}, {"base64Data", kVault8}}).ok);
  EXPECT_EQ(slurp(target), "KRV1abcd");  // replaced entirely, not overwritten in place
  Reply read = call("read_vault_backup_file", {{"sourcePath", target}});
  ASSERT_TRUE(read.ok);
  // The reply text is JSON, hence the quotes around the base64.
  EXPECT_EQ(read.text, "\"" + kVault8 + "\"");

  std::string docx = grant("report.docx");
  ASSERT_TRUE(call("save_docx", {{"targetPath", docx}, {"base64Data", kDocx}}).ok);
  EXPECT_EQ(slurp(docx).substr(0, 4), std::string("PK\x03\x04", 4));

  // An empty file reads back as an empty string: this command does not ask for the vault
  // signature.
  std::string empty = grant("empty");
  std::ofstream(empty).close();
  EXPECT_EQ(call("read_vault_backup_file", {{"sourcePath", empty}}).text, "\"\"");
  std::string missing = grant("missing");
  EXPECT_EQ(call("read_vault_backup_file", {{"sourcePath", missing}}).text,
            "cannot read " + missing + ": No such file or directory (os error 2)");
  // The parent folders do not exist and are not created by the save. The error names the path the
  // caller gave.
  std::string nodir = grant("no/such/dir.docx");
  EXPECT_EQ(call("save_docx", {{"targetPath", nodir}, {"base64Data", kDocx}}).text,
            "cannot write " + nodir + ": No such file or directory (os error 2)");
}

// Granted F/A/backup: the same file name reached through a link and ".."
// names another folder's file and is refused; so is the granted text once
// its folder has been replaced by a link.
TEST_F(BackupFiles, PathsAreJudgedAsTheFilesTheyName) {
  namespace fs = std::filesystem;
  fs::create_directories(dir / "A");
  fs::create_directories(dir / "B/sub");
  // The system follows the link before applying "..", so A/link/../backup.krv is B/backup.krv,
  // although removing the dots from the text alone would give the granted A/backup.krv.
  fs::create_directory_symlink(dir / "B/sub", dir / "A/link");
  std::string granted = grant("A/backup.krv");
  const std::string bypass = (dir / "A/link/../backup.krv").string();
  // Both commands get a DOCX payload. The vault command would refuse it too, so its path error
  // shows that the path is judged first.
  for (const char* cmd : {"save_vault_backup", "save_docx"}) {
    EXPECT_EQ(call(cmd, {{"targetPath", bypass}, {"base64Data", kDocx}}).text, kPathNotFromDialog)
        << cmd;
  }
  EXPECT_EQ(call("read_vault_backup_file", {{"sourcePath", bypass}}).text, kPathNotFromDialog);
  EXPECT_FALSE(fs::exists(dir / "B/backup.krv"));

  // A spelling of the granted file that resolves to it is the granted file.
  std::string spelled = (dir / "A/./backup.krv").string();
  ASSERT_TRUE(call("save_vault_backup", {{"targetPath", spelled}, {"base64Data", kVault8}}).ok);
  EXPECT_EQ(slurp(granted), "KRV1abcd");

  // The granted folder swapped for a link to another folder after the dialog.
  fs::rename(dir / "A", dir / "A-old");
  // The granted text is unchanged but now leads to B/backup.krv. That gets its own error, distinct
  // from a path that was never granted.
  fs::create_directory_symlink(dir / "B", dir / "A");
  EXPECT_EQ(call("save_vault_backup", {{"targetPath", granted}, {"base64Data", kVault8}}).text,
            kPathChanged);
  // B/backup.krv does not exist, yet the reply is not a missing file error: the path is judged
  // before it is opened.
  EXPECT_EQ(call("read_vault_backup_file", {{"sourcePath", granted}}).text, kPathChanged);
  EXPECT_FALSE(fs::exists(dir / "B/backup.krv"));
}

TEST_F(BackupFiles, FailedWriteKeepsThePreviousFile) {
  std::string target = grant("last-good.vault.enc");
  ASSERT_TRUE(call("save_vault_backup", {{"targetPath", target}, {"base64Data", kVault8}}).ok);
  // The payload is 68 bytes, so the failure strikes after the write has begun, when the new
  // content is incomplete.
  set_write_failure_after_for_tests(5);
  Reply r =
      call("save_vault_backup",
           {{"targetPath", target}, {"base64Data", base64_encode("KRV1" + std::string(64, 'n'))}});
  EXPECT_EQ(r.text, "cannot write " + target + ": No space left on device (os error 28)");
  EXPECT_EQ(slurp(target), "KRV1abcd");
  size_t files = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 1u);  // no temporary file left behind
}

}  // namespace
}  // namespace kovrel
