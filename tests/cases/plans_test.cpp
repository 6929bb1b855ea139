/*
 * Runs the plan and plan-step commands by name with JSON arguments against a TestDb, then compares
 * the reply text, the stored rows and the audit log. A successful reply is JSON text, so a new id
 * arrives quoted and an update answers null, while a refused call carries its plain error message.
 * A step needs a plan and a plan needs a case, so the tests build them in that order. Where times
 * matter, a FixedClock is set first and advanced just before the change whose time is checked.
 */
#include "case_fixtures.h"
#include "lib/cases/ipr_steps.h"
#include "lib/cases/iprs.h"

namespace kovrel {
namespace {

using namespace testing;

// Each letter takes two bytes in UTF-8, which lets the title cases tell a byte limit from a letter
// limit: 100 letters are 200 bytes and pass, 101 letters are 202 bytes and fail.
std::string cyrillic(size_t letters) {
  std::string s;
  for (size_t i = 0; i < letters; ++i) s += "ж";
  return s;
}

// Given fields replace the defaults, so a case names only the value it is about and the rest of
// the payload stays valid.
Json ipr_payload(Json fields) {
  Json p = {{"case_id", "c1"}, {"title", "План"}};
  p.update(fields);
  return {{"payload", p}};
}

TEST(Plans, CreateChecksLimitsAndDefaults) {
  TestDb t;
  insert_case(t, "c1");
  // A row in cases alone does not make a case_id valid for a plan: the "legacy" case below is
  // refused as not existing.
  t.exec(
      "INSERT INTO cases (case_id, shadow_id, x_stage, y_level, m_modality, executor_role, "
      "org_scale, created_at, updated_at) VALUES ('legacy', 'legacy', 'x', 'y', '[]', 'e', 'o', "
      "'1', '1')");
  struct Case {
    Json args;
    std::string error;  // empty: accepted
  };
  // Lengths are measured after trimming, so 200 letters between a space and a newline still fit.
  // With both title and case_id blank, the title error is the one reported, which fixes the order
  // of the checks.
  const Case cases[] = {
      {ipr_payload({{"title", cyrillic(100)}}), ""},
      {ipr_payload({{"title", " " + std::string(200, 'a') + "\n"}}), ""},
      {ipr_payload({{"title", cyrillic(101)}}), "title is too long"},
      {ipr_payload({{"title", std::string(201, 'a')}}), "title is too long"},
      {ipr_payload({{"title", " "}, {"case_id", " "}}), "title is required"},
      {ipr_payload({{"description", std::string(4001, 'd')}}), "description is too long"},
      {ipr_payload({{"case_id", " "}}), "case_id is required"},
      {ipr_payload({{"case_id", std::string(129, 'c')}}), "case_id is too long"},
      {ipr_payload({{"case_id", "legacy"}}), "case_id does not exist"},
      {{{"payload", nullptr}},
       "invalid args `payload` for command `db_create_ipr`: invalid type: null, expected struct "
       "IprCreateInput"},
  };
  for (const auto& c : cases) {
    Reply r = t.call("db_create_ipr", c.args);
    // A success carries a fresh id that cannot be known beforehand, so it is compared as an empty
    // string. The dump is cut to keep the failure message short for payloads of thousands of
    // characters.
    EXPECT_EQ(r.ok ? "" : r.text, c.error) << c.args.dump().substr(0, 80);
  }
  FixedClock clock(777);
  std::string id = t.ok("db_create_ipr", ipr_payload({{"case_id", " c1 "}, {"title", " T "}}));
  EXPECT_EQ(id.size(), 32u);
  // Every column is followed by a bar and every row by a newline. Both times come from the clock
  // at 777, the blank columns are empty text rather than NULL, and the three JSON columns default
  // to {}.
  EXPECT_EQ(table_rows(t, "iprs WHERE id = '" + id + "'"),
            id + "|c1|T||draft|777|777|||{}|{}|{}|\n");
  EXPECT_EQ(t.count("SELECT count(*) FROM audit_log WHERE table_name = 'iprs' AND record_id = '" +
                    id + "' AND action = 'insert' AND changed_fields = '{}'"),
            1);
}

TEST(Plans, ListOrderAndUpdates) {
  TestDb t;
  insert_case(t, "c1");
  FixedClock clock(100);
  std::string a = create_ipr(t, "c1", "A");
  std::string b = create_ipr(t, "c1", "B");  // same updated_at as a: by id
  clock.tick();
  std::string c = create_ipr(t, "c1", "C");
  auto ids = [&] {
    std::vector<std::string> out;
    for (const auto& p : t.ok("db_list_iprs", {{"caseId", "c1"}})) out.push_back(p["id"]);
    return out;
  };
  // Newest updated_at comes first and ties go by ascending id: c has 101, while a and b share 100.
  EXPECT_EQ(ids(), (std::vector<std::string>{c, std::min(a, b), std::max(a, b)}));
  // Compares raw text, because parsing would hide the key order and the fact that times are sent
  // as strings.
  EXPECT_TRUE(starts_with(t.call("db_list_iprs", {{"caseId", "c1"}}).text,
                          R"([{"id":")" + c +
                              R"(","case_id":"c1","title":"C","description":"","status":"draft",)"
                              R"("plan_text":"","report_text":"","artifacts_json":"{}",)"
                              R"("audience_json":"{}","session_tags_json":"{}",)"
                              R"("created_at":"101","updated_at":"101"})"));
  EXPECT_EQ(t.ok("db_list_iprs", {{"caseId", ""}}), Json::array());

