/*
 * Follows a request from intake to its case file and on to referrals, calling the commands by name
 * on a TestDb and checking replies, stored rows and audit entries. Converting a request creates
 * the case file with its dependent rows and marks the request as converted; referrals then point
 * at a case and, optionally, at a request. Fixed clocks make received, closed and referred times
 * exact, and these also decide the week bucket and the list order. Lists are compared both as ids
 * in order and as raw JSON text, including a long one written into reused buffers.
 */
#include "case_fixtures.h"
#include "lib/cases/referrals.h"
#include "lib/cases/request_conversion.h"
#include "lib/cases/requests.h"

namespace kovrel {
namespace {

using namespace testing;

// Given fields override the defaults, which by themselves form a request that is accepted.
Json request_payload(Json fields) {
  Json p = {{"source", "teacher"}, {"topic_text", "Тема"}};
  p.update(fields);
  p.erase("drop");
  return {{"payload", p}};
}

TEST(Requests, CreateChecksAndDefaults) {
  TestDb t;
  struct Case {
    Json args;
    std::string error;  // empty: accepted
  };
  // Source and urgency are matched exactly: another case, a leading space or an empty string is
  // refused and never falls back to a default. The topic is trimmed first, so one made of
  // whitespace counts as missing. 4000 characters pass and 4001 fail.
  const Case cases[] = {
      {request_payload({{"source", "Teacher"}}), "unknown request source: Teacher"},
      {request_payload({{"source", " teacher"}}), "unknown request source:  teacher"},
      {request_payload({{"topic_text", " \n "}}), "topic_text is required"},
      {request_payload({{"topic_text", std::string(4001, 't')}}), "topic_text is too long"},
      {request_payload({{"topic_text", std::string(4000, 't')}}), ""},
      {request_payload({{"subject_shadow_id", std::string(121, 's')}}),
       "subject_shadow_id is too long"},
      {request_payload({{"urgency", ""}}), "unknown request urgency: "},
      {request_payload({{"notes_local", std::string(4001, 'n')}}), "notes_local is too long"},
  };
  for (const auto& c : cases) {
    Reply r = t.call("db_create_request", c.args);
    EXPECT_EQ(r.ok ? "" : r.text, c.error) << c.args.dump().substr(0, 80);
  }
  FixedClock clock(1700000000);
  std::string id = create_request(t, {{"topic_text", "  Тема  "}});
  // The columns after the status are case_id, closed_at and close_reason, all NULL on a new
  // request, and then the notes, which are empty text. The topic is stored trimmed and the urgency
  // defaults to normal.
  EXPECT_EQ(table_rows(t, "request_log WHERE id = '" + id + "'"),
            id + "|1700000000|2023-W46|teacher||Тема|normal|open|<null>|<null>|<null>||\n");
  EXPECT_EQ(t.count("SELECT count(*) FROM audit_log WHERE table_name = 'request_log' AND "
                    "action = 'insert' AND changed_fields = '{}' AND record_id = '" +
                    id + "'"),
            1);
}

TEST(Requests, WeekBucketsAroundTheYearsEdges) {
  TestDb t;
  // Weeks start on Monday in UTC, and days before the first Monday of the year fall into week 00
  // of that same year. Sunday 1 January 2023 is therefore 2023-W00, where ISO numbering would give
  // the last week of 2022. The year 2024 begins on a Monday, so its first day already belongs to
  // W01 and 14 December lands in W50.
  const std::pair<int64_t, const char*> cases[] = {
      {1672531200, "2023-W00"},  // Sunday 1 January 2023
      {1672617600, "2023-W01"},  // Monday 2 January 2023
      {1734134400, "2024-W50"},  // Saturday 14 December 2024
      {1704067199, "2023-W52"},  // Sunday 31 December 2023, last second
  };
  for (const auto& [seconds, bucket] : cases) {
    // The clock lives for one pass of the loop, so each request is received at its own second.
    FixedClock clock(seconds);
    std::string id = create_request(t);
    EXPECT_EQ(query_rows(t, "SELECT week_bucket FROM request_log WHERE id = '" + id + "'"),
              std::string(bucket) + "|\n");
  }
}

TEST(Requests, ListFiltersAndOrder) {
  TestDb t;
  std::map<std::string, std::string> ids;
  // The times have different numbers of digits to separate text order from numeric order, and c
  // and d share one time to exercise the tie by id.
  const std::tuple<const char*, int64_t, const char*> rows[] = {
      {"a", 9, "normal"}, {"b", 10, "crisis"}, {"c", 100, "high"}, {"d", 100, "crisis"}};
  for (const auto& [name, at, urgency] : rows) {
    FixedClock clock(at);
    ids[name] = create_request(t, {{"urgency", urgency}});
  }
  // Moves c out of open, so that the status filters have something to tell apart.
  t.ok("db_update_request_status",
       {{"requestId", ids["c"]}, {"payload", {{"status", "in_triage"}}}});
  // Turns the returned ids back into the short names, keeping the order of the answer.
  auto list = [&](Json args) {
    std::vector<std::string> out;
    for (const auto& r : t.ok("db_list_requests", args)) {
      for (const auto& [k, v] : ids) {
        if (v == r["id"]) out.push_back(k);
      }
    }
    return out;
  };
  // The ids are generated, so which of c and d comes first is known only at run time.
  std::string cd = ids["c"] < ids["d"] ? "cd" : "dc";
  std::vector<std::string> all = {"a", std::string(1, cd[0]), std::string(1, cd[1]), "b"};
  // Descending text order puts "9" before "100" and "100" before "10", which gives a, then c and d
  // by id, then b.
  EXPECT_EQ(list(Json::object()), all);  // received_at compared as stored text
  EXPECT_EQ(list({{"filter", nullptr}}), all);
  EXPECT_EQ(list({{"filter", Json::object()}}), all);
  // An empty list or a blank time means no restriction, the same as leaving the filter out.
  EXPECT_EQ(list({{"filter", {{"statuses", Json::array()}, {"received_after", " "}}}}), all);
  // As numbers: 9 is below 10, although "9" sorts after "10" as text.
  EXPECT_EQ(list({{"filter", {{"received_after", " 10 "}}}}),
            std::vector<std::string>(all.begin() + 1, all.end()));
  // Values within one list are alternatives, while the separate filters must all hold. Crisis
  // leaves b and d, and the bound is inclusive, so b at exactly 10 stays.
  EXPECT_EQ(list({{"filter",
                   {{"statuses", {"open", "in_triage"}},
                    {"urgencies", {"crisis"}},
                    {"received_after", "10"}}}}),
            (std::vector<std::string>{"d", "b"}));
  EXPECT_EQ(list({{"filter", {{"statuses", {"in_triage"}}}}}), (std::vector<std::string>{"c"}));

  struct Case {
    Json filter;
    std::string error;
  };
  // Statuses are checked before urgencies, so the first case reports Closed although x is wrong as
  // well. Every list entry is checked, not just the first. A received_after made only of digits is
  // still refused when it is too large for a 64-bit integer.
  const Case refusals[] = {
      {{{"statuses", {"open", "Closed"}}, {"urgencies", {"x"}}}, "unknown request status: Closed"},
      {{{"statuses", {"open"}}, {"urgencies", {"normal", "urgent"}}},
       "unknown request urgency: urgent"},
      {{{"received_after", "1e3"}}, "received_after must be Unix seconds in ASCII digits"},
      {{{"received_after", "-5"}}, "received_after must be Unix seconds in ASCII digits"},
      {{{"received_after", "99999999999999999999"}},
       "received_after must be Unix seconds in ASCII digits"},
      {"open",
       "invalid args `filter` for command `db_list_requests`: invalid type: string "
       "\"open\", expected struct RequestListFilter"},
  };
  for (const auto& c : refusals)
    EXPECT_EQ(t.err("db_list_requests", {{"filter", c.filter}}), c.error);
}

// A list long enough to be sized for all its rows (past the first few
// hundred), written into a kept buffer that an earlier answer left full of
// other text: the same text as the document writer gives for the same rows,
// and the same again from a fresh buffer.
TEST(Requests, LongListIsTheDocumentWritersText) {
  TestDb t;
  // One transaction around all the inserts spares a separate commit for each of the 700 rows.
  t.exec("BEGIN");
  for (int i = 0; i < 700; ++i) {
    // Texts of every length class and escape, some optional values absent.
    std::string topic = "Тема \"" + std::to_string(i) + "\"\n" + std::string(i % 97, 'x');
    t.exec(
        "INSERT INTO request_log (id, received_at, week_bucket, source, subject_shadow_id, "
        "topic_text, urgency, status, close_reason, closed_at, notes_local) VALUES ('r" +
        std::to_string(i) + "', '" + std::to_string(1700000000 + i * 7 % 500) +
        "', '2023-W46', 'parent', 's', " + "'" + topic + "', 'high', 'open', " +
        (i % 3 ? "NULL" : "'дубль'") + ", " + (i % 2 ? "NULL" : "'5'") + ", '')");
  }
  t.exec("COMMIT");
  Reply first = t.call("db_list_requests");
  ASSERT_TRUE(first.ok) << first.text;
  // Parsing and dumping again must keep the key order for the texts to match. This is also a
  // separate copy, needed because first.text is moved away below.
  const std::string expected = dump_compact(OJson::parse(first.text));
  EXPECT_EQ(first.text, expected);
  EXPECT_EQ(OJson::parse(first.text).size(), 700u);
  // Four times the length of the answer, so the list fits inside the old text, and any # left over
  // from it would show in the comparison.
  std::string junk = json_writer::answer_buffer(0);
  junk.assign(4 * first.text.size(), '#');
  json_writer::recycle_answer(std::move(first.text));
  json_writer::recycle_answer(std::move(junk));
  EXPECT_EQ(t.call("db_list_requests").text, expected);
  for (int i = 0; i < 4; ++i) (void)json_writer::answer_buffer(0);  // none kept
  EXPECT_EQ(t.call("db_list_requests").text, expected);
}

TEST(Requests, StatusChanges) {
  TestDb t;
  FixedClock clock(50);
  std::string id = create_request(t);
  // A second request is converted just to obtain an existing case file, whose id the reopening
  // below can store.
  std::string file = convert(t, create_request(t));
  auto update = [&](const std::string& rid, Json payload) {
    return t.call("db_update_request_status", {{"requestId", rid}, {"payload", payload}});
  };
  auto row = [&] {
    // Cuts off the parts that stay the same: the 32-character id, "50" and "1970-W00", each with
    // its bar. The offsets hold only while the request is received at a two-digit time.
    return table_rows(t, "request_log WHERE id = '" + id + "'").substr(33 + 3 + 9);
  };
  // A blank case_id counts as missing here.
  EXPECT_EQ(update(id, {{"status", "converted_to_case"}, {"case_id", "  "}}).text,
            "case_id is required when status is converted_to_case");
  EXPECT_EQ(update(id, {{"status", "Open"}}).text, "unknown request status: Open");
  EXPECT_EQ(update(id, {{"status", "open"}, {"close_reason", std::string(501, 'r')}}).text,
            "close_reason is too long");
  // The request id is used as given, so a leading space makes it a different id.
  EXPECT_EQ(update(" " + id, {{"status", "open"}}).text, "request not found");
  // Whether the case exists is left to the foreign key, so the caller gets the SQLite message.
  EXPECT_EQ(update(id, {{"status", "in_triage"}, {"case_id", "nope"}}).text,
            "sqlite update request_log failed: FOREIGN KEY constraint failed");

  clock.tick();
  EXPECT_TRUE(update(id, {{"status", "closed_without_case"}, {"close_reason", " R1 "}}).ok);
  EXPECT_EQ(row(), "teacher||Конфликт на перемене|normal|closed_without_case|<null>|51|R1||\n");
  clock.tick();
  // Closing again with a blank reason keeps R1 but moves closed_at from 51 to 52.
  EXPECT_TRUE(update(id, {{"status", "closed_without_case"}, {"close_reason", " "}}).ok);
  EXPECT_EQ(row(), "teacher||Конфликт на перемене|normal|closed_without_case|<null>|52|R1||\n");
  clock.tick();
  // Reopening sets close_reason to NULL even though one is given, keeps closed_at at 52 and stores
  // the case_id.
  EXPECT_TRUE(update(id, {{"status", "open"}, {"close_reason", "ignored"}, {"case_id", file}}).ok);
  EXPECT_EQ(row(), "teacher||Конфликт на перемене|normal|open|" + file + "|52|<null>||\n");
  // Closing is logged as status_change even when the request was already closed, while reopening
  // is logged as a plain update. The refused calls left no entry.
  EXPECT_EQ(
      query_rows(t, "SELECT action, changed_fields FROM audit_log WHERE record_id = '" + id +
                        "' AND table_name = 'request_log' AND action != 'insert' ORDER BY rowid"),
      "status_change|{\"status\":{\"new\":\"closed_without_case\"}}|\n"
      "status_change|{\"status\":{\"new\":\"closed_without_case\"}}|\n"
      "update|{\"status\":{\"new\":\"open\"}}|\n");
}

TEST(Referrals, CreateListAndStatus) {
  TestDb t;
  insert_case(t, "page-case");
  // Exists in cases only, which is not enough for a referral, as one of the refusals shows.
  t.exec(
      "INSERT INTO cases (case_id, shadow_id, x_stage, y_level, m_modality, executor_role, "
      "org_scale, created_at, updated_at) VALUES ('legacy', 'legacy', 'x', 'y', '[]', 'e', 'o', "
      "'1', '1')");
  std::string req = create_request(t);
  std::string file = convert(t, req);
  // The defaults point at the converted case file, so each refusal comes from the field it
  // overrides.
  auto payload = [&](Json fields) {
    Json p = {{"case_id", file}, {"referred_to", "crisis_center"}, {"reason_text", "Причина"}};
    p.update(fields);
    return Json{{"payload", p}};
  };
  struct Case {
    Json args;
    std::string error;
  };
  // A missing case and a missing request share one message, so the text does not tell which of the
  // two is wrong.
  const Case refusals[] = {
      {payload({{"case_id", " "}}), "case_id is required"},
      {payload({{"referred_to", "crisis center"}}), "unknown referred_to: crisis center"},
      {payload({{"referred_to", "Other"}}), "unknown referred_to: Other"},
      {payload({{"reason_text", ""}}), "reason_text is required"},
      {payload({{"referred_to_name", std::string(257, 'x')}}), "referred_to_name is too long"},
      {payload({{"urgency", "urgent"}}), "unknown referral urgency: urgent"},
      {payload({{"follow_up_at", "2024/01/05"}}), "target_date must be YYYY-MM-DD"},
      {payload({{"follow_up_at", "2024-01-5"}}), "target_date must be YYYY-MM-DD"},
      {payload({{"notes_local", std::string(4001, 'n')}}), "notes_local is too long"},
      {payload({{"request_id", std::string(129, 'r')}}), "request_id is too long"},
      {payload({{"case_id", "legacy"}}), "case_id or request_id does not exist"},
      {payload({{"request_id", "nope"}}), "case_id or request_id does not exist"},
  };
  for (const auto& c : refusals) EXPECT_EQ(t.err("db_create_referral", c.args), c.error);
  EXPECT_EQ(t.count("SELECT count(*) FROM referrals"), 0);

  FixedClock clock(300);
  // Blank optional fields are accepted but stored differently: request_id and follow_up_at become
  // NULL, referred_to_name becomes empty text.
  std::string r1 =
      t.ok("db_create_referral",
           payload({{"request_id", " "}, {"follow_up_at", "  "}, {"referred_to_name", " "}}));
  EXPECT_EQ(table_rows(t, "referrals"), r1 + "|" + file +
                                            "|<null>|crisis_center||Причина|normal|pending|300|"
                                            "<null>||300|300|\n");
  clock.tick();
  // This request was converted to the other case file, so a referral does not require its request
  // and case to belong together. The follow-up date is trimmed and checked for shape only, hence
  // month 13.
  std::string r2 = t.ok("db_create_referral", payload({{"case_id", "page-case"},
                                                       {"request_id", req},
                                                       {"follow_up_at", " 2024-13-01 "},
                                                       {"urgency", "crisis"}}));
  // Sets the clock back so that r3, though created last, ties with r1. Insertion order then cannot
  // explain the expected list: r2 at 301 first, then the other two by id.
  clock.set(300);
  std::string r3 = t.ok("db_create_referral", payload(Json::object()));

  auto ids = [&](Json args) {
    std::vector<std::string> out;
    for (const auto& r : t.ok("db_list_referrals", args)) out.push_back(r["id"]);
    return out;
  };
  EXPECT_EQ(ids(Json::object()),
            (std::vector<std::string>{r2, std::min(r1, r3), std::max(r1, r3)}));
  EXPECT_EQ(ids({{"caseId", nullptr}}).size(), 3u);
  EXPECT_EQ(ids({{"caseId", " page-case "}}), (std::vector<std::string>{r2}));
  EXPECT_EQ(ids({{"caseId", "unknown"}}), std::vector<std::string>{});
  // A null caseId lists everything and an unknown one gives an empty list, but a blank one is an
  // error.
  EXPECT_EQ(t.err("db_list_referrals", {{"caseId", " "}}), "case_id is required");
  EXPECT_TRUE(starts_with(t.call("db_list_referrals", {{"caseId", "page-case"}}).text,
                          R"([{"id":")" + r2 + R"(","case_id":"page-case","request_id":")" + req +
                              R"(","referred_to":"crisis_center","referred_to_name":"",)"
                              R"("reason_text":"Причина","urgency":"crisis","status":"pending",)"
                              R"("referred_at":"301","follow_up_at":"2024-13-01","notes_local":"",)"
                              R"("created_at":"301","updated_at":"301"}])"));

