/*
 * Feeds passport texts to the parser on its own, then sends them through db_insert_case, which
 * puts "invalid passport JSON: " before the parser's error. The remaining tests follow a case from
 * insert to delete by reading back the tables that the commands touch. Error texts are compared
 * whole, so wording and column numbers are part of the contract. Each database test opens its own
 * TestDb and counts whole tables, so an extra row added to a test can change its later counts.
 */
#include "lib/cases/cases.h"

#include "case_fixtures.h"
#include "lib/cases/passport.h"

namespace kovrel {
namespace {

using namespace testing;

TEST(Passport, ObjectAndArrayForms) {
  struct Case {
    const char* text;
    const char* error;  // empty: accepted
  };
  // Columns count from 1 and show where parsing stopped. A missing field is reported at the
  // closing brace, column 49 in the third row, but a duplicate at the end of the second key,
  // column 24, before its value is read. In the array form an absent third element is passed over,
  // so two elements give "invalid length 3", the index of the next required one. Five elements are
  // enough because the last may be left out.
  const Case cases[] = {
      {R"({"x_stage":"a","y_level":"b","executor_role":"c","org_scale":"d"})", ""},
      {R"({"x_stage":"a","y_level":"b","executor_role":"c","org_scale":"d","k":{"x":[1,null]}})",
       ""},
      {R"({"x_stage":"a","y_level":"b","executor_role":"c"})",
       "missing field `org_scale` at line 1 column 49"},
      {R"({"y_level":"b","executor_role":"c"})", "missing field `x_stage` at line 1 column 35"},
      {R"({"x_stage":"a","x_stage":"b"})", "duplicate field `x_stage` at line 1 column 24"},
      {R"({"x_stage":"a","m_modality":null})",
       "invalid type: null, expected a sequence at line 1 column 32"},
      {R"({"x_stage":"a","topic_tags":["t",5]})",
       "invalid type: integer `5`, expected a string at line 1 column 34"},
      {R"({"x_stage":1})", "invalid type: integer `1`, expected a string at line 1 column 12"},
      {R"({"x_stage":"a"} {})", "trailing characters at line 1 column 17"},
      {R"(["a","b",["m"],"c","d",["t"]])", ""},
      {R"(["a","b",[],"c","d"])", ""},
      {"[]", "invalid length 0, expected struct PassportFields with 6 elements at line 1 column 2"},
      {R"(["a"])",
       "invalid length 1, expected struct PassportFields with 6 elements at line 1 column 5"},
      {R"(["a","b"])",
       "invalid length 3, expected struct PassportFields with 6 elements at line 1 column 9"},
      {R"(["a","b",[],"c"])",
       "invalid length 4, expected struct PassportFields with 6 elements at line 1 column 16"},
      {R"(["a","b",[],"c","d",[],7])", "trailing characters at line 1 column 24"},
      {R"(["a","b",[],"c","d",[],])", "trailing comma at line 1 column 24"},
      {R"("x")", "invalid type: string \"x\", expected struct PassportFields at line 1 column 3"},
      {"", "EOF while parsing a value at line 1 column 0"},
  };
  for (const auto& c : cases) {
    auto p = parse_passport_fields(c.text);
    // A successful parse is turned into an empty string, so one comparison covers accepted and
    // refused rows.
    EXPECT_EQ(p ? "" : p.error(), c.error) << c.text;
  }
  // The table above checks only acceptance; this checks that the third array element lands in
  // m_modality and that an omitted sixth leaves topic_tags empty.
  auto p = parse_passport_fields(R"(["a","b",["m1","m2"],"c","d"])").value();
  EXPECT_EQ(p.m_modality, (std::vector<std::string>{"m1", "m2"}));
  EXPECT_TRUE(p.topic_tags.empty());
}

TEST(CaseCreation, StoresCaseAliasesAndItsCaseFile) {
  TestDb t;
  FixedClock clock(1700000000);
  // Alias a2 has a name of spaces only and must produce no row, while a1 is stored trimmed. The
  // notes keep their outer spaces in both tables.
  t.ok("db_insert_case",
       case_args("c1",
                 {alias("a1", "student", 1, "  Иван Петров "), alias("a2", "parent", 1, "   "),
                  alias("a3", "teacher", 2, "Анна")},
                 kPassport, "  notes kept as sent "));
  EXPECT_EQ(table_rows(t, "cases"),
            "c1|c1|X2|Y2_Risk|[\"M4_Social\",\"M3\"]|psychologist|Individual|"
            "[\"cyberbullying\",\"self_harm\"]|" +
                kPassport + "|  notes kept as sent |1700000000|1700000000|{}|\n");
  EXPECT_EQ(table_rows(t, "pd_aliases"),
            "a1|c1|student|1|Иван Петров|1700000000|\n"
            "a3|c1|teacher|2|Анна|1700000000|\n");
  // The case file under the same id; self_harm comes before cyberbullying in the tag order.
  EXPECT_EQ(table_rows(t, "case_files"),
            "c1|1700000000|<null>|active|ru|1|self_harm_suicidal|  notes kept as sent |\n");
  // Counted before the plan and referral calls below, so it speaks for the insert alone.
  EXPECT_EQ(t.count("SELECT count(*) FROM audit_log"), 0);

  // Plans and referrals accept a case made by the page.
  std::string ipr = create_ipr(t, "c1");
  EXPECT_EQ(t.ok("db_list_iprs", {{"caseId", "c1"}})[0]["id"], ipr);
  t.ok("db_create_referral",
       {{"payload", {{"case_id", "c1"}, {"referred_to", "other"}, {"reason_text", "r"}}}});

  // An empty id is accepted here, and a passport without the two lists stores them as '[]', which
  // leaves the case file with the kind 'other'.
  t.ok("db_insert_case",
       case_args("", {}, R"({"x_stage":"a","y_level":"b","executor_role":"c","org_scale":"d"})"));
  EXPECT_EQ(t.count("SELECT count(*) FROM cases WHERE case_id = '' AND m_modality = '[]' AND "
                    "topic_tags = '[]'"),
            1);
  EXPECT_EQ(
      t.count("SELECT count(*) FROM case_files WHERE id = '' AND primary_task_kind = 'other'"), 1);
}

TEST(CaseCreation, RefusalsLeaveNothingBehind) {
  TestDb t;
  struct Case {
    Json args;
    std::string error;
  };
  const std::string four = R"({"x_stage":"a","y_level":"b","executor_role":"c"})";
  // Roles must match exactly, without trimming or case folding, and the role is checked even when
  // the name is blank and the alias would be dropped. The last two rows separate the two unique
  // rules: the same role and number under different alias ids, then the same alias id under
  // different numbers.
  const Case cases[] = {
      {case_args("c", {}, four),
       "invalid passport JSON: missing field `org_scale` at line 1 column 49"},
      {case_args("c", {}, R"({"x_stage":"a"} [])"),
       "invalid passport JSON: trailing characters at line 1 column 17"},
      {case_args("c", {alias("a", "Student", 1, "")}), "unknown alias role: Student"},
      {case_args("c", {alias("a", "student", 1, "x"), alias("b", " parent", 1, "")}),
       "unknown alias role:  parent"},
      {case_args("c", {alias("a", "student", 1, "x"), alias("b", "student", 1, "y")}),
       "sqlite insert pd_aliases failed: UNIQUE constraint failed: pd_aliases.case_id, "
       "pd_aliases.role, pd_aliases.role_no"},
      {case_args("c", {alias("a", "student", 1, "x"), alias("a", "student", 2, "y")}),
       "sqlite insert pd_aliases failed: UNIQUE constraint failed: pd_aliases.alias_id"},
  };
  // All rows share one database and the case id "c", so a leftover from one refusal would show up
  // in the counts. For the duplicate aliases, zero rows means that the first, valid alias did not
  // stay either.
  for (const auto& c : cases) {
    EXPECT_EQ(t.err("db_insert_case", c.args), c.error) << c.args.dump();
    EXPECT_EQ(t.count("SELECT count(*) FROM cases"), 0);
    EXPECT_EQ(t.count("SELECT count(*) FROM pd_aliases"), 0);
    EXPECT_EQ(t.count("SELECT count(*) FROM case_files"), 0);
  }
  // An empty alias list is fine, but leaving the key out is an argument error.
  EXPECT_EQ(t.err("db_insert_case",
                  {{"caseId", "c"}, {"taxonomyPassportJson", kPassport}, {"notesSanitized", ""}}),
            "invalid args `aliases` for command `db_insert_case`: command db_insert_case missing "
            "required key aliases");

  insert_case(t, "c", {alias("a", "student", 1, "x")});
  // Whole rows are compared, since a count alone would miss an overwrite of the existing case.
  std::string before = table_rows(t, "cases") + table_rows(t, "case_files");
  EXPECT_EQ(t.err("db_insert_case", case_args("c")),
            "sqlite insert cases failed: UNIQUE constraint failed: cases.case_id");
  EXPECT_EQ(table_rows(t, "cases") + table_rows(t, "case_files"), before);
}

TEST(CaseDeletion, CascadesAndAuditsOnlyRealDeletions) {
  TestDb t;
  insert_case(t, "c1", {alias("a1", "student", 1, "x")});
  t.ok("db_add_session_record",
       {{"recordId", "s1"}, {"caseId", "c1"}, {"contentJson", "{}"}, {"isInitial", true}});
  t.exec(
      "INSERT INTO work_log_entries (entry_id, case_id, action_kind, minutes, note, created_at) "
      "VALUES ('w1', 'c1', 'consultation', 30, '', '1')");
  add_step(t, create_ipr(t, "c1"));

  // The second case comes from a request instead of db_insert_case, so it has a case file but no
  // row in cases.
  std::string req = create_request(t);
  std::string file = convert(t, req);
  add_step(t, create_ipr(t, file));
  t.ok("db_create_referral", {{"payload",
                               {{"case_id", file},
                                {"referred_to", "crisis_center"},
                                {"reason_text", "r"},
                                {"request_id", req}}}});

  t.ok("db_delete_case", {{"caseId", "c1"}});
  // Only c1 put rows in these tables, so they must be completely empty while the converted case
  // still exists.
  for (const char* table : {"cases", "pd_aliases", "session_records", "work_log_entries"}) {
    EXPECT_EQ(t.count(std::string("SELECT count(*) FROM ") + table), 0) << table;
  }
  EXPECT_EQ(t.count("SELECT count(*) FROM case_files WHERE id = 'c1'"), 0);
  // The plan left is the converted case's, which shows that the first delete kept to its own id.
  EXPECT_EQ(t.count("SELECT count(*) FROM iprs"), 1);

  t.ok("db_delete_case", {{"caseId", file}});
  for (const char* table : {"case_files", "case_pii", "case_problems", "case_subject_categories",
                            "iprs", "ipr_steps", "referrals"}) {
    EXPECT_EQ(t.count(std::string("SELECT count(*) FROM ") + table), 0) << table;
  }
  // The request outlives its case: the link becomes NULL but the status stays converted_to_case.
  EXPECT_EQ(t.count("SELECT count(*) FROM request_log WHERE case_id IS NULL AND "
                    "status = 'converted_to_case'"),
            1);
  // Both deletions are logged under 'cases', even the one that had only a case file.
  EXPECT_EQ(t.count("SELECT count(*) FROM audit_log WHERE table_name = 'cases' AND "
                    "action = 'delete' AND changed_fields = '{}' AND record_id IN ('c1', '" +
                    file + "')"),
            2);

  // Nothing had the id: success, and no audit row.
  t.ok("db_delete_case", {{"caseId", "c1"}});
  t.ok("db_delete_case", {{"caseId", ""}});
  EXPECT_EQ(t.count("SELECT count(*) FROM audit_log WHERE table_name = 'cases'"), 2);
}

}  // namespace
}  // namespace kovrel
