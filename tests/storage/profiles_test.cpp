/*
 * Runs the profile commands against a temporary application folder and checks both the reply and
 * what is left on disk. Most tests seed folders by hand with make_profile and write_bytes, call a
 * command, then read the profiles back through names(). A listing can change the disk, because it
 * moves an older database into `default`, so the order of calls inside a test matters. The fixed
 * clock and the write failure are set outside the AppDir, so the tests that use them switch them
 * off again.
 */
#include "db/profiles.h"

#include <gtest/gtest.h>

#include "app_dir.h"
#include "core/atomic_write.h"
#include "core/ids.h"

namespace kovrel {
namespace {

using testing::AppDir;
using testing::read_bytes;
using testing::write_bytes;
namespace fs = std::filesystem;

// slug → display_name, in listing order.
std::vector<std::pair<std::string, std::string>> names(const Json& list) {
  // Keeps the order of the reply, so comparing the result with a vector checks the sorting as well
  // as the content.
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& e : list) out.emplace_back(e["slug"], e["display_name"]);
  return out;
}

// With std::nullopt the folder has no profile.json, while an empty string creates the file with
// zero bytes; the listing has to cope with both.
void make_profile(const AppDir& a, const std::string& slug, std::optional<std::string> meta) {
  fs::create_directories(a.profile(slug));
  if (meta) write_bytes(a.profile(slug) / "profile.json", *meta);
}

TEST(ProfileList, ListsOnlyValidFoldersSortedByNameBytes) {
  AppDir a;
  EXPECT_EQ(a.ok("db_list_profiles"), Json::array());
  EXPECT_TRUE(fs::is_directory(a.dir / "profiles"));

  // These must stay out of the list: a plain file, then folders whose names hold a space,
  // non-ASCII letters or 65 characters. The folders carry good metadata, so only the name can be
  // the reason they are missing.
  write_bytes(a.dir / "profiles" / "plain-file", "x");
  make_profile(a, "with space", R"({"display_name":"Space"})");
  make_profile(a, "профиль", R"({"display_name":"Cyrillic folder"})");
  make_profile(a, std::string(65, 'a'), R"({"display_name":"Too long"})");
  // Slugs and display names sort differently on purpose: slug `upper` shows as Alpha and comes
  // before `beta`, so a listing sorted by slug would fail.
  make_profile(a, "beta", R"({"display_name": "beta"})");
  make_profile(a, "upper", "{\n  \"display_name\": \"Alpha\"\n}");
  make_profile(a, "lower", R"({"other": 1, "display_name": "alpha"})");
  make_profile(a, "cyr", R"({"display_name": "Яна"})");
  // An empty display name counts as a name: it is kept as "" and sorts first, while a folder
  // without a usable name falls back to its slug.
  make_profile(a, "blank", R"({"display_name": ""})");
  make_profile(a, "no-meta", std::nullopt);
  make_profile(a, "empty-file", "");
  make_profile(a, "empty-object", "{}");
  // A repeated key spoils the metadata as a whole: neither A nor B is taken and the slug is shown.
  make_profile(a, "twice", R"({"display_name": "A", "display_name": "B"})");

  // Bytes: capitals before small letters, Latin before Cyrillic.
  const std::vector<std::pair<std::string, std::string>> want = {
      {"blank", ""},          {"upper", "Alpha"},           {"lower", "alpha"},
      {"beta", "beta"},       {"empty-file", "empty-file"}, {"empty-object", "empty-object"},
      {"no-meta", "no-meta"}, {"twice", "twice"},           {"cyr", "Яна"},
  };

  auto list = a.ok("db_list_profiles");
  EXPECT_EQ(names(list), want);
  // The parsed reply dumps its keys in alphabetical order, so this compares the values only; the
  // order really sent is checked on the raw text next.
  EXPECT_EQ(list[0].dump(), R"({"display_name":"","is_initialized":false,"slug":"blank"})");
  // 60 characters cover the whole first object and the `,{` that opens the second.
  EXPECT_EQ(a.call("db_list_profiles").text.substr(0, 60),
            R"([{"slug":"blank","display_name":"","is_initialized":false},{)");
}

TEST(ProfileList, MovesTheOlderDatabaseIntoDefaultWithoutOverwriting) {
  AppDir a;
  // A salt alone, with no cases.sqlite beside it, is enough to cause the move and to make
  // `default` count as initialized.
  write_bytes(a.dir / "cases.sqlite.salt", "0123456789abcdef");
  auto list = a.ok("db_list_profiles");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["slug"], "default");
  EXPECT_EQ(list[0]["display_name"], "Основной профиль");
  EXPECT_EQ(list[0]["is_initialized"], true);
  EXPECT_EQ(read_bytes(a.profile("default") / "cases.sqlite.salt"), "0123456789abcdef");
  // This command looks in the data folder itself, not in `default`, so it answers false once the
  // salt has moved.
  EXPECT_EQ(a.ok("db_is_initialized"), Json(false));

