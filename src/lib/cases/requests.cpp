/*
 * Creates, lists and updates rows of request_log. Each operation validates its input before it
 * opens the database, so a refused value leaves the table untouched. Creation stores the receipt
 * time together with its week bucket, and writes the row through with_audit. Listing first builds
 * a RequestQuery whose numbered placeholders must match the later order of binding, then runs it
 * in a transaction. A status update and its audit entry share one transaction.
 */
#include "lib/cases/requests.h"

#include <charconv>

#include "core/ids.h"
#include "core/text_rules.h"
#include "db/access.h"
#include "db/audit.h"
#include "db/query_rows.h"
#include "db/sql_rows.h"
#include "lib/cases/value_sets.h"

namespace kovrel {

// The week is counted in UTC by SQLite's %W, where days before the first Monday of a year fall in
// week 00. So "1704067200" (Monday, 1 January 2024) gives "2024-W01", and "1672531200" (Sunday, 1
// January 2023) gives "2023-W00".
std::expected<std::string, std::string> week_bucket_for(Connection& conn,
                                                        const std::string& unix_seconds) {
  auto st = conn.prepare("SELECT strftime('%Y-W%W', datetime(?1, 'unixepoch'))");
  if (!st) return std::unexpected(sql_failed("week_bucket", st.error()));
  st->bind(1, unix_seconds);
  auto row = st->step();
  if (!row) return std::unexpected(sql_failed("week_bucket", row.error()));
  return *row ? st->text(0) : std::string();
}

// The fields are checked one after another and the first bad one decides the error text. The
// source must match its set exactly, while the texts go through the length-limited helpers.
std::expected<std::string, std::string> db_create_request(
    const payloads::RequestCreateInput& payload, DbState& state) {
  if (auto s = check_one_of(payload.source, kRequestSources, "request source"); !s) {
    return std::unexpected(s.error());
  }
  auto topic = require_text(payload.topic_text, "topic_text", 4000);
  if (!topic) return std::unexpected(topic.error());
  auto shadow = optional_text(payload.subject_shadow_id, "subject_shadow_id", 120);
  if (!shadow) return std::unexpected(shadow.error());
  // Only an absent urgency becomes "normal"; an empty string that was sent is checked as it stands
  // and refused.
  std::string urgency = payload.urgency.value_or("normal");
  if (auto u = check_one_of(urgency, kUrgencies, "request urgency"); !u) {
    return std::unexpected(u.error());
  }
  auto notes = optional_text(payload.notes_local, "notes_local", 4000);
  if (!notes) return std::unexpected(notes.error());

  return with_db(state, [&](Connection& conn) {
    // The id is made before with_audit is called because the audit entry and the inserted row must
    // carry the same one.
    std::string id = new_id();
    std::string received_at = now_unix_text();
    return with_audit(
        conn, {"insert", "request_log", id}, [&]() -> std::expected<std::string, std::string> {
          // The bucket is computed from the very text stored as received_at, so the two columns
          // cannot disagree, even when a week ends during the call.
          auto week = week_bucket_for(conn, received_at);
          if (!week) return std::unexpected(week.error());
          static constexpr std::string_view kSql =
              "INSERT INTO request_log (id, received_at, week_bucket, source, subject_shadow_id, "
              "topic_text, urgency, status, notes_local) "
              "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 'open', ?8)";
          auto n = run_write(
              conn, kSql,
              [&](Statement& st) {
                st.bind(1, id).bind(2, received_at).bind(3, *week).bind(4, payload.source);
                st.bind(5, *shadow).bind(6, *topic).bind(7, urgency).bind(8, *notes);
              },
              failed_as("insert request_log"));
          if (!n) return std::unexpected(n.error());
          return id;
        });
  });
}

namespace {

// "?{k+1}, ?{k+2}, …", one per value.
std::string numbered_placeholders(size_t count, size_t k) {
  // `k` is the number of parameters already taken: a count of 2 with k = 3 gives "?4, ?5".
  std::string out;
  for (size_t n = 1; n <= count; ++n) {
    if (n > 1) out += ", ";
    out += "?" + std::to_string(k + n);
  }
  return out;
}

// The WHERE clause of the request list and its parameters, in order.
struct RequestQuery {
  // Joined with AND when the statement is put together; a row must meet them all.
  std::vector<std::string> conditions;
  std::vector<std::string> texts;         // bound first, as texts
  std::optional<int64_t> received_after;  // bound last, as an integer
};

// An absent or empty list adds no condition, so it means "no filter", not "match nothing". The
// column name goes into the SQL text itself and must be a literal from the caller; the values are
// bound. For example, statuses {"open", "in_triage"} give "status IN (?1, ?2)", and urgencies
// {"crisis"} added next give "urgency IN (?3)".
Status add_list_condition(RequestQuery& q, const std::optional<std::vector<std::string>>& list,
                          std::span<const std::string_view> set, std::string_view kind,
                          std::string_view column) {
  if (!list || list->empty()) return {};
  for (const std::string& v : *list) {
    if (auto c = check_one_of(v, set, kind); !c) return c;
  }
  // The placeholders are numbered from the present size of `texts`, so the condition must be built
  // before the values are appended.
  q.conditions.push_back(std::string(column) + " IN (" +
                         numbered_placeholders(list->size(), q.texts.size()) + ")");
  q.texts.insert(q.texts.end(), list->begin(), list->end());
  return {};
}

// Unix seconds as ASCII digits, compared with received_at as numbers.
Status add_received_after(RequestQuery& q, const std::optional<std::string>& value) {
  if (!value) return {};
  std::string_view t = trim_ws(*value);
  if (t.empty()) return {};
  int64_t seconds = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), seconds);
  // from_chars alone would accept a minus sign, so the digit test refuses "-5". The error code
  // catches a number too large for int64_t.
  bool digits = t.find_first_not_of("0123456789") == std::string_view::npos;
  if (!digits || ec != std::errc() || end != t.data() + t.size()) {
    return std::unexpected(std::string("received_after must be Unix seconds in ASCII digits"));
  }
  q.received_after = seconds;
  // The integer takes the number after the last text: with three texts it is ?4. A list condition
  // added later would claim the same number, so this step has to come last.
  q.conditions.push_back("CAST(received_at AS INTEGER) >= ?" + std::to_string(q.texts.size() + 1));
  return {};
}

