// The lists read from the label columns (case_labels) against the same lists
// read from every case's artifacts, as they were read before those columns:
// the same entries, titles, kinds and order, whatever the artifacts hold and
// whichever way the cases were written.
#include "case_fixtures.h"
#include "lib/cases/artifact_labels.h"
#include "lib/cases/case_list.h"

namespace kovrel {
namespace {

using namespace testing;

// The single member that from_artifacts asks member_texts to pick out of a registry profile.
constexpr std::string_view kFullName[] = {"full_name"};

// The case list, the person cards and the dashboard's situations, each
// written from the cases' artifacts.
struct FromArtifacts {
  // Both texts begin with their opening bracket, so a length above 1 means that an entry is
  // already there and a comma has to come first.
  std::string case_list = "[";
  std::string person_cards = "[";
  int64_t situations = 0;
  std::vector<std::string> situation_ids;
  std::vector<std::string> card_ids;
};

// Builds the expected answers in one pass over the cases. Each case goes into the case list; after
// that it counts either as a situation or as a person card. The texts are assembled by hand
// because they are compared character by character with the replies.
FromArtifacts from_artifacts(Connection& conn) {
  // The newest update comes first, then the newest creation; cases equal in both stamps follow
  // their rowid. The expected order of all the lists rests on this clause.
  auto st = conn.prepare(
                    "SELECT c.case_id, c.case_artifacts_json, c.y_level, c.x_stage, c.created_at, "
                    "c.updated_at, (SELECT COUNT(*) FROM pd_aliases a WHERE a.case_id = "
                    "c.case_id) FROM cases c ORDER BY c.updated_at DESC, c.created_at DESC, "
                    "c.rowid")
                .value();
  FromArtifacts out;
  while (st.step().value()) {
    const std::string artifacts = st.text(1);
    ArtifactLabels labels = artifact_labels(artifacts);
    CaseSummary s;
    s.case_id = st.text(0);
    // An empty title label is replaced by the default made from the case id, so a case without a
    // usable title still shows one.
    s.situation_title = labels.title.empty() ? default_case_title(s.case_id) : labels.title;
    s.situation_kind = labels.kind;
    s.record_kind = labels.record_kind;
    s.participant_count = st.int64(6);
    s.y_level = st.text(2);
    s.x_stage = st.text(3);
    s.created_at = st.text(4);
    s.updated_at = st.text(5);
    if (out.case_list.size() > 1) out.case_list.push_back(',');
    json_writer::put(out.case_list, s);
    // The comparison is exact: " situation " with its blanks, or an empty record kind, does not
    // count as a situation, and such a case becomes a person card.
    if (s.record_kind == "situation") {
      ++out.situations;
      out.situation_ids.push_back(s.case_id);
      continue;
    }
    out.card_ids.push_back(s.case_id);
    std::string_view name;
    // Only a registry subject gets a name. A consultation_lite case keeps the empty view and is
    // written with a null full_name, even when it has a title.
    if (s.record_kind == "registry_subject")
      name = member_texts(labels.registry_profile, kFullName)[0];
    if (out.person_cards.size() > 1) out.person_cards.push_back(',');
    std::string& o = out.person_cards;
    const std::pair<const char*, const std::string*> members[] = {
        {"case_id", &s.case_id},
        {"situation_title", &s.situation_title},
        {"situation_kind", &s.situation_kind},
        {"record_kind", &s.record_kind},
        {"created_at", &s.created_at}};
    for (const auto& [key, value] : members) {
      // The last character written tells whether a member opens the object. After "[" or "," it
      // does, giving {"case_id":; after a finished value it continues, giving ,"situation_title":.
      o += o.back() == ',' || o.back() == '[' ? "{\"" : ",\"";
      o.append(key).append("\":");
      json_writer::put_string(o, *value);
    }
    o += ",\"full_name\":";
    // The name is appended without quoting or escaping, since it is the member's JSON text as
    // stored: the string "a" brings its own quotes, and 17 stays a number. An absent name becomes
    // null.
    o += name.empty() ? std::string_view("null") : name;
    o.push_back('}');
  }
  out.case_list.push_back(']');
  out.person_cards.push_back(']');
  return out;
}

// Stored as given, past the command's checks.
void store_raw_artifacts(TestDb& t, const std::string& id, const std::string& text) {
  auto st =
      t.conn().prepare("UPDATE cases SET case_artifacts_json = ?1 WHERE case_id = ?2").value();
  // Binding the text keeps quotes, backslashes and line breaks in the artifacts from being read as
  // SQL.
  st.bind(1, text).bind(2, id);
  // A fatal assertion returns from this helper only, and the calling test runs on after the
  // failure.
  ASSERT_TRUE(st.exec());
}

// Goes through the command, unlike store_raw_artifacts, so its checks and its handling of the text
// apply.
void write_artifacts(TestDb& t, const std::string& id, const std::string& text) {
  t.ok("db_update_case_artifacts", {{"caseId", id}, {"payload", {{"case_artifacts_json", text}}}});
}

// Works out the expected answers from the cases table as it stands now, then asks the commands. It
// can be called after any write and needs no expected values from the caller. The two list replies
// are compared as text, so member order and escaping count too.
void expect_same_answers(TestDb& t) {
  FromArtifacts want = from_artifacts(t.conn());
  Reply list = t.call("db_list_case_summaries");
  ASSERT_TRUE(list.ok) << list.text;
  EXPECT_EQ(list.text, want.case_list);
  Reply cards = t.call("db_list_person_cards");
  ASSERT_TRUE(cards.ok) << cards.text;
  EXPECT_EQ(cards.text, want.person_cards);
  Json dashboard = t.ok("db_dashboard_cases", {{"periodStart", "2020-01-01"},
                                               {"periodEnd", "2030-01-01"},
                                               {"themeCards", 3},
                                               {"reportCases", 2}});
  EXPECT_EQ(dashboard["situation_count"], want.situations);
  std::vector<std::string> ids = dashboard["situation_ids"];
  // The dashboard was asked for two report cases, so only the first two expected ids are kept,
  // while situation_count above still covers all situations. The minimum stops resize from padding
  // a shorter list with empty ids.
  want.situation_ids.resize(std::min<size_t>(want.situation_ids.size(), 2));
  EXPECT_EQ(ids, want.situation_ids);
}

// Artifacts of every shape the page and older versions wrote, and some no
// one should: registry subjects with and without names, duplicate keys,
// blanks, wrong types, malformed texts and invalid UTF-8.
const char* const kArtifacts[] = {
    "{}",
    R"({"situation_title":"  Конфликт  ","situation_kind":" school ","record_kind":"situation"})",
    R"({"record_kind":"situation"})",
    R"({"record_kind":"consultation_lite","situation_title":"Петров П.","situation_kind":"c"})",
    R"({"record_kind":"registry_subject","registry_profile":{"full_name":"Анна Б.","phone":"1"}})",
    R"({"record_kind":"registry_subject","situation_title":"Б","registry_profile":{"phone":"1"}})",
    R"({"record_kind":"registry_subject","registry_profile":{"full_name":17}})",
    R"({"record_kind":"registry_subject","registry_profile":{"full_name":{"a":[1,2]}}})",
    R"({"record_kind":"registry_subject","registry_profile":{"full_name":"a","full_name":"b"}})",
    R"({"record_kind":"registry_subject","registry_profile":"Анна"})",
    R"({"record_kind":"registry_subject"})",
    R"({"registry_profile":{"full_name":"not a subject"}})",
    R"({"record_kind":" situation "})",
    R"({"record_kind":"registry_subject","record_kind":"situation"})",
    R"({"record_kind":7,"situation_title":5,"situation_kind":null})",
    R"({"situation_title":"   ","situation_kind":"k"})",
    R"({"situation_title":"a","situation_title":"b","n":{"situation_title":"c"}})",
    R"({"situation_title":"\u0414\u0435\u043b\u043e \"7\"\n"})",
    R"({"situation_title":"x"} trailing)",
    R"({"situation_title":"x",})",
    R"([{"situation_title":"x"}])",
    "word",
    "",
};