  auto update = [&](const std::string& id, Json payload) {
    return t.call("db_update_ipr", {{"iprId", id}, {"payload", payload}});
  };
  auto audit_actions = [&](const std::string& id) {
    std::string out;
    auto st = t.conn()
                  .prepare(
                      "SELECT action FROM audit_log WHERE record_id = ?1 AND "
                      "table_name = 'iprs' ORDER BY rowid")
                  .value();
    st.bind(1, id);
    while (st.step().value()) out += st.text(0) + " ";
    return out;
  };
  clock.tick();
  EXPECT_EQ(update(a, Json::object()).text, "null");  // nothing given: nothing touched
  EXPECT_EQ(update(a, Json::array()).text, "null");
  // Status is matched exactly, with no trimming or case folding, whereas a title is trimmed before
  // it is judged.
  EXPECT_EQ(update(a, {{"status", "Active"}}).text, "unknown ipr status: Active");
  EXPECT_EQ(update(a, {{"status", " active"}}).text, "unknown ipr status:  active");
  EXPECT_EQ(update(a, {{"title", "   "}}).text, "title is required");
  EXPECT_EQ(update("nope", {{"plan_text", "x"}}).text, "ipr not found");
  EXPECT_EQ(ids().back(), std::max(a, b));  // a untouched so far

  // A blank description is allowed, unlike a blank title, and artifacts_json is stored without
  // being parsed.
  EXPECT_TRUE(
      update(a, {{"plan_text", ""}, {"description", "  "}, {"artifacts_json", "not json"}}).ok);
  EXPECT_TRUE(update(a, {{"status", "draft"}}).ok);  // the stored status again
  EXPECT_TRUE(update(a, {{"status", "archived"}, {"title", " New "}}).ok);
  EXPECT_EQ(ids().front(), a);
  EXPECT_EQ(table_rows(t, "iprs WHERE id = '" + a + "'"),
            a + "|c1|New||archived|100|102|||not json|{}|{}|\n");
  // One entry per accepted update: a payload with a status counts as status_change even if the
  // status is unchanged or a title comes with it. The refused and empty updates left nothing.
  EXPECT_EQ(audit_actions(a), "insert update status_change status_change ");
  EXPECT_EQ(audit_actions("nope"), "");
}

