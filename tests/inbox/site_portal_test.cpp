/*
 * Drives the site portal commands by name against a scratch database and checks the JSON they
 * answer or the exact error text. Each database test opens its own TestDb, lets site_portal_ensure
 * fill the row where it needs generated values, and compares replies with what site_portal_get
 * returns. Some tests write the row by SQL first, to reach states that site_portal_update refuses,
 * such as a login with a colon. Steps inside a test build on each other, because the row keeps
 * what earlier calls left in it.
 */
#include "lib/inbox/site_portal.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "support/test_db.h"

namespace kovrel::testing {
namespace {

// Compared through Json(...).dump(), because the reply carries the paths as a quoted string with
// escaped JSON inside, not as a nested object.
const char* kDefaultPaths =
    R"({"consult":"/consultants","register":"/staff/register","iconostasis":"/specialists","chat":"/"})";

// The fresh reply is compared as raw text, so key order and the bare number 3 count as well as the
// values.
TEST(SitePortal, GetOnFreshAndOnMissingRow) {
  TestDb db;
  Reply fresh = db.call("site_portal_get");
  ASSERT_TRUE(fresh.ok) << fresh.text;
  EXPECT_EQ(fresh.text, std::string(R"({"center_id":"","setup_token":"","inbox_login":"",)") +
                            R"("inbox_password":"","iconostasis_columns":3,)" +
                            R"("consult_booking_url":"","booking_mode":"kovrel",)" +
                            R"("public_site_origin":"","site_page_paths_json":)" +
                            Json(kDefaultPaths).dump() + R"(,"leads_export_webhook_url":""})");
  // With the row gone the paths read as empty instead of the defaults. The count must follow the
  // get, since it shows that reading has put a row back.
  db.exec("DELETE FROM site_portal");
  EXPECT_EQ(db.ok("site_portal_get")["site_page_paths_json"], "");
  EXPECT_EQ(db.count("SELECT count(*) FROM site_portal"), 1);

  // The lock comes last because the commands after it are refused. Ensure still gets its
  // arguments, so that the lock is what fails and not an absent key.
  db.lock();
  for (const char* cmd : {"site_portal_get", "site_portal_update"}) {
    EXPECT_EQ(db.err(cmd), "DB is locked");
  }
  EXPECT_EQ(db.err("site_portal_ensure", {{"organizationName", "x"}, {"centerId", "y"}}),
            "DB is locked");
}

TEST(SitePortal, EnsureFillsOnlyWhatIsMissing) {
  TestDb db;
  Json first =
      db.ok("site_portal_ensure", {{"organizationName", "Org"}, {"centerId", "  school-12  "}});
  EXPECT_EQ(first["center_id"], "school-12");
  // regex_match has to cover the whole string, so these patterns fix the exact length as well as
  // the alphabet.
  EXPECT_TRUE(
      std::regex_match(first["setup_token"].get<std::string>(), std::regex("[A-Za-z0-9]{32}")));
  EXPECT_TRUE(
      std::regex_match(first["inbox_login"].get<std::string>(), std::regex("inbox-[a-z0-9]{6}")));
  EXPECT_TRUE(
      std::regex_match(first["inbox_password"].get<std::string>(), std::regex("[A-Za-z0-9]{14}")));
  // A second call with other names must change nothing, since the first has filled every value
  // with something usable.
  Json again = db.ok("site_portal_ensure", {{"organizationName", "Other"}, {"centerId", "other"}});
  EXPECT_EQ(again, first);
  EXPECT_EQ(db.ok("site_portal_get"), first);

  // Short or unusable stored values are regenerated; others stay as stored.
  db.exec(
      "UPDATE site_portal SET setup_token = '123456789012345', inbox_password = '1234567', "
      "inbox_login = 'ab'");
  // Fifteen characters of token and seven of password are one too few, so both are drawn anew. The
  // login "ab" stays, although update refuses that same text as too short.
  Json renewed = db.ok("site_portal_ensure", {{"organizationName", ""}, {"centerId", ""}});
  EXPECT_EQ(renewed["setup_token"].get<std::string>().size(), 32u);
  EXPECT_EQ(renewed["inbox_password"].get<std::string>().size(), 14u);
  EXPECT_EQ(renewed["inbox_login"], "ab");
  db.exec(
      "UPDATE site_portal SET setup_token = ' 1234567890123456', inbox_password = '12345678', "
      "inbox_login = 'in:box'");
  // The token comes back with its leading space: ensure keeps a usable value as stored and does
  // not trim it.
  Json kept = db.ok("site_portal_ensure", {{"organizationName", ""}, {"centerId", ""}});
  EXPECT_EQ(kept["setup_token"], " 1234567890123456");
  EXPECT_EQ(kept["inbox_password"], "12345678");
  // Basic authentication splits at the first ":", so such a login never matches.
  EXPECT_TRUE(kept["inbox_login"].get<std::string>().starts_with("inbox-"));
}

// The order of choice is a valid stored id, then the trimmed argument if valid, then a slug of the
// organization, then "center". In "Лицей №1" five letters, the space and the sign give seven
// dashes; halving the pairs leaves three plus the odd one, hence "----1". Ids stop at 64
// characters: a slug is cut there, while a 65-character argument is passed over.
TEST(SitePortal, EnsureStoresOnlyCentreIdsTheIntakeAccepts) {
  struct Case {
    std::string stored, organization, center, expected;
  } cases[] = {
      {"", "Org", " school-12 ", "school-12"},
      {"", "Центр 21", "  ", "---21"},  // six dashes, each pair halved
      {"", "  ", "", "center"},
      {"", "Лицей №1", "школа 5", "----1"},  // a centre id the intake refuses is not taken
      {"", std::string(100, 'Q'), "", std::string(64, 'q')},
      {"", "Org", std::string(65, 'a'), "org"},
      {"kept-id", "Org", "other", "kept-id"},
      {"bad id", "Org", "good_id", "good_id"},
      {" padded ", "Org", "", "org"},
  };
  for (const auto& c : cases) {
    // Each case needs its own database, because an id stored by one case would win in the next.
    TestDb db;
    auto st = db.conn().prepare("UPDATE site_portal SET center_id = ?1").value();
    st.bind(1, c.stored);
    ASSERT_TRUE(st.exec());
    Json r =
        db.ok("site_portal_ensure", {{"organizationName", c.organization}, {"centerId", c.center}});
    EXPECT_EQ(r["center_id"], c.expected) << c.organization << " / " << c.center;
  }
}

TEST(SitePortal, UpdateRulesInOrder) {
  TestDb db;
  db.ok("site_portal_ensure", {{"organizationName", "Org"}, {"centerId", "org"}});
  Json before = db.ok("site_portal_get");
  struct Refused {
    Json args;
    std::string error;
  } refused[] = {
      {{{"inboxLogin", "  ab  "}, {"inboxPassword", "long-enough"}, {"iconostasisColumns", 5}},
       "inbox_login_too_short"},
      {{{"inboxLogin", "in:box"}}, "inbox_login_contains_colon"},
      {{{"inboxLogin", "good-login"}, {"inboxPassword", " 1234567 "}}, "inbox_password_too_short"},
  };
  // The first case also carries a valid password and column count, and the third a good login. The
  // comparison below shows that a refusal stores none of them.
  for (const auto& c : refused) EXPECT_EQ(db.err("site_portal_update", c.args), c.error);
  EXPECT_EQ(db.ok("site_portal_get"), before);
  EXPECT_FALSE(db.call("site_portal_update", {{"iconostasisColumns", 2.5}}).ok);

  // The cases share one row and depend on their order. "External" mode builds its URL from the
  // origin set a few cases earlier, and falls back to /consultants although the stored paths now
  // name only "chat". The login "жж" passes where "ab" failed: both are two letters, but it takes
  // four bytes in UTF-8. Column counts are clamped to 1 through 6, and a null argument leaves the
  // field alone.
  struct Case {
    Json args;
    std::string key;
    Json expected;
  } cases[] = {
      {{{"inboxLogin", " жж "}}, "inbox_login", "жж"},
      {{{"inboxPassword", " pass word "}}, "inbox_password", "pass word"},
      {{{"iconostasisColumns", 0}}, "iconostasis_columns", 1},
      {{{"iconostasisColumns", -3}}, "iconostasis_columns", 1},
      {{{"iconostasisColumns", 7}}, "iconostasis_columns", 6},
      {{{"iconostasisColumns", 4}}, "iconostasis_columns", 4},
      {{{"bookingMode", "External"}}, "booking_mode", "kovrel"},
      {{{"consultBookingUrl", " book.example.org "}},
       "consult_booking_url",
       "https://book.example.org"},
      {{{"consultBookingUrl", "HTTPS://x.org"}}, "consult_booking_url", "https://HTTPS://x.org"},
      {{{"consultBookingUrl", "http://x.org"}}, "consult_booking_url", "http://x.org"},
      {{{"consultBookingUrl", ""}}, "consult_booking_url", ""},
      {{{"publicSiteOrigin", " https://site.org/// "}}, "public_site_origin", "https://site.org"},
      {{{"publicSiteOrigin", "site.org/"}}, "public_site_origin", "https://site.org"},
      {{{"sitePagePathsJson", "  {\"chat\":\"/c\"} "}},
       "site_page_paths_json",
       "{\"chat\":\"/c\"}"},
      {{{"leadsExportWebhookUrl", "hook.example/x"}},
       "leads_export_webhook_url",
       "https://hook.example/x"},
      {{{"bookingMode", " external "}}, "consult_booking_url", "https://site.org/consultants"},
      {{{"bookingMode", "external"}, {"consultBookingUrl", ""}, {"publicSiteOrigin", ""}},
       "consult_booking_url",
       "/consultants"},
      {{{"bookingMode", "kovrel"}, {"consultBookingUrl", ""}}, "consult_booking_url", ""},
      {{{"inboxLogin", nullptr}, {"bookingMode", nullptr}}, "inbox_login", "жж"},
  };
  for (const auto& c : cases) {
    Json r = db.ok("site_portal_update", c.args);
    EXPECT_EQ(r[c.key], c.expected) << c.args.dump();
    EXPECT_EQ(db.ok("site_portal_get"), r) << c.args.dump();
  }
  Json now = db.ok("site_portal_get");
  EXPECT_EQ(db.ok("site_portal_update"), now);
}

TEST(SitePortal, UnreadableRowIsReported) {
  TestDb db;
  db.exec("DROP TABLE site_portal");
  // center_id is declared without a type, so SQLite keeps the 5 below as an integer. A TEXT column
  // would turn it into '5' and the read would succeed.
  db.exec(
      "CREATE TABLE site_portal (id INTEGER PRIMARY KEY, center_id, setup_token TEXT NOT NULL "
      "DEFAULT '', inbox_login TEXT NOT NULL DEFAULT '', inbox_password TEXT NOT NULL DEFAULT "
      "'', iconostasis_columns INTEGER NOT NULL DEFAULT 3)");
  db.exec("INSERT INTO site_portal (id, center_id) VALUES (1, 5)");
  EXPECT_EQ(db.err("site_portal_get"),
            "site portal read: Invalid column type Integer at index: 0, name: center_id");
}

TEST(SitePortal, RandomAlphanumericUsesTheWholeAlphabet) {
  // Each of the 62 characters is expected about 300 times, so one failing to turn up by chance is
  // practically impossible.
  std::string sample = random_alphanumeric(62 * 300);
  std::set<char> seen(sample.begin(), sample.end());
  EXPECT_EQ(seen.size(), 62u);
  for (char c : seen) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << c;
  // The slug function alone does not shorten runs: the space, "ё" and "!" give one dash each, and
  // "ё" counts once despite its two bytes.
  EXPECT_EQ(slugify_with_dash("Ab_1 ё!"), "ab-1---");
}

}  // namespace
}  // namespace kovrel::testing