TEST(CaseLabels, ListsAnswerAsFromTheArtifactsThroughEveryWrite) {
  TestDb t;
  FixedClock clock(1700000000);
  std::vector<std::string> ids;
  for (size_t i = 0; i < std::size(kArtifacts); ++i) {
    // Pairs of cases share their stamps, so the order falls back on the rowid.
    if (i % 2 == 0) clock.tick();
    std::string id = "case-" + std::to_string(i);
    // Every third case, beginning with case-0, gets one participant; the others start with none.
    // The participant writes below rely on this.
    insert_case(
        t, id,
        i % 3 ? std::vector<Json>{} : std::vector<Json>{alias(id + "-a", "student", 1, "x")});
    ids.push_back(id);
    // The empty entry is skipped, so that last case keeps the artifacts its insert gave it.
    if (*kArtifacts[i]) store_raw_artifacts(t, id, kArtifacts[i]);
  }
  // Invalid UTF-8 in a title and a level.
  t.exec(
      "UPDATE cases SET case_artifacts_json = "
      "CAST(X'7B22736974756174696F6E5F7469746C65223A22FF41227D' AS TEXT), "
      "y_level = CAST(X'59C3' AS TEXT) WHERE case_id = 'case-0'");
  {
    SCOPED_TRACE("as stored");
    expect_same_answers(t);
  }

  // Every write path: the artifacts command, stage and stamp changes,
  // deletions, a case id changed, a replaced row, participants added,
  // removed and moved to another case.
  clock.tick();
  // A consultation_lite case becomes a situation: it has to leave the person cards and enter the
  // dashboard's count.
  write_artifacts(t, "case-3", R"({"record_kind":"situation","situation_title":"Стало"})");
  write_artifacts(t, "case-4",
                  R"({"record_kind":"registry_subject","registry_profile":{"full_name":"В"}})");
  t.ok("db_delete_case", {{"caseId", "case-5"}});
  t.exec("UPDATE cases SET y_level = 'Y4', x_stage = 'X5' WHERE case_id = 'case-6'");
  // This stamp lies below every value the clock has given, so the case moves down the order
  // without any change to its artifacts.
  t.exec("UPDATE cases SET updated_at = '1600000000' WHERE case_id = 'case-1'");
  // The case has no title of its own, so its default title has to follow the new id.
  t.exec("UPDATE cases SET case_id = 'renamed' WHERE case_id = 'case-7'");
  // SQLite carries out the replacement as a delete and an insert, and it fires delete triggers for
  // the removed row only when recursive triggers are on. Labels kept for the old row must not
  // survive here: a registry subject turns into a consultation_lite case.
  t.exec(
      "INSERT OR REPLACE INTO cases (case_id, shadow_id, x_stage, y_level, m_modality, "
      "executor_role, org_scale, created_at, updated_at, case_artifacts_json) VALUES ('case-8', "
      "'s', 'X1', 'Y1', '[]', 'psychologist', 'Individual', '1', '1', "
      "'{\"record_kind\":\"consultation_lite\",\"situation_title\":\"Заменён\"}')");
  // Two rows in one statement: the participant count of case-1 goes from 0 to 2.
  t.exec(
      "INSERT INTO pd_aliases (alias_id, case_id, role, role_no, real_name, created_at) "
      "VALUES ('added', 'case-1', 'parent', 1, 'y', '1'), ('added-2', 'case-1', 'parent', 2, "
      "'z', '1')");
  // The only participant of case-3 goes, so its count falls from 1 to 0.
  t.exec("DELETE FROM pd_aliases WHERE case_id = 'case-3'");
  // Moving a participant affects two cases at once: case-6 drops to 0 and case-2 rises to 1.
  t.exec("UPDATE pd_aliases SET case_id = 'case-2' WHERE case_id = 'case-6'");
  t.exec(
      "INSERT OR REPLACE INTO cases (case_id, shadow_id, x_stage, y_level, m_modality, "
      "executor_role, org_scale, created_at, updated_at, case_artifacts_json) VALUES ('case-9', "
      "'s', 'X1', 'Y1', '[]', 'psychologist', 'Individual', '1', '1', '{}')");
  {
    SCOPED_TRACE("after the writes");
    expect_same_answers(t);
  }
  // Deleted, renamed and replaced cases must not leave extra label rows behind, nor end up without
  // one.
  EXPECT_EQ(t.count("SELECT count(*) FROM case_labels"), t.count("SELECT count(*) FROM cases"));
}