TEST(PlanSteps, PositionsDatesAndPlanTouch) {
  TestDb t;
  insert_case(t, "c1");
  FixedClock clock(10);
  std::string ipr = create_ipr(t, "c1");
  clock.tick();
  std::string s0 = add_step(t, ipr);
  std::string s1 = add_step(t, " " + ipr + " ");
  std::string s2 = add_step(t, ipr);
  t.ok("db_delete_ipr_step", {{"stepId", s1}});
  std::string s3 = add_step(t, ipr);
  // A new step goes after the highest position, not into the gap: with 0 and 2 left after the
  // deletion, it gets 3. Using the number of steps would give 2 and collide with s2.
  EXPECT_EQ(t.count("SELECT order_no FROM ipr_steps WHERE id = '" + s3 + "'"), 3);
  EXPECT_EQ(t.count("SELECT count(*) FROM ipr_steps WHERE order_no IN (0, 2)"), 2);

  std::string before = table_rows(t, "iprs");
  EXPECT_EQ(t.err("db_add_ipr_step", {{"payload", {{"ipr_id", "nope"}, {"title", "x"}}}}),
            "ipr_id does not exist");
  EXPECT_EQ(table_rows(t, "iprs"), before);

  struct DateCase {
    Json date;
    std::string stored_or_error;
  };
  // Only the shape of the date is checked, so month 13 and day 45 pass. Blank text and null both
  // end up as NULL.
  const DateCase dates[] = {
      {"2024-13-45", "2024-13-45"},
      {" 2024-01-05 ", "2024-01-05"},
      {"  ", "<null>"},
      {nullptr, "<null>"},
      {"2024-1-05", "target_date must be YYYY-MM-DD"},
      {"05.01.2024", "target_date must be YYYY-MM-DD"},
      {"2024/01/05", "target_date must be YYYY-MM-DD"},
  };
  for (const auto& d : dates) {
    Reply r = t.call("db_add_ipr_step",
                     {{"payload", {{"ipr_id", ipr}, {"title", "d"}, {"target_date", d.date}}}});
    std::string got = r.text;
    if (r.ok) {
      auto st = t.conn().prepare("SELECT target_date FROM ipr_steps WHERE id = ?1").value();
      // The reply is a JSON string, so the quotes must be parsed away before the id can match a
      // row.
      st.bind(1, Json::parse(r.text).get<std::string>());
      ASSERT_TRUE(st.step().value());
      got = st.is_null(0) ? "<null>" : st.text(0);
    }
    EXPECT_EQ(got, d.stored_or_error) << d.date.dump();
  }

  Json steps = t.ok("db_list_ipr_steps", {{"iprId", ipr}});
  // Three steps remain from before and four of the seven dates were accepted. The assertion also
  // guards the indexing below.
  ASSERT_EQ(steps.size(), 7u);
  EXPECT_EQ(steps[0]["id"], s0);
  for (size_t i = 1; i < steps.size(); ++i)
    EXPECT_LT(steps[i - 1]["order_no"], steps[i]["order_no"]);
  EXPECT_TRUE(
      starts_with(t.call("db_list_ipr_steps", {{"iprId", ipr}}).text,
                  R"([{"id":")" + s0 + R"(","ipr_id":")" + ipr +
                      R"(","order_no":0,"title":"Шаг","description":"","target_date":null,)"
                      R"("status":"planned","notes":"","created_at":"11","updated_at":"11"})"));
  EXPECT_TRUE(steps[0]["target_date"].is_null());
  EXPECT_EQ(steps[0]["status"], "planned");
  EXPECT_EQ(t.ok("db_list_ipr_steps", {{"iprId", "nope"}}), Json::array());

  // Each change of a step moves the plan to the step's time.
  auto plan_updated = [&] {
    return t.count("SELECT updated_at FROM iprs WHERE id = '" + ipr + "'");
  };
  // The plan was created at 10 and has already moved to 11 through the steps added then.
  EXPECT_EQ(plan_updated(), 11);
  clock.tick();
  t.ok("db_update_ipr_step", {{"stepId", s2}, {"payload", {{"notes", " n "}}}});
  EXPECT_EQ(plan_updated(), 12);
  clock.tick();
  t.ok("db_delete_ipr_step", {{"stepId", s2}});
  EXPECT_EQ(plan_updated(), 13);
  (void)s3;
}