  auto update = [&](const std::string& id, Json p) {
    return t.call("db_update_referral_status", {{"referralId", id}, {"payload", p}});
  };
  EXPECT_EQ(update(r1, {{"status", "Sent"}}).text, "unknown referral status: Sent");
  EXPECT_EQ(update("nope", {{"status", "sent"}}).text, "referral not found");
  clock.set(400);
  EXPECT_TRUE(update(r1, {{"status", "sent"}, {"notes_local", " first "}}).ok);
  // Blank notes leave "first" in place. Sending the same status again is still accepted and
  // logged, which accounts for the two audit entries below.
  EXPECT_TRUE(update(r1, {{"status", "sent"}, {"notes_local", "  "}}).ok);
  EXPECT_EQ(t.count("SELECT count(*) FROM referrals WHERE id = '" + r1 +
                    "' AND notes_local = 'first' AND status = 'sent' AND updated_at = '400'"),
            1);
  EXPECT_EQ(t.count("SELECT count(*) FROM audit_log WHERE table_name = 'referrals' AND action = "
                    "'status_change' AND changed_fields = '{\"status\":{\"new\":\"sent\"}}'"),
            2);
  EXPECT_EQ(t.count("SELECT count(*) FROM audit_log WHERE record_id = 'nope'"), 0);
}

