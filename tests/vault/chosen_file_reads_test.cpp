// A file chosen in the open dialog is read as no more than a registry backup
// can be: a regular file, checked for its size before it is read and, where
// the command judges it, for the vault's first bytes; never read past the
// largest vault the registry can make. And no registry is sealed beyond it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>

#include "core/base64.h"
#include "core/dialog_paths.h"
#include "lib/vault/backup_files.h"
#include "lib/vault/vault_file.h"
#include "support/test_db.h"

namespace kovrel {
namespace {

namespace fs = std::filesystem;
using testing::TestDb;

// A file of `size` bytes that begins with `head` and holds nothing else: a
// sparse file, taking no room on disk.
void sparse_file(const fs::path& p, std::string_view head, off_t size) {
  std::ofstream(p, std::ios::binary) << head;
  ASSERT_EQ(::truncate(p.c_str(), size), 0);
}

long peak_rss_kib() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

class ChosenFileReads : public ::testing::Test {
 protected:
  void TearDown() override { forget_dialog_paths(); }
  std::string chosen(const fs::path& p) {
    remember_dialog_path(p, DialogUse::open);
    return p.string();
  }
  // The command's reply; a read that blocks (a pipe waiting for a writer) is
  // a failure, and is then released by opening the pipe's other end.
  Reply call_unblocked(std::string_view cmd, const Json& args, const fs::path& fifo) {
    auto pending = std::async(std::launch::async, [&] { return t.call(cmd, args); });
    if (pending.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      ADD_FAILURE() << cmd << " waited on the pipe";
      int w = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      Reply r = pending.get();
      if (w >= 0) ::close(w);
      return r;
    }
    return pending.get();
  }
  TestDb t;
  std::string key = vault::generate_recovery_key();
};

TEST_F(ChosenFileReads, OnlyRegularFilesWithinTheBoundAreRead) {
  const fs::path fifo = t.dir / "backup.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directory(t.dir / "folder.vault.enc");
  fs::create_symlink("/dev/zero", t.dir / "zero.vault.enc");
  const off_t over = static_cast<off_t>(vault::kMaxFileSize) + 1;
  sparse_file(t.dir / "over.vault.enc", vault::kMagic, over);
  sparse_file(t.dir / "huge.vault.enc", vault::kMagic, off_t{8} << 30);
  sparse_file(t.dir / "huge.bin", "%PDF", off_t{8} << 30);
  std::ofstream(t.dir / "small.pdf") << "%PDF-1.7 not a vault at all, but long enough to be one";

  const std::string not_regular = std::string(": ") + kNotARegularFile;
  const std::string too_large = std::string(": ") + kLargerThanAVault;
  struct Case {
    fs::path path;
    std::string read;   // read_vault_backup_file: what follows the path, or "" when read
    std::string judge;  // the verify and restore commands: likewise, or their whole error
  };
  const Case cases[] = {
      {"/dev/zero", not_regular, not_regular},
      {t.dir / "zero.vault.enc", not_regular, not_regular},
      {fifo, not_regular, not_regular},
      {t.dir / "folder.vault.enc", not_regular, not_regular},
      {t.dir / "over.vault.enc", too_large, too_large},
      {t.dir / "huge.vault.enc", too_large, too_large},
      // The vault's first bytes are asked before its size.
      {t.dir / "huge.bin", too_large, vault::kInvalidFile},
      {t.dir / "small.pdf", "", vault::kInvalidFile},
  };
  const long rss_before = peak_rss_kib();
  for (const Case& c : cases) {
    const std::string path = chosen(c.path);
    Reply read = call_unblocked("read_vault_backup_file", {{"sourcePath", path}}, fifo);
    if (c.read.empty()) {
      EXPECT_TRUE(read.ok) << path << ": " << read.text;
    } else {
      EXPECT_EQ(read.text, "cannot read " + path + c.read);
    }
    for (const char* cmd : {"registry_verify_backup_file", "registry_restore_backup_file"}) {
      Reply r = call_unblocked(cmd, {{"sourcePath", path}, {"recoveryKey", key}}, fifo);
      EXPECT_FALSE(r.ok) << cmd << " " << path;
      EXPECT_EQ(r.text, c.judge.starts_with(": ") ? "cannot read " + path + c.judge : c.judge)
          << cmd;
    }
  }
  // None of them was read into memory.
  EXPECT_LT(peak_rss_kib() - rss_before, 32 * 1024);
  EXPECT_EQ(t.count("SELECT count(*) FROM cases"), 0);
}

// The bound is the largest vault: a file of exactly that size is read and
// judged by its key; one byte more is not.
TEST_F(ChosenFileReads, AVaultOfTheLargestSizeIsStillRead) {
  const fs::path largest = t.dir / "largest.vault.enc";
  sparse_file(largest, std::string(vault::kMagic) + '\x01' + '\x00',
              static_cast<off_t>(vault::kMaxFileSize));
  const std::string path = chosen(largest);
  EXPECT_EQ(t.err("registry_verify_backup_file", {{"sourcePath", path}, {"recoveryKey", key}}),
            vault::kDecryptionFailed);
}

TEST(VaultSealing, RefusesARegistryLargerThanTheLargestVault) {
  const std::string key = vault::generate_recovery_key();
  std::string payload(vault::kMaxPayloadSize, ' ');
  auto largest = vault::seal(payload, key);
  ASSERT_TRUE(largest) << largest.error();
  EXPECT_EQ(largest->size(), vault::kMaxFileSize);
  payload.push_back(' ');
  auto over = vault::seal(payload, key);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error(), vault::kRegistryTooLarge);
}

}  // namespace
}  // namespace kovrel