TEST(CaseLabels, PersonCardsCarryTheirNamesAsStored) {
  TestDb t;
  FixedClock clock(1000);
  insert_case(t, "s");
  write_artifacts(t, "s", R"({"record_kind":"situation","situation_title":"Ссора"})");
  clock.tick();
  insert_case(t, "r");
  write_artifacts(
      t, "r", R"({"record_kind":"registry_subject","registry_profile":{"full_name":" Анна "}})");
  clock.tick();
  insert_case(t, "l");
  write_artifacts(t, "l", R"({"record_kind":"consultation_lite","situation_title":"Псевдоним"})");
  // The cases are stamped 1000, 1001 and 1002, so "l" comes before "r", and the situation "s" is
  // left out. "r" has no title and shows the default made from its id, while its full name keeps
  // the blanks around it.
  EXPECT_EQ(t.call("db_list_person_cards").text,
            R"([{"case_id":"l","situation_title":"Псевдоним","situation_kind":"",)"
            R"("record_kind":"consultation_lite","created_at":"1002","full_name":null},)"
            R"({"case_id":"r","situation_title":"Дело r","situation_kind":"",)"
            R"("record_kind":"registry_subject","created_at":"1001","full_name":" Анна "}])");
  // Once the database is locked, the list must answer with the error instead of its entries.
  t.lock();
  EXPECT_EQ(t.err("db_list_person_cards"), "DB is locked");
}

}  // namespace
}  // namespace kovrel