// No filter at all gives a query without conditions, which lists every request. The calls keep the
// numbering order: status texts, urgency texts, then the time limit.
std::expected<RequestQuery, std::string> build_request_query(
    const std::optional<payloads::RequestListFilter>& filter) {
  RequestQuery q;
  if (!filter) return q;
  if (auto r =
          add_list_condition(q, filter->statuses, kRequestStatuses, "request status", "status");
      !r) {
    return std::unexpected(r.error());
  }
  if (auto r = add_list_condition(q, filter->urgencies, kUrgencies, "request urgency", "urgency");
      !r) {
    return std::unexpected(r.error());
  }
  if (auto r = add_received_after(q, filter->received_after); !r) return std::unexpected(r.error());
  return q;
}

}  // namespace

std::expected<json_writer::JsonText, std::string> db_list_requests(
    const std::optional<payloads::RequestListFilter>& filter, DbState& state) {
  auto q = build_request_query(filter);
  if (!q) return std::unexpected(q.error());
  // The columns stand in the order of ResultFields<RequestLogEntry>::list; change the two
  // together.
  std::string sql =
      "SELECT id, received_at, week_bucket, source, subject_shadow_id, topic_text, urgency, "
      "status, case_id, closed_at, close_reason, notes_local FROM request_log";
  for (size_t n = 0; n < q->conditions.size(); ++n) {
    sql += n == 0 ? " WHERE " : " AND ";
    sql += q->conditions[n];
  }
  // Newest first; the id settles the order of requests received in the same second.
  sql += " ORDER BY received_at DESC, id";
  static constexpr ListTexts kTexts{
      "sqlite prepare list_requests failed: ", "sqlite list_requests query failed: ",
      "sqlite list_requests row failed: "};
  using Answer = std::expected<json_writer::JsonText, std::string>;
  return with_db(state, [&](Connection& conn) -> Answer {
    // One read transaction: the count that sizes the answer is of the rows
    // it lists.
    return in_transaction(conn, [&]() -> Answer {
      auto st = conn.prepare(sql);
      if (!st) return std::unexpected(std::string(kTexts.prepare) + st.error());
      int idx = 1;
      for (const std::string& t : q->texts) st->bind(idx++, t);
      // After the loop `idx` is one past the last text, the number add_received_after put into its
      // condition.
      if (q->received_after) st->bind(idx, *q->received_after);
      // Unfiltered, the answer holds every row: sized for them at once. A
      // filtered list writes into the kept buffer as it comes.
      size_t rows = 0;
      // The count is only a size hint: if it fails, 0 is passed and the list is still produced.
      if (q->conditions.empty()) {
        rows = static_cast<size_t>(query_int(conn, "SELECT count(*) FROM request_log").value_or(0));
      }
      return write_rows(*st, kTexts, put_columns<RequestLogEntry>, rows);
    });
  });
}