TEST(Conversion, CreatesTheCaseFileOnce) {
  TestDb t;
  FixedClock clock(900);
  std::string req = create_request(t, {{"subject_shadow_id", " shadow-7 "}});
  struct Case {
    Json payload;
    std::string error;
  };
  // An empty task kind is refused, while leaving it out falls back to other, as the conversion
  // below shows.
  const Case refusals[] = {
      {{{"primary_task_kind", ""}}, "unknown primary_task_kind: "},
      {{{"primary_task_kind", "Other"}}, "unknown primary_task_kind: Other"},
      {{{"notes_local", std::string(8001, 'n')}}, "notes_local is too long"},
      {{{"child_full_name_enc", " " + std::string(257, 'c')}}, "child_full_name_enc is too long"},
  };
  for (const auto& c : refusals) {
    EXPECT_EQ(t.err("db_convert_request_to_case", {{"requestId", req}, {"casePayload", c.payload}}),
              c.error);
  }
  // The id is not trimmed, so a leading space is reported the same way as an unknown request.
  for (const std::string& id : {std::string("nope"), " " + req}) {
    EXPECT_EQ(
        t.err("db_convert_request_to_case", {{"requestId", id}, {"casePayload", Json::object()}}),
        "request not found");
  }

  // The notes are 8002 characters as sent and 8000 once trimmed, so the limit applies to the
  // trimmed text.
  std::string file = convert(t, req, {{"notes_local", " " + std::string(8000, 'n') + " "}});
  EXPECT_EQ(table_rows(t, "case_files"),
            file + "|900|<null>|active|ru|1|other|" + std::string(8000, 'n') + "|\n");
  // No child name was given, so the trimmed subject_shadow_id of the request is stored in its
  // place.
  EXPECT_EQ(table_rows(t, "case_pii"), file + "|shadow-7|<null>|unspecified|[]|[]|[]|[]|\n");
  // The problem row gets a generated id of its own and takes its start time from the same clock as
  // the case file.
  EXPECT_EQ(t.count("SELECT count(*) FROM case_problems WHERE case_id = '" + file +
                    "' AND task_kind = 'other' AND since = '900' AND until IS NULL AND "
                    "notes_local = '' AND length(id) = 32 AND id != case_id"),
            1);
  EXPECT_EQ(table_rows(t, "case_subject_categories"), file + "|normal|1|\n");
  EXPECT_EQ(t.count("SELECT count(*) FROM request_log WHERE id = '" + req +
                    "' AND status = 'converted_to_case' AND case_id = '" + file +
                    "' AND closed_at = '900' AND close_reason IS NULL"),
            1);
  // Inserts into other tables are filtered out, which leaves the link in both directions: the case
  // file entry names the request, and the later request entry names the case.
  EXPECT_EQ(query_rows(t,
                       "SELECT action, table_name, record_id, changed_fields FROM audit_log "
                       "WHERE action != 'insert' OR table_name = 'case_files' ORDER BY rowid"),
            "insert|case_files|" + file + "|{\"request_id\":\"" + req + "\"}|\n" +
                "status_change|request_log|" + req + "|{\"case_id\":{\"new\":\"" + file +
                "\"},\"status\":{\"new\":\"converted_to_case\"}}|\n");
  // The first conversion set the status to converted_to_case, so a repeated call cannot create a
  // second file.
  EXPECT_EQ(
      t.err("db_convert_request_to_case", {{"requestId", req}, {"casePayload", Json::object()}}),
      "request already converted to case");

  // Closed requests must be reopened first; the given name wins over the shadow id.
  std::string closed = create_request(t);
  t.ok("db_update_request_status",
       {{"requestId", closed}, {"payload", {{"status", "closed_without_case"}}}});
  EXPECT_EQ(
      t.err("db_convert_request_to_case", {{"requestId", closed}, {"casePayload", Json::object()}}),
      "request is closed without case");
  t.ok("db_update_request_status", {{"requestId", closed}, {"payload", {{"status", "in_triage"}}}});
  std::string second = convert(
      t, closed, {{"child_full_name_enc", " Иван "}, {"primary_task_kind", "family_crisis"}});
  EXPECT_EQ(t.count("SELECT count(*) FROM case_pii WHERE case_id = '" + second +
                    "' AND child_full_name_enc = 'Иван'"),
            1);
  EXPECT_EQ(t.count("SELECT count(*) FROM case_files WHERE primary_task_kind = 'family_crisis'"),
            1);
  // Only the two successful conversions left a file; the refused attempts added none.
  EXPECT_EQ(t.count("SELECT count(*) FROM case_files"), 2);
}

TEST(Conversion, ReadFailureIsNotCalledNotFound) {
  TestDb t;
  std::string req = create_request(t);
  t.exec("CREATE TEMP TABLE request_log (id TEXT)");  // shadows the real table on this connection
  EXPECT_EQ(
      t.err("db_convert_request_to_case", {{"requestId", req}, {"casePayload", Json::object()}}),
      "sqlite read request failed: no such column: status");
  // The schema prefix makes sure that the temporary table is dropped and not the real one.
  t.exec("DROP TABLE temp.request_log");
  EXPECT_EQ(t.count("SELECT count(*) FROM case_files"), 0);
}

}  // namespace
}  // namespace kovrel
