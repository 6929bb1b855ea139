/*
 * Takes the database through unlock and lock by command and checks the reply, the handle stored in
 * `app.db` and the files on disk. Failed unlocks matter most here: a wrong password, a newer
 * schema, a bad salt or a poisoned state must leave what was there before. The last test adds the
 * inbox server, which an unlock starts and a lock leaves running. It needs the inbox port, so it
 * stops the server at its end.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include "app_dir.h"
#include "db/keyed_open.h"
#include "db/migrations.h"
#include "local_api/inbox_server.h"

namespace kovrel {
namespace {

using testing::AppDir;
using testing::read_bytes;
using testing::write_bytes;
namespace fs = std::filesystem;

// Reads sqlite_master because that makes the engine decrypt the file; a bare SELECT 1 would
// succeed even with a wrong key.
bool usable(DbState& state) {
  return state.db && state.db->conn.exec("SELECT count(*) FROM sqlite_master").has_value();
}

TEST(Unlock, ProfileRoundTripThroughCommands) {
  AppDir a;
  // Locking with nothing open is a success, and so is doing it again.
  EXPECT_EQ(a.ok("db_lock"), Json(nullptr));
  EXPECT_EQ(a.ok("db_lock"), Json(nullptr));

  // The slug has no folder yet: the first unlock creates the profile, and its password becomes the
  // one later unlocks must match.
  EXPECT_EQ(a.ok("db_unlock_profile", {{"profileSlug", "alpha"}, {"password", "pw one"}}),
            Json(nullptr));
  EXPECT_TRUE(fs::exists(a.profile("alpha") / "cases.sqlite.salt"));
  ASSERT_TRUE(a.app.db->db);
  EXPECT_EQ(a.app.db->db->path, a.profile("alpha") / "cases.sqlite");
  ASSERT_TRUE(a.app.db->db->conn.exec("CREATE TABLE IF NOT EXISTS kept (x)"));

  // A wrong password leaves the open database stored and usable.
  EXPECT_EQ(a.err("db_unlock_profile", {{"profileSlug", "alpha"}, {"password", "pw two"}}),
            "Invalid password");
  EXPECT_TRUE(usable(*a.app.db));
  EXPECT_EQ(a.app.db->db->path, a.profile("alpha") / "cases.sqlite");

  EXPECT_EQ(a.ok("db_lock"), Json(nullptr));
  EXPECT_FALSE(a.app.db->db);
}

// A profile that a later version of the program migrated further is refused
// with the text the gate shows, and nothing of it is written: its database
// and salt stay byte for byte, and no database is stored.
TEST(Unlock, ANewerProfileIsRefusedAndLeftAsItWas) {
  AppDir a;
  const Json args = {{"profileSlug", "later"}, {"password", "pw"}};
  ASSERT_EQ(a.ok("db_unlock_profile", args), Json(nullptr));
  // Records version kSchemaVersion + 1 and drops the row of kSchemaVersion, so the table names a
  // later version and lacks the one this program ends at.
  const std::string later = "INSERT INTO schema_migrations (version, applied_at) VALUES (" +
                            std::to_string(db::kSchemaVersion + 1) +
                            ", '1'); DELETE FROM schema_migrations WHERE version = " +
                            std::to_string(db::kSchemaVersion) + ";";
  ASSERT_TRUE(a.app.db->db->conn.exec(later.c_str()));
  // The lock closes the connection first, so the bytes and the time stamp taken below belong to a
  // file nobody is still writing.
  ASSERT_EQ(a.ok("db_lock"), Json(nullptr));
  const fs::path db = a.profile("later") / "cases.sqlite";
  const auto stored = read_bytes(db);
  const auto salt = read_bytes(a.profile("later") / "cases.sqlite.salt");
  // Catches a rewrite with identical bytes, which comparing the contents would miss.
  const auto stamp = fs::last_write_time(db);

  EXPECT_EQ(a.err("db_unlock_profile", args), db::kNewerSchema);
  EXPECT_FALSE(a.app.db->db);
  EXPECT_EQ(read_bytes(db), stored);
  EXPECT_EQ(read_bytes(a.profile("later") / "cases.sqlite.salt"), salt);
  EXPECT_EQ(fs::last_write_time(db), stamp);
  // A journal left beside the database would mean that a write transaction had begun.
  EXPECT_FALSE(fs::exists(db.string() + "-journal"));
  // The wrong password is still told apart first.
  EXPECT_EQ(a.err("db_unlock_profile", {{"profileSlug", "later"}, {"password", "other"}}),
            "Invalid password");
}

TEST(Unlock, OpenErrorsAreShownWithTheirTexts) {
  AppDir a;
  struct Case {
    const char* slug;
    const char* error;
  } cases[] = {
      {"", "invalid profile slug length"},
      {"abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklm",
       "invalid profile slug length"},
      {"has space", "invalid profile slug"},
      {"dot.slug", "invalid profile slug"},
  };
  // The long slug has 26 + 26 + 13 = 65 letters. Length and characters have separate error texts.
  for (const auto& c : cases) {
    EXPECT_EQ(a.err("db_unlock_profile", {{"profileSlug", c.slug}, {"password", "x"}}), c.error)
        << c.slug;
  }
  // Refused slugs must not create a folder of their own; whether the empty `profiles` folder
  // exists does not matter.
  EXPECT_TRUE(!fs::exists(a.dir / "profiles") || fs::is_empty(a.dir / "profiles"));

  write_bytes(a.profile("short-salt") / "cases.sqlite.salt", "abc");
  EXPECT_EQ(a.err("db_unlock_profile", {{"profileSlug", "short-salt"}, {"password", "x"}}),
            "malformed salt file (expected 16 bytes, got 3)");
  // A fresh salt would give a key that does not fit the existing database, so the unlock has to
  // refuse instead of making one.
  write_bytes(a.profile("lost-salt") / "cases.sqlite", std::string(1024, 'x'));
  EXPECT_EQ(a.err("db_unlock_profile", {{"profileSlug", "lost-salt"}, {"password", "x"}}),
            "salt file missing for existing database");
  EXPECT_EQ(a.err("db_unlock", Json::object()),
            "invalid args `password` for command `db_unlock`: command db_unlock missing required "
            "key password");
}

TEST(Unlock, LegacyDatabaseLivesInTheDataFolder) {
  AppDir a;
  EXPECT_EQ(a.ok("db_is_initialized"), Json(false));
  EXPECT_EQ(a.ok("db_unlock", {{"password", "legacy"}}), Json(nullptr));
  EXPECT_EQ(a.app.db->db->path, a.dir / "cases.sqlite");
  EXPECT_EQ(a.ok("db_is_initialized"), Json(true));
}

TEST(Unlock, PoisonedStateRefusesAndChangesNothing) {
  AppDir a;
  // With the flag set even db_lock fails, though it otherwise succeeds with nothing open.
  a.app.db->poisoned = true;
  EXPECT_EQ(a.err("db_unlock_profile", {{"profileSlug", "p"}, {"password", "x"}}),
            "db state mutex poisoned");
  EXPECT_FALSE(a.app.db->db);
  EXPECT_EQ(a.err("db_lock"), "db state mutex poisoned");
}

// Another program listening on the inbox port.
struct PortHolder {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  PortHolder() {
    // SO_REUSEADDR lets the bind succeed while old connections on this port are still in
    // TIME_WAIT.
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(kInboxPort);
    // Takes the port on every local IPv4 address, so the server finds it in use whichever of them
    // it binds.
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    // EXPECT and not ASSERT, because ASSERT returns from the function, which a constructor does
    // not allow.
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    EXPECT_EQ(::listen(fd, 1), 0);
  }
  ~PortHolder() { ::close(fd); }
};

TEST(Unlock, InboxServerFailureDoesNotFailTheUnlock) {
  AppDir a;
  const Json args = {{"profileSlug", "p"}, {"password", "x"}};
  {
    // The port is held only inside this block; it must be free again before the next unlock tries
    // to start the server.
    PortHolder taken;
    EXPECT_EQ(a.ok("db_unlock_profile", args), Json(nullptr));
    EXPECT_TRUE(usable(*a.app.db));
    EXPECT_EQ(a.ok("inbox_server_status")["running"], false);
  }
  // The next unlock starts the server; a lock leaves it running.
  EXPECT_EQ(a.ok("db_unlock_profile", args), Json(nullptr));
  EXPECT_EQ(a.ok("inbox_server_status")["running"], true);
  // Kept for the comparison after the next unlock: the same server means that it was reused, not
  // restarted.
  auto server = a.app.inbox->server;
  EXPECT_EQ(a.ok("db_lock"), Json(nullptr));
  EXPECT_EQ(a.ok("inbox_server_status")["running"], true);
  EXPECT_EQ(a.ok("db_unlock_profile", args), Json(nullptr));
  EXPECT_EQ(a.app.inbox->server, server);

  a.app.inbox->poisoned = true;  // ensure_inbox_server cannot take its lock
  EXPECT_EQ(a.ok("db_unlock_profile", args), Json(nullptr));
  EXPECT_TRUE(usable(*a.app.db));
  a.app.inbox->poisoned = false;
  // A lock does not stop the server, so this frees the port for later tests. The flag is cleared
  // first, since this call works on the same state.
  stop_inbox_server(*a.app.inbox);
}

}  // namespace
}  // namespace kovrel