  // Both places hold files: nothing moves, the default profile's files stay.
  write_bytes(a.dir / "cases.sqlite", "legacy-db");
  write_bytes(a.dir / "cases.sqlite.salt", "legacy-salt-....");
  write_bytes(a.profile("default") / "cases.sqlite", "default-db");
  write_bytes(a.profile("default") / "profile.json", R"({"display_name": "Mine"})");
  // Two rounds, since a first listing that moved or renamed a file would change what the second
  // one finds.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(names(a.ok("db_list_profiles")),
              (std::vector<std::pair<std::string, std::string>>{{"default", "Mine"}}));
  }
  EXPECT_EQ(read_bytes(a.dir / "cases.sqlite"), "legacy-db");
  EXPECT_EQ(read_bytes(a.dir / "cases.sqlite.salt"), "legacy-salt-....");
  EXPECT_EQ(read_bytes(a.profile("default") / "cases.sqlite"), "default-db");
  EXPECT_EQ(read_bytes(a.profile("default") / "cases.sqlite.salt"), "0123456789abcdef");
}

TEST(Profiles, CreateChecksTheNameAndWritesProfileJson) {
  AppDir a;
  struct Case {
    std::string name;
    const char* error;  // nullptr: created
  } cases[] = {
      {"  Я  ", nullptr},
      {"   ", "profile display name is too short"},
      {"a", "profile display name is too short"},
      {std::string(81, 'n'), "profile display name is too long"},
      {std::string(80, 'n'), nullptr},
      {"\u3000Ann\tMarie\u00a0", nullptr},
  };
  // The lower limit counts UTF-8 bytes after trimming, not letters: "  Я  " leaves Я, 2 bytes, and
  // is accepted, while "a" is 1 byte and too short. At the upper end 80 ASCII letters pass and 81
  // do not.
  for (const auto& c : cases) {
    Reply r = a.call("db_create_profile", {{"displayName", c.name}});
    if (c.error) {
      EXPECT_EQ(r.text, c.error) << c.name;
      continue;
    }
    // Has to stop the test on failure, because an error text is not JSON and the parse below would
    // throw.
    ASSERT_TRUE(r.ok) << r.text;
    Json e = Json::parse(r.text);
    const std::string slug = e["slug"];
    EXPECT_TRUE(slug.starts_with("profile-")) << slug;
    // Index 8 is the first character after `profile-`; from there on only digits may stand.
    EXPECT_EQ(slug.find_first_not_of("0123456789", 8), std::string::npos) << slug;
    EXPECT_EQ(e["is_initialized"], false);
    // The layout is fixed to the byte: two spaces of indent and no newline at the end. dump() adds
    // the quotes and escapes, so a tab inside the name is expected as \t.
    EXPECT_EQ(
        read_bytes(a.profile(slug) / "profile.json"),
        "{\n  \"display_name\": " + Json(e["display_name"].get<std::string>()).dump() + "\n}");
  }
  auto listed = names(a.ok("db_list_profiles"));
  // Three of the six names are accepted. Byte order puts "Ann" (0x41) before the run of n (0x6E),
  // and Я, whose first byte is 0xD0, last.
  ASSERT_EQ(listed.size(), 3u);
  // The wide space and the no-break space around this name are trimmed like plain ones, while the
  // tab inside it stays.
  EXPECT_EQ(listed[0].second, "Ann\tMarie");
  EXPECT_EQ(listed[2].second, "Я");
  EXPECT_EQ(read_bytes(a.profile(listed[0].first) / "profile.json"),
            "{\n  \"display_name\": \"Ann\\tMarie\"\n}");
}

// A creation that fails (the disk fills up) leaves no folder; one killed
// before profile.json was written left a folder that is not listed, while a
// folder of another name or with anything else in it still is.
TEST(Profiles, FailedOrKilledCreationsLeaveNoProfile) {
  AppDir a;
  set_write_failure_after_for_tests(3);
  EXPECT_EQ(a.err("db_create_profile", {{"displayName", "Полный диск"}}),
            "cannot write profile meta: No space left on device (os error 28)");
  // The failure setting outlives the call above, so it is switched off before more files are
  // written.
  set_write_failure_after_for_tests(-1);
  // is_empty also catches a hidden temporary file or a half-made folder that the failed creation
  // might leave.
  EXPECT_TRUE(fs::is_empty(a.dir / "profiles"));

  // Four folders without profile.json. The one ending in 000 is empty and the one ending in 001
  // holds only the temporary file of an unfinished write, so both are hidden. The one ending in
  // 002 has a cases.sqlite, even if an empty one, and `profile-x` has no number, so both are
  // listed under their slugs. Hiding either of these could hide a real profile.
  make_profile(a, "profile-1700000000000000000", std::nullopt);
  make_profile(a, "profile-1700000000000000001", std::nullopt);
  write_bytes(a.profile("profile-1700000000000000001") / ".profile.json.0123456789ab.tmp", "{");
  make_profile(a, "profile-1700000000000000002", std::nullopt);
  write_bytes(a.profile("profile-1700000000000000002") / "cases.sqlite", "");
  make_profile(a, "profile-x", std::nullopt);
  EXPECT_EQ(names(a.ok("db_list_profiles")),
            (std::vector<std::pair<std::string, std::string>>{
                {"profile-1700000000000000002", "profile-1700000000000000002"},
                {"profile-x", "profile-x"}}));
}

