/*
 * Drives the opening of an encrypted database from a password and a salt file kept beside it. The
 * tests follow a database from creation through reopening to refusal. They also cover the ways the
 * pair of files can be wrong: a plain database, a salt of the wrong length, a lost salt, and a
 * path the engine cannot open. Where a test passes its own scratch buffer, it checks that the
 * buffer is zero after success and failure alike.
 */
#include "db/keyed_open.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "app_dir.h"
#include "core/ids.h"
#include "lib/cases/schema_functions.h"

namespace kovrel {
namespace {

using db::DbOpenError;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;
namespace fs = std::filesystem;

constexpr std::string_view kMarker = "kovrel-plaintext-marker-42";

// Copies without a bounds check, so the text must fit into the salt; a shorter one leaves zero
// bytes at the end.
db::Salt salt_of(std::string_view text) {
  db::Salt s{};
  std::copy(text.begin(), text.end(), s.begin());
  return s;
}

// Reads the marker table through a connection keyed with `key_hex` in raw form.
std::string read_marker_with_raw_key(const fs::path& path, const std::string& key_hex) {
  auto conn = Connection::open(path.string(), SQLITE_OPEN_READWRITE).value();
  std::string pragma = "PRAGMA key = \"x'" + key_hex + "'\";";
  EXPECT_TRUE(conn.exec(pragma.c_str()));
  auto st = conn.prepare("SELECT v FROM marker").value();
  auto row = st.step();
  // A failed step and an empty table both end in the placeholder, which can never equal the
  // marker.
  return row && *row ? st.text(0) : std::string("<unreadable>");
}

TEST(KeyDerivation, MatchesArgon2idReference) {
  // printf %s secret | argon2 0123456789abcdef -id -t 3 -m 16 -p 4 -l 32 -r
  std::array<unsigned char, db::kKeyBytes> key{};
  ASSERT_TRUE(db::derive_database_key("secret", salt_of("0123456789abcdef"), key));
  EXPECT_EQ(hex_lower(key), "b3b1c3be1b75b3e25a01d275aa82c7ff67382822fb5790cc1360b277e7755cf2");
}

TEST(KeyedOpen, FreshOpenReopenWrongPasswordAndWiping) {
  TempDir dir;
  // Nothing here creates the folder "p", so the open has to make it before it can write the salt
  // or the database.
  const auto path = dir / "p" / "cases.sqlite";
  db::KeyScratch scratch;

  auto fresh = db::open_database(path, "secret", schema_functions(), scratch);
  ASSERT_TRUE(fresh) << db::display(fresh.error());
  EXPECT_TRUE(scratch.all_zero());
  EXPECT_EQ(fresh->path, path);
  const std::string salt = read_bytes(db::salt_path_for(path));
  ASSERT_EQ(salt.size(), 16u);
  EXPECT_EQ(db::salt_path_for(path).filename(), "cases.sqlite.salt");
  ASSERT_TRUE(fresh->conn.exec("CREATE TABLE marker (v TEXT)"));
  auto ins = fresh->conn.prepare("INSERT INTO marker VALUES (?1)").value();
  ASSERT_TRUE(ins.bind(1, kMarker).exec());
  // A live statement keeps its SQLite connection from closing fully, so it goes first; the raw
  // bytes are read and the file reopened only after both are gone.
  ins = {};
  fresh->conn = {};

  // Encrypted at rest: no header, no plaintext.
  const std::string bytes = read_bytes(path);
  // Guards the two checks below, which an empty file would pass without proving anything.
  ASSERT_GT(bytes.size(), 512u);
  // The explicit length 16 keeps the header's closing NUL in the comparison.
  EXPECT_NE(bytes.substr(0, 16), std::string("SQLite format 3\0", 16));
  EXPECT_EQ(bytes.find(kMarker), std::string::npos);

  auto again = db::open_database(path, "secret", schema_functions(), scratch);
  ASSERT_TRUE(again) << db::display(again.error());
  EXPECT_TRUE(scratch.all_zero());
  auto cache = again->conn.prepare("PRAGMA cache_size").value();
  ASSERT_TRUE(cache.step().value_or(false));
  // SQLite reads a negative cache_size as KiB and a positive one as a number of pages, hence the
  // minus sign.
  EXPECT_EQ(cache.int64(0), -db::kPageCacheKiB) << "the page cache is sized in KiB";
  cache = {};
  EXPECT_EQ(read_bytes(db::salt_path_for(path)), salt) << "the salt is written once";
  again->conn = {};

  // A leading space, a changed case and an empty text all fail, so the password is neither trimmed
  // nor folded before derivation.
  for (std::string_view wrong : {" secret", "Secret", ""}) {
    auto r = db::open_database(path, wrong, schema_functions(), scratch);
    ASSERT_FALSE(r) << "password '" << wrong << "' opened the database";
    EXPECT_EQ(r.error().kind, DbOpenError::Kind::invalid_master_password);
    EXPECT_EQ(db::display(r.error()), "invalid master password");
    EXPECT_TRUE(scratch.all_zero());
  }

  // The file is a default SQLCipher 4 file keyed with the raw Argon2id key.
  std::array<unsigned char, db::kKeyBytes> key{};
  ASSERT_TRUE(db::derive_database_key("secret", salt_of(salt), key));
  EXPECT_EQ(read_marker_with_raw_key(path, hex_lower(key)), kMarker);
}

TEST(KeyedOpen, PlainSqliteFileIsRefusedAsWrongPassword) {
  TempDir dir;
  const auto path = dir / "plain.sqlite";
  {
    // The inner scope closes this connection before the keyed open touches the same file.
    auto plain = Connection::open(path.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    ASSERT_TRUE(plain->exec("CREATE TABLE t (x); INSERT INTO t VALUES (1)"));
  }
  // Without a salt beside it, an existing file with content is reported as `salt_missing`, and the
  // password outcome would never be reached.
  write_bytes(db::salt_path_for(path), "0123456789abcdef");
  db::KeyScratch scratch;
  auto r = db::open_database(path, "secret", schema_functions(), scratch);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, DbOpenError::Kind::invalid_master_password);
  EXPECT_TRUE(scratch.all_zero());
}

TEST(KeyedOpen, MalformedSaltIsReportedAndLeftAlone) {
  // An empty salt file counts as malformed, not as missing; 15 and 17 are the nearest lengths on
  // either side of the valid 16.
  for (size_t n : {0u, 15u, 17u}) {
    TempDir dir;
    const auto path = dir / "cases.sqlite";
    const std::string salt(n, '\x5a');
    write_bytes(db::salt_path_for(path), salt);
    auto r = db::open_database(path, "secret", schema_functions());
    ASSERT_FALSE(r);
    EXPECT_EQ(db::display(r.error()),
              "malformed salt file (expected 16 bytes, got " + std::to_string(n) + ")");
    EXPECT_EQ(read_bytes(db::salt_path_for(path)), salt);
    EXPECT_FALSE(fs::exists(path)) << "nothing but the salt is touched";
  }
}

TEST(KeyedOpen, LostSaltIsNotAWrongPassword) {
  TempDir dir;
  const auto path = dir / "cases.sqlite";
  // Content without its salt must stop the open. A fresh salt would derive a different key, and
  // the message would then wrongly blame the password.
  write_bytes(path, std::string(4096, '\x17'));  // an existing database's bytes
  auto r = db::open_database(path, "secret", schema_functions());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, DbOpenError::Kind::salt_missing);
  EXPECT_EQ(db::display(r.error()), "salt file missing for existing database");
  EXPECT_FALSE(fs::exists(db::salt_path_for(path))) << "no new salt may be written";

  // An empty database file without a salt is a first open.
  const auto empty = dir / "empty.sqlite";
  // With no content there is nothing an old salt could unlock, so a new one is written.
  write_bytes(empty, "");
  auto first = db::open_database(empty, "secret", schema_functions());
  ASSERT_TRUE(first) << db::display(first.error());
  EXPECT_EQ(read_bytes(db::salt_path_for(empty)).size(), 16u);
}

TEST(KeyedOpen, EngineFailureAfterDerivationWipesTheKey) {
  TempDir dir;
  const auto path = dir / "a-folder";
  // A folder at the database path lets the salt be read and the key derived, then makes SQLite
  // fail to open it. That reaches the error path where a key already exists and must be wiped.
  fs::create_directory(path);
  write_bytes(db::salt_path_for(path), "0123456789abcdef");
  db::KeyScratch scratch;
  auto r = db::open_database(path, "secret", schema_functions(), scratch);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, DbOpenError::Kind::sqlite);
  EXPECT_TRUE(db::display(r.error()).starts_with("sqlite error: ")) << db::display(r.error());
  EXPECT_TRUE(scratch.all_zero());
}

}  // namespace
}  // namespace kovrel
