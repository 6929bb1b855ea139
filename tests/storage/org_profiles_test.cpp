/*
 * Runs the organisation and specialist profile commands against a test database, from the first
 * rows through validation and storage to rollback. Payload builders supply input that saves as it
 * stands, and each case changes only the fields it is about. Replies are compared as raw text
 * where key order or number form matters, and as parsed JSON elsewhere. Audit rows are counted to
 * show which saves really reached the database.
 */
#include <gtest/gtest.h>

#include "app_dir.h"
#include "support/test_db.h"

namespace kovrel {
namespace {

using testing::TestDb;

// Builds a payload that passes every check. A change of "<absent>" removes the field, which is how
// the cases below tell a missing `education_org_type` (required) from an empty one (unknown).
Json org(const Json& changes = Json::object()) {
  Json in = {{"display_name", "Школа №1"},
             {"isced_level", 2},
             {"org_kind", "combined_school"},
             {"education_org_type", "primary"}};
  return {{"payload", testing::with_changes(in, changes)}};
}

// Merges the changes over the defaults by key; here a field can be replaced or added, but not
// removed.
Json specialist(Json changes = Json::object()) {
  Json in = {{"display_name", "Анна"},
             {"role_text", "педагог-психолог"},
             {"weekly_contract_minutes", 1800},
             {"rate_type", "fixed"},
             {"rate_value", 500}};
  in.update(changes);
  return {{"payload", in}};
}

TEST(OrgProfile, FreshDatabaseRowsAndNullWhenMissing) {
  TestDb t;
  // Comparing the text pins the key order, the nulls and the form 0.0, which a parsed comparison
  // would let slip.
  EXPECT_EQ(t.call("db_get_org_profile").text,
            R"({"display_name":"","isced_level":2,"org_kind":"other","normative_overrides":"{}",)"
            R"("approx_learner_count":null,"org_sphere":"education_system","org_sphere_other":"",)"
            R"("education_org_type":null,"approx_learner_ovz_count":null})");
  EXPECT_EQ(t.call("db_get_specialist_profile").text,
            R"({"display_name":"","role_text":"school psychologist",)"
            R"("weekly_contract_minutes":1800,"rate_type":"fixed","rate_value":0.0})");
  // A missing row is answered with null and is no error.
  t.exec("DELETE FROM org_profile; DELETE FROM specialist_profile");
  EXPECT_EQ(t.ok("db_get_org_profile"), Json(nullptr));
  EXPECT_EQ(t.ok("db_get_specialist_profile"), Json(nullptr));
  t.lock();
  for (const char* cmd : {"db_get_org_profile", "db_get_specialist_profile"}) {
    EXPECT_EQ(t.err(cmd), "DB is locked");
  }
  EXPECT_EQ(t.err("db_save_org_profile", org()), "DB is locked");
  // The blank name is reported although the database is locked, so this save checks its input
  // before it asks for the database.
  EXPECT_EQ(t.err("db_save_specialist_profile", specialist({{"display_name", " "}})),
            "display_name is required");
}

// The first case breaks two rules and expects only the name's message, which fixes the order of
// those checks. A learner OVZ count of 5 passes without a total but fails against a total of 4, so
// the two are compared only when both are given; equal counts pass. Overrides may be any JSON
// value, such as 7, but 129 nested brackets are refused at the 128th.
TEST(OrgProfile, SaveChecksInOrder) {
  TestDb t;
  struct Case {
    Json changes;
    std::string error;  // empty: saved
  } cases[] = {
      {{{"display_name", "  "}, {"org_kind", "nope"}}, "display_name is required"},
      {{{"display_name", std::string(161, 'x')}}, "display_name is too long"},
      {{{"display_name", std::string(80, 'x') + std::string(40, ' ')}}, ""},
      {{{"isced_level", -1}}, "isced_level must be between 0 and 8"},
      {{{"isced_level", 9}}, "isced_level must be between 0 and 8"},
      {{{"isced_level", 0}}, ""},
      {{{"isced_level", 8}}, ""},
      {{{"org_kind", " other"}}, "unknown org_kind:  other"},
      {{{"approx_learner_count", -1}}, "approx_learner_count must be >= 0"},
      {{{"org_sphere", "Other"}}, "unknown org_sphere: Other"},
      {{{"org_sphere", "other"}, {"org_sphere_other", "   "}},
       "org_sphere_other required when org_sphere is other"},
      {{{"org_sphere", "other"}}, "org_sphere_other required when org_sphere is other"},
      {{{"education_org_type", ""}}, "unknown education_org_type: "},
      {{{"education_org_type", "<absent>"}},
       "education_org_type required for education_system sphere"},
      {{{"org_sphere", "social_work"}, {"education_org_type", "<absent>"}}, ""},
      {{{"approx_learner_ovz_count", -2}}, "approx_learner_ovz_count must be >= 0"},
      {{{"approx_learner_ovz_count", 5}}, ""},
      {{{"approx_learner_ovz_count", 5}, {"approx_learner_count", 4}},
       "approx_learner_ovz_count cannot exceed approx_learner_count"},
      {{{"approx_learner_ovz_count", 4}, {"approx_learner_count", 4}}, ""},
      {{{"normative_overrides", ""}},
       "invalid normative_overrides JSON: EOF while parsing a value at line 1 column 0"},
      {{{"normative_overrides", "{} x"}},
       "invalid normative_overrides JSON: trailing characters at line 1 column 4"},
      {{{"normative_overrides", std::string(129, '[') + std::string(129, ']')}},
       "invalid normative_overrides JSON: recursion limit exceeded at line 1 column 128"},
      {{{"normative_overrides", " [] "}}, ""},
      {{{"normative_overrides", "7"}}, ""},
  };
  int saved = 0;
  for (const auto& c : cases) {
    Reply r = t.call("db_save_org_profile", org(c.changes));
    if (c.error.empty()) {
      EXPECT_TRUE(r.ok) << c.changes << ": " << r.text;
      // Adds one for a reply that succeeded, so the audit count below is measured against real
      // saves; eight cases expect one.
      saved += r.ok;
    } else {
      EXPECT_EQ(r.text, c.error) << c.changes;
    }
  }
  // Equality works both ways: each save writes one audit row, and a refused one writes none. The
  // row names record 1 and lists no changed fields.
  EXPECT_EQ(t.count("SELECT count(*) FROM audit_log WHERE action = 'update' AND table_name = "
                    "'org_profile' AND record_id = '1' AND changed_fields = '{}'"),
            saved);
}

// The display name is stored trimmed, while `org_sphere_other` and the overrides keep their outer
// spaces. Blankness of `org_sphere_other` is still judged without them, as the three-space case
// above shows.
TEST(OrgProfile, SaveStoresWhatWasSent) {
  TestDb t;
  t.ok("db_save_org_profile", org({{"display_name", "  Центр  "},
                                   {"org_sphere", "other"},
                                   {"org_sphere_other", " своя сфера "},
                                   {"education_org_type", "<absent>"},
                                   {"normative_overrides", " {\"a\": 1} "},
                                   {"approx_learner_ovz_count", 3}}));
  auto p = t.ok("db_get_org_profile");
  EXPECT_EQ(p["display_name"], "Центр");
  EXPECT_EQ(p["org_sphere_other"], " своя сфера ");
  EXPECT_EQ(p["normative_overrides"], " {\"a\": 1} ");
  EXPECT_TRUE(p["education_org_type"].is_null());
  EXPECT_TRUE(p["approx_learner_count"].is_null());
  EXPECT_EQ(p["approx_learner_ovz_count"], 3);

  // An empty rate type and a negative rate are stored as sent.
  t.ok("db_save_specialist_profile", specialist({{"rate_type", ""}, {"rate_value", -2.5}}));
  EXPECT_EQ(t.call("db_get_specialist_profile").text,
            R"({"display_name":"Анна","role_text":"педагог-психолог",)"
            R"("weekly_contract_minutes":1800,"rate_type":"","rate_value":-2.5})");
  // The range includes both ends: 0 and 10080, which is 7 * 24 * 60, the minutes of a week.
  for (auto [minutes, ok] : {std::pair{10080, true}, {10081, false}, {-1, false}, {0, true}}) {
    Reply r =
        t.call("db_save_specialist_profile", specialist({{"weekly_contract_minutes", minutes}}));
    EXPECT_EQ(r.ok, ok) << minutes << ": " << r.text;
    if (!ok) {
      EXPECT_EQ(r.text, "weekly_contract_minutes is out of range");
    }
  }
  EXPECT_EQ(t.err("db_save_specialist_profile", specialist({{"role_text", std::string(121, 'r')}})),
            "role_text is too long");
  // Three rows: the first save, then 10080 and 0. The two values out of range and the overlong
  // role text leave none.
  EXPECT_EQ(t.count("SELECT count(*) FROM audit_log WHERE table_name = 'specialist_profile'"), 3);
}

TEST(OrgProfile, FailingAuditRowRollsTheSaveBack) {
  TestDb t;
  // RAISE(ABORT) undoes only the failing insert and leaves an open transaction open, so the
  // profile change disappears only if the command rolls back itself. A TEMP trigger exists for one
  // connection, so it must be created on the one the commands use.
  t.exec(
      "CREATE TEMP TRIGGER refuse_audit BEFORE INSERT ON audit_log "
      "BEGIN SELECT RAISE(ABORT, 'audit refused'); END");
  EXPECT_EQ(t.err("db_save_org_profile", org()), "sqlite insert audit_log failed: audit refused");
  // The empty name is the fresh database's value, which shows that the update before the audit
  // insert was undone.
  EXPECT_EQ(t.ok("db_get_org_profile")["display_name"], "");
  EXPECT_EQ(t.err("db_save_specialist_profile", specialist()),
            "sqlite insert audit_log failed: audit refused");
  EXPECT_EQ(t.ok("db_get_specialist_profile")["display_name"], "");
  // A transaction left open here would make the next BEGIN on this connection fail.
  EXPECT_FALSE(t.conn().in_transaction());
}

// Numbers are written in one form everywhere: the shortest text that reads
// back as the same double, whole numbers with ".0", the same text the
// argument reader quotes when it refuses a value.
TEST(NumberText, OneShortestFormInResultsFilesAndMessages) {
  TestDb t;
  // Plain digits run up to 1e20, and 1e21 is the first shown with an exponent; among small values,
  // 0.1 stays plain and 1e-7 does not.
  const std::pair<double, std::string> cases[] = {
      {1e15, "1000000000000000.0"},
      {-2.5e15, "-2500000000000000.0"},
      {1e20, "100000000000000000000.0"},
      {1e21, "1e21"},
      {0.1, "0.1"},
      {1e-7, "1e-7"},
      {500, "500.0"},
  };
  for (const auto& [value, text] : cases) {
    t.ok("db_save_specialist_profile", specialist({{"rate_value", value}}));
    // `rate_value` is the last key, so matching up to the closing brace checks the whole number,
    // not just its beginning.
    EXPECT_TRUE(t.call("db_get_specialist_profile").text.ends_with(R"("rate_value":)" + text + "}"))
        << text;
    Json meta = {{"country", "Россия"},
                 {"region", "Р"},
                 {"municipality", "М"},
                 {"settlement", "П"},
                 {"lat", value},
                 {"lng", 1.0},
                 {"organization_type", "school"},
                 {"organization_label", "Ш"},
                 {"telemetry_consent", false}};
    Reply saved = t.call("installation_save_meta", {{"input", meta}});
    // The comma ends the number; without it "0.1" would also match 0.12.
    EXPECT_NE(saved.text.find(R"("lat":)" + text + ","), std::string::npos) << saved.text;
    EXPECT_NE(t.call("installation_get_meta").text.find(R"("lat":)" + text + ","),
              std::string::npos);
    // The file puts a space after the colon and the replies do not, so the search text differs
    // while the number must be the same.
    EXPECT_NE(testing::read_bytes(t.dir / "installation_meta.json").find("\"lat\": " + text + ","),
              std::string::npos)
        << text;
  }
  // 1e15 is a whole number but a floating point JSON value, so the integer field refuses it and
  // quotes it in the shared form.
  std::string refused =
      t.err("db_save_specialist_profile", specialist({{"weekly_contract_minutes", 1e15}}));
  EXPECT_NE(refused.find("floating point `1000000000000000.0`"), std::string::npos) << refused;
}

}  // namespace
}  // namespace kovrel
