/*
 * Builds one page of cases as JSON text, walking the cases by id and running three further queries
 * for each one it writes. The four statements are prepared once, before the first row is read; the
 * three per-case ones are then reset and bound again for every case. The ResultFields lists give
 * each row struct its columns, so one template writes all three kinds of row. Text is appended
 * straight to the answer as rows arrive, and a failure at any step returns an error in its place,
 * so half-written text never leaves the function.
 */
#include "lib/cases/people_sources.h"

#include <string_view>
#include <tuple>

#include "core/utf8.h"
#include "db/access.h"
#include "db/query_rows.h"

namespace kovrel {
namespace {

// The members of each part that the page's person readers use, and no more.
struct PeopleSourceAlias {
  std::string role;
  int64_t role_no = 0;
  std::string real_name;
};
struct PeopleSourcePlan {
  std::string artifacts_json;
};
struct PeopleSourceRecord {
  std::string content_json;
};

}  // namespace

// These specializations cannot stand in the unnamed namespace, which does not enclose the primary
// template, so it is closed above and reopened below.
template <>
struct ResultFields<PeopleSourceAlias> {
  static constexpr auto list = std::tuple{field("role", &PeopleSourceAlias::role),
                                          field("role_no", &PeopleSourceAlias::role_no),
                                          field("real_name", &PeopleSourceAlias::real_name)};
};
template <>
struct ResultFields<PeopleSourcePlan> {
  static constexpr auto list =
      std::tuple{field("artifacts_json", &PeopleSourcePlan::artifacts_json)};
};
template <>
struct ResultFields<PeopleSourceRecord> {
  static constexpr auto list = std::tuple{field("content_json", &PeopleSourceRecord::content_json)};
};

namespace {

// The cases of a page and one more, to tell whether another page follows.
constexpr std::string_view kFirstCasesSql =
    "SELECT case_id, case_artifacts_json FROM cases ORDER BY case_id LIMIT ?1";
// The strict comparison leaves out the cursor's own case, and cases added or removed between two
// pages do not shift the rest as an offset would. The limit is ?1 in both texts, so one bind
// serves either.
constexpr std::string_view kLaterCasesSql =
    "SELECT case_id, case_artifacts_json FROM cases WHERE case_id > ?2 ORDER BY case_id "
    "LIMIT ?1";
// The orders of the per-case commands the page read before.
constexpr std::string_view kAliasesSql =
    "SELECT role, role_no, real_name FROM pd_aliases WHERE case_id = ?1 ORDER BY role, role_no";
// The id settles the order of plans with the same updated_at.
constexpr std::string_view kPlansSql =
    "SELECT artifacts_json FROM iprs WHERE case_id = ?1 ORDER BY updated_at DESC, id";
constexpr std::string_view kRecordsSql =
    "SELECT content_json FROM session_records WHERE case_id = ?1 "
    "ORDER BY session_no ASC, recorded_at ASC";

constexpr ListTexts kPeopleSourcesTexts{
    "sqlite prepare list people sources failed: ", "sqlite query list people sources failed: ",
    "sqlite read list people sources failed: "};

std::expected<db::Statement, std::string> prepare_source(db::Connection& conn,
                                                         std::string_view sql) {
  auto st = conn.prepare(sql);
  if (!st) return std::unexpected(std::string(kPeopleSourcesTexts.prepare) + st.error());
  return st;
}

// One case's rows of `st` as a JSON list of R's objects.
template <ResultRecord R>
db::Status put_case_rows(std::string& out, db::Statement& st, std::string_view case_id) {
  // The statement still stands on the previous case's rows, and SQLite takes new bindings only
  // after a reset.
  st.reset();
  st.bind(1, case_id);
  out.push_back('[');
  for (bool first = true;; first = false) {
    auto more = st.step();
    if (!more) {
      // The result of bind is not checked above; a failed bind is told apart here, once step has
      // failed.
      const auto& prefix = st.bind_failed() ? kPeopleSourcesTexts.query : kPeopleSourcesTexts.row;
      return std::unexpected(std::string(prefix) + more.error());
    }
    if (!*more) break;
    if (!first) out.push_back(',');
    RowReader r{st};
    put_columns<R>(out, r);
    if (r.error) return std::unexpected(std::string(kPeopleSourcesTexts.row) + *r.error);
  }
  out.push_back(']');
  return {};
}

}  // namespace

std::expected<json_writer::JsonText, std::string> db_list_people_sources(
    const std::optional<std::string>& after_case_id, const std::optional<int64_t>& limit,
    DbState& state) {
  const int64_t page = limit.value_or(kPeopleSourcesMaxLimit);
  // Checked before the database is touched; it also keeps page + 1 below at 201 or less.
  if (page < 1 || page > kPeopleSourcesMaxLimit) {
    return std::unexpected("limit must be between 1 and " + std::to_string(kPeopleSourcesMaxLimit));
  }
  using Answer = std::expected<json_writer::JsonText, std::string>;
  return with_db(state, [&](db::Connection& conn) -> Answer {
    // One read transaction: the page's parts are of one moment.
    return in_transaction(conn, [&]() -> Answer {
      auto cases = prepare_source(conn, after_case_id ? kLaterCasesSql : kFirstCasesSql);
      if (!cases) return std::unexpected(cases.error());
      auto aliases = prepare_source(conn, kAliasesSql);
      if (!aliases) return std::unexpected(aliases.error());
      auto plans = prepare_source(conn, kPlansSql);
      if (!plans) return std::unexpected(plans.error());
      auto records = prepare_source(conn, kRecordsSql);
      if (!records) return std::unexpected(records.error());
      // With a limit of 200 this asks for 201 rows: a 201st only proves that more follow, while
      // exactly 200 end the loop with a null cursor.
      cases->bind(1, page + 1);
      if (after_case_id) cases->bind(2, *after_case_id);

      json_writer::JsonText answer{json_writer::answer_buffer(0)};
      std::string& out = answer.text;
      out += "{\"cases\":[";
      std::string last;
      bool more_follow = false;
      for (int64_t n = 0;; ++n) {
        auto row = cases->step();
        if (!row) {
          const auto& prefix =
              cases->bind_failed() ? kPeopleSourcesTexts.query : kPeopleSourcesTexts.row;
          return std::unexpected(std::string(prefix) + row.error());
        }
        if (!*row) break;
        // The extra row is left unread, so its columns are checked only when the next page reaches
        // it.
        if (n == page) {
          more_follow = true;
          break;
        }
        RowReader r{*cases};
        // Both views are used before `cases` steps again; stepping the other statements does not
        // disturb its row.
        std::string_view case_id = r.text_view(0);
        std::string_view artifacts = r.text_view(1);
        if (r.error) return std::unexpected(std::string(kPeopleSourcesTexts.row) + *r.error);
        // The answer carries the id as JSON text, where invalid bytes would be
        // replaced: the next page would then start from another id and could
        // pass over cases.
        if (!is_valid_utf8(case_id)) {
          return std::unexpected(std::string(kPeopleSourcesTexts.row) +
                                 "a case id is not valid UTF-8");
        }
        if (n > 0) out.push_back(',');
        out += "{\"case_id\":";
        json_writer::put_string(out, case_id);
        out += ",\"aliases\":";
        if (auto s = put_case_rows<PeopleSourceAlias>(out, *aliases, case_id); !s)
          return std::unexpected(s.error());
        out += ",\"case_artifacts_json\":";
        // Stored JSON goes in as one escaped string, so its reader has to parse it a second time.
        json_writer::put_string(out, artifacts);
        out += ",\"iprs\":";
        if (auto s = put_case_rows<PeopleSourcePlan>(out, *plans, case_id); !s)
          return std::unexpected(s.error());
        out += ",\"session_records\":";
        if (auto s = put_case_rows<PeopleSourceRecord>(out, *records, case_id); !s)
          return std::unexpected(s.error());
        out.push_back('}');
        // A copy, because the view does not outlive the row.
        last.assign(case_id);
        // Tested only after a whole case is written, so even one oversized case gets through and
        // each such page moves the cursor on.
        if (out.size() > kPeopleSourcesPageBytes) {
          more_follow = true;
          break;
        }
      }
      out += "],\"next_after_case_id\":";
      // Both ways of setting more_follow come after at least one written case, so `last` holds
      // that case's id.
      if (more_follow) {
        json_writer::put_string(out, last);
      } else {
        out += "null";
      }
      out.push_back('}');
      return answer;
    });
  });
}

}  // namespace kovrel