// Changes the status of one request, with an optional reason and case id. Blank values of these
// two are turned into none, so they do not overwrite what the row already holds.
std::expected<void, std::string> db_update_request_status(
    const std::string& request_id, const payloads::RequestStatusUpdateInput& payload,
    DbState& state) {
  if (auto s = check_one_of(payload.status, kRequestStatuses, "request status"); !s) return s;
  auto reason = optional_text(payload.close_reason, "close_reason", 500);
  if (!reason) return std::unexpected(reason.error());
  std::optional<std::string> close_reason;
  if (!reason->empty()) close_reason = std::move(*reason);
  std::optional<std::string> case_id;
  if (payload.case_id && !is_blank(*payload.case_id)) {
    auto c = require_text(*payload.case_id, "case_id", 128);
    if (!c) return std::unexpected(c.error());
    case_id = std::move(*c);
  }
  bool closing = payload.status == "converted_to_case" || payload.status == "closed_without_case";
  // The id must come with the call, even when the row already has one.
  if (payload.status == "converted_to_case" && !case_id) {
    return std::unexpected(std::string("case_id is required when status is converted_to_case"));
  }

  return with_db(state, [&](Connection& conn) {
    std::string now = now_unix_text();
    return in_transaction(conn, [&]() -> Status {
      // COALESCE keeps the stored value where the update brings none. A move to 'open' or
      // 'in_triage' drops the close reason, even one sent with the call.
      static constexpr std::string_view kSql =
          "UPDATE request_log SET status = ?1, case_id = COALESCE(?2, case_id), "
          "closed_at = COALESCE(?3, closed_at), close_reason = CASE WHEN ?1 IN ('open', "
          "'in_triage') THEN NULL ELSE COALESCE(?4, close_reason) END WHERE id = ?5";
      auto n = run_write(
          conn, kSql,
          [&](Statement& st) {
            st.bind(1, payload.status).bind(2, case_id);
            // The time is passed only for the two closing statuses.
            st.bind(3, closing ? std::optional<std::string>(now) : std::nullopt);
            st.bind(4, close_reason).bind(5, request_id);
          },
          failed_as("update request_log"));
      if (!n) return std::unexpected(n.error());
      // SQLite counts a matched row as changed even when its values stay the same, so zero means
      // that no row has this id.
      if (*n == 0) return std::unexpected(std::string("request not found"));
      Json fields = {{"status", {{"new", payload.status}}}};
      // The audit action is "status_change" for a closing status and "update" for the other two.
      return write_audit_log(conn, closing ? "status_change" : "update", "request_log", request_id,
                             fields);
    });
  });
}

}  // namespace kovrel
