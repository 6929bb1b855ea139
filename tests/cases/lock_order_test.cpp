// With no open database: input errors come first where a command checks its
// input before taking the lock, "DB is locked" first where it takes the lock
// first, and an update with nothing to change answers without the database.
#include "case_fixtures.h"

namespace kovrel {
namespace {

using namespace testing;

TEST(LockOrder, InputChecksAgainstTheLock) {
  TestDb t;
  // From here a command can answer only from its arguments. Any expected text other than "DB is
  // locked" therefore shows that the command decided before it needed the connection.
  t.lock();
  struct Case {
    const char* command;
    Json args;
    // Successes and errors share this field because call() returns text for both. The "null" rows
    // are successful updates with no fields to change, and they succeed although no plan or step
    // with that id exists.
    std::string answer;  // error text, or the JSON of a success
  };
  const std::string locked = "DB is locked";
  // Many commands appear twice, once with bad input and once with input that passes, to fix both
  // sides of the order. For db_update_ipr, an empty payload gives "null", status "x" gives the
  // input error, and status "active" gets as far as the lock. A blank caseId shows how commands
  // differ: db_list_case_participants refuses it first, while db_delete_case reports the lock. An
  // empty array as payload counts as an object with no fields. The last row passes case_id instead
  // of caseId, and the missing key is reported ahead of the lock.
  const Case cases[] = {
      {"db_insert_case", case_args("c", {}, "{"),
       "invalid passport JSON: EOF while parsing an "
       "object at line 1 column 1"},
      {"db_insert_case", case_args("c", {alias("a", "pupil", 1, "x")}),
       "unknown alias role: pupil"},
      {"db_insert_case", case_args("c"), locked},
      {"db_delete_case", {{"caseId", " "}}, locked},
      {"db_list_case_summaries", Json::object(), locked},
      {"db_list_case_participants", {{"caseId", " "}}, "case_id is required"},
      {"db_list_case_aliases_local", {{"caseId", "c"}}, locked},
      {"db_get_case_artifacts", {{"caseId", ""}}, locked},
      {"db_list_people_changes", {{"limit", 0}}, "limit must be between 1 and 5000"},
      {"db_list_people_changes", {{"afterChange", -1}}, "afterChange must not be negative"},
      {"db_list_people_changes", {{"afterChange", 3}, {"limit", 1}}, locked},
      {"db_update_case_artifacts",
       {{"caseId", ""}, {"payload", {{"case_artifacts_json", ""}}}},
       "case_id is required"},
      {"db_get_case_ai_context", {{"caseId", "c"}}, locked},
      {"db_add_session_record",
       {{"recordId", "r"}, {"caseId", "c"}, {"contentJson", "{"}, {"isInitial", false}},
       "invalid session JSON: EOF while parsing an object at line 1 column 1"},
      {"db_list_session_records", {{"caseId", "c"}}, locked},
      {"db_create_ipr", {{"payload", {{"case_id", "c"}, {"title", ""}}}}, "title is required"},
      {"db_list_iprs", {{"caseId", "c"}}, locked},
      {"db_update_ipr", {{"iprId", "i"}, {"payload", Json::object()}}, "null"},
      {"db_update_ipr", {{"iprId", "i"}, {"payload", {{"status", "x"}}}}, "unknown ipr status: x"},
      {"db_update_ipr", {{"iprId", "i"}, {"payload", {{"status", "active"}}}}, locked},
      {"db_add_ipr_step",
       {{"payload", {{"ipr_id", "i"}, {"title", "s"}, {"target_date", "x"}}}},
       "target_date must be YYYY-MM-DD"},
      {"db_list_ipr_steps", {{"iprId", "i"}}, locked},
      {"db_update_ipr_step", {{"stepId", "s"}, {"payload", Json::array()}}, "null"},
      {"db_update_ipr_step",
       {{"stepId", "s"}, {"payload", {{"order_no", -1}}}},
       "order_no must be >= 0"},
      {"db_delete_ipr_step", {{"stepId", ""}}, locked},
      {"db_create_request",
       {{"payload", {{"source", "x"}, {"topic_text", "t"}}}},
       "unknown request source: x"},
      {"db_list_requests", {{"filter", {{"statuses", {"x"}}}}}, "unknown request status: x"},
      {"db_list_requests",
       {{"filter", {{"received_after", "soon"}}}},
       "received_after must be Unix seconds in ASCII digits"},
      {"db_list_requests", Json::object(), locked},
      {"db_update_request_status",
       {{"requestId", "r"}, {"payload", {{"status", "converted_to_case"}}}},
       "case_id is required when status is converted_to_case"},
      {"db_convert_request_to_case",
       {{"requestId", "r"}, {"casePayload", {{"primary_task_kind", "x"}}}},
       "unknown primary_task_kind: x"},
      {"db_convert_request_to_case", {{"requestId", "r"}, {"casePayload", Json::array()}}, locked},
      {"db_create_referral",
       {{"payload", {{"case_id", "c"}, {"referred_to", "x"}, {"reason_text", "r"}}}},
       "unknown referred_to: x"},
      {"db_list_referrals", {{"caseId", " "}}, locked},  // the lock comes first here
      {"db_update_referral_status",
       {{"referralId", "r"}, {"payload", {{"status", "x"}}}},
       "unknown referral status: x"},
      {"db_update_referral_status",
       {{"referralId", "r"}, {"payload", {{"status", "sent"}}}},
       locked},
      {"db_get_case_ai_context",
       {{"case_id", "c"}},
       "invalid args `caseId` for command `db_get_case_ai_context`: command "
       "db_get_case_ai_context missing required key caseId"},
  };
  // One TestDb serves every row, and since no row can reach a database, their order does not
  // matter. Moving a check to the other side of the lock in a command changes its text and fails
  // here. The message names only the command, so use the expected answer to tell apart rows that
  // share one.
  for (const auto& c : cases) EXPECT_EQ(t.call(c.command, c.args).text, c.answer) << c.command;
}

}  // namespace
}  // namespace kovrel
