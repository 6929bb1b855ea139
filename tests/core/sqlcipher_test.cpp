/*
 * Writes a table through a keyed connection, then reads the raw file to see that neither SQLite's
 * plain header nor the stored text appears in it.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>

#include "core/sqlite.h"
#include "support/temp_dir.h"

namespace kovrel {
namespace {

TEST(SqlCipher, BuildIsCipherAndEncryptsAtRest) {
  testing::TempDir dir;
  auto path = (dir / "x.sqlite").string();
  {
    auto conn = Connection::open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE).value();
    // The key has to be set before the first statement that touches the database file.
    ASSERT_TRUE(conn.exec(
        "PRAGMA key = \"x'000102030405060708090a0b0c0d0e0f000102030405060708090a0b0c0d0e0f'\""));
    auto v = conn.prepare("PRAGMA cipher_version").value();
    ASSERT_TRUE(v.step().value());
    EXPECT_EQ(v.text(0).rfind("4.5.", 0), 0u) << v.text(0);
    ASSERT_TRUE(conn.exec("CREATE TABLE t (x TEXT); INSERT INTO t VALUES ('recognisable-text')"));
  }
  // Read only after the block above has closed the connection.
  std::ifstream f(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(f)), {});
  ASSERT_GT(bytes.size(), 16u);
  EXPECT_NE(bytes.substr(0, 16), std::string("SQLite format 3\0", 16));
  EXPECT_EQ(bytes.find("recognisable-text"), std::string::npos);
}

}  // namespace
}  // namespace kovrel