TEST(Profiles, CreateNeverTakesOverAnExistingFolder) {
  AppDir a;
  // The slug's number is the time in nanoseconds: 1'700'000'000 s gives 1700000000000000000. That
  // folder is taken, so the creation moves on to the next number, ending in 001.
  set_fixed_now(1'700'000'000);
  make_profile(a, "profile-1700000000000000000", R"({"display_name": "Someone else"})");
  auto e = a.ok("db_create_profile", {{"displayName", "Mine"}});
  // Released before the checks, so a later test does not run with a frozen clock.
  set_fixed_now(std::nullopt);
  EXPECT_EQ(e["slug"], "profile-1700000000000000001");
  EXPECT_EQ(read_bytes(a.profile("profile-1700000000000000000") / "profile.json"),
            R"({"display_name": "Someone else"})");
}

TEST(Profiles, DeleteAndInitializedChecks) {
  AppDir a;
  // Deleting a profile that does not exist succeeds, so a delete can be repeated.
  EXPECT_EQ(a.ok("db_delete_profile", {{"profileSlug", "missing"}}), Json(nullptr));
  EXPECT_EQ(a.err("db_delete_profile", {{"profileSlug", "a.b"}}), "invalid profile slug");
  EXPECT_EQ(a.err("db_delete_profile", {{"profileSlug", "../x"}}), "invalid profile slug");
  EXPECT_EQ(a.err("db_delete_profile", {{"profileSlug", ""}}), "invalid profile slug length");

  EXPECT_EQ(a.ok("db_profile_is_initialized", {{"profileSlug", "abc"}}), Json(false));
  // The question itself creates the folder, which is why the listing then shows `abc` although no
  // db_create_profile was called.
  EXPECT_TRUE(fs::is_directory(a.profile("abc")));
  EXPECT_EQ(names(a.ok("db_list_profiles")),
            (std::vector<std::pair<std::string, std::string>>{{"abc", "abc"}}));
  // The salt file decides the answer; no database is written here.
  write_bytes(a.profile("abc") / "cases.sqlite.salt", "0123456789abcdef");
  EXPECT_EQ(a.ok("db_profile_is_initialized", {{"profileSlug", "abc"}}), Json(true));

  EXPECT_EQ(a.ok("db_delete_profile", {{"profileSlug", "abc"}}), Json(nullptr));
  EXPECT_FALSE(fs::exists(a.profile("abc")));
}

TEST(Profiles, TheOpenProfileIsNotDeleted) {
  AppDir a;
  ASSERT_EQ(a.ok("db_unlock_profile", {{"profileSlug", "open"}, {"password", "pw"}}),
            Json(nullptr));
  EXPECT_EQ(a.err("db_delete_profile", {{"profileSlug", "open"}}),
            "cannot delete the open profile; lock it first");
  EXPECT_TRUE(fs::exists(a.profile("open") / "cases.sqlite.salt"));
  // The files could survive while the connection was closed, so a query shows that the refused
  // delete left it open.
  EXPECT_TRUE(a.app.db->db->conn.exec("SELECT 1"));

  a.ok("db_lock");
  EXPECT_EQ(a.ok("db_delete_profile", {{"profileSlug", "open"}}), Json(nullptr));
  EXPECT_FALSE(fs::exists(a.profile("open")));
}

// The older single database stays where it was opened until the lock: a
// listing meanwhile never moves it from under its connection, so no delete
// can take it for a closed profile.
TEST(Profiles, TheOpenOlderDatabaseIsMovedOnlyAfterTheLock) {
  AppDir a;
  ASSERT_EQ(a.ok("db_unlock", {{"password", "pw"}}), Json(nullptr));
  a.ok("db_list_profiles");
  // Succeeds like the delete of `missing` above, as the older database has not been moved into
  // `default` yet. The two files in the data folder must not be touched by it.
  a.ok("db_delete_profile", {{"profileSlug", "default"}});
  EXPECT_TRUE(fs::exists(a.dir / "cases.sqlite"));
  EXPECT_TRUE(fs::exists(a.dir / "cases.sqlite.salt"));
  EXPECT_TRUE(a.app.db->db->conn.exec("SELECT 1"));

  a.ok("db_lock");
  EXPECT_EQ(names(a.ok("db_list_profiles")),
            (std::vector<std::pair<std::string, std::string>>{{"default", "Основной профиль"}}));
  EXPECT_TRUE(fs::exists(a.profile("default") / "cases.sqlite"));
  EXPECT_FALSE(fs::exists(a.dir / "cases.sqlite"));
  // A database without its salt is refused, so opening it with the old password shows that both
  // files moved together.
  EXPECT_EQ(a.ok("db_unlock_profile", {{"profileSlug", "default"}, {"password", "pw"}}),
            Json(nullptr));
}

}  // namespace
}  // namespace kovrel