TEST(PlanSteps, UpdatesAndConflicts) {
  TestDb t;
  insert_case(t, "c1");
  std::string ipr = create_ipr(t, "c1");
  std::string s0 = add_step(t, ipr);
  std::string s1 = add_step(t, ipr);
  // Gives s0 a date up front, so that later updates without target_date can show that it is kept.
  t.ok("db_update_ipr_step", {{"stepId", s0}, {"payload", {{"target_date", "2025-02-03"}}}});
  auto update = [&](const std::string& id, Json payload) {
    return t.call("db_update_ipr_step", {{"stepId", id}, {"payload", payload}});
  };
  struct Case {
    Json payload;
    std::string error;
  };
  // Status is checked before order_no, as the second case shows. Position 1 belongs to s1, and 2.5
  // is refused while the arguments are read instead of being rounded.
  const Case refusals[] = {
      {{{"order_no", -1}}, "order_no must be >= 0"},
      {{{"order_no", -1}, {"status", "done"}}, "unknown ipr step status: done"},
      {{{"title", ""}}, "title is required"},
      {{{"notes", std::string(10001, 'n')}}, "notes is too long"},
      {{{"target_date", "3 Feb"}}, "target_date must be YYYY-MM-DD"},
      {{{"order_no", 1}}, "order_no conflicts with another step in the same ipr"},
      {{{"order_no", 2.5}},
       "invalid args `payload` for command `db_update_ipr_step`: invalid type: floating point "
       "`2.5`, expected i64"},
  };
  // Covers both tables, since a step change also writes to its plan.
  std::string before = table_rows(t, "ipr_steps") + table_rows(t, "iprs");
  for (const auto& c : refusals) EXPECT_EQ(update(s0, c.payload).text, c.error) << c.payload.dump();
  EXPECT_EQ(update("nope", {{"notes", "x"}}).text, "ipr_step not found");
  EXPECT_EQ(table_rows(t, "ipr_steps") + table_rows(t, "iprs"), before);
  EXPECT_EQ(update(s0, Json::object()).text, "null");

  // Swapping two positions goes through a free one.
  EXPECT_TRUE(update(s0, {{"order_no", 5}}).ok);
  // Position 0 is free only because s0 has just moved to 5; after this, 1 is free for s0.
  EXPECT_TRUE(update(s1, {{"order_no", 0}}).ok);
  EXPECT_TRUE(update(s0, {{"order_no", 1}, {"status", "in_progress"}}).ok);
  EXPECT_TRUE(update(s0, {{"title", "keep date"}}).ok);
  EXPECT_EQ(t.count("SELECT count(*) FROM ipr_steps WHERE id = '" + s0 +
                    "' AND target_date = '2025-02-03' AND order_no = 1 AND status = 'in_progress'"),
            1);
  // A blank date clears the stored one, while leaving the field out keeps it. The count of two is
  // s0 together with s1, which never had a date.
  EXPECT_TRUE(update(s0, {{"target_date", " "}}).ok);
  EXPECT_EQ(t.count("SELECT count(*) FROM ipr_steps WHERE target_date IS NULL"), 2);

  EXPECT_EQ(t.count("SELECT count(*) FROM audit_log WHERE table_name = 'ipr_steps' AND "
                    "record_id = '" +
                    s0 + "' AND action = 'status_change'"),
            1);
  // The four are the first date, the move to 5, the new title and the cleared date. The move to 1
  // carried a status, so it is the single status_change above, and the empty payload added
  // nothing.
  EXPECT_EQ(t.count("SELECT count(*) FROM audit_log WHERE table_name = 'ipr_steps' AND "
                    "record_id = '" +
                    s0 + "' AND action = 'update'"),
            4);
  EXPECT_EQ(t.err("db_delete_ipr_step", {{"stepId", "nope"}}), "ipr_step not found");
  EXPECT_EQ(t.count("SELECT count(*) FROM audit_log WHERE record_id = 'nope'"), 0);
}

}  // namespace
}  // namespace kovrel
