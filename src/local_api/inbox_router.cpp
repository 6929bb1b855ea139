/*
 * Answers the inbox server's requests: a health check, the viewer page, the lead list behind a
 * Basic login, and the intake of leads by POST. route picks the handler for a single request,
 * while handle_inbox_requests can store a run of intakes in one transaction. Work on the database
 * goes through with_open_db, which turns an unusable database into an answer. The lead budget is
 * charged before each insert and given back for leads that end up not stored.
 */
#include "local_api/inbox_router.h"

#include <variant>

#include "core/ids.h"
#include "core/text_rules.h"
#include "core/utf8.h"
#include "db/access.h"
#include "lib/inbox/inbox_body.h"
#include "lib/inbox/leads.h"
#include "lib/inbox/site_portal.h"
#include "local_api/viewer_page.h"

namespace kovrel {
namespace {

constexpr std::string_view kService = "kovrel-terminal-inbox";
constexpr int64_t kListLimit = 100;
constexpr std::string_view kHealthPath = "/api/inbox/health";
constexpr std::string_view kViewerPath = "/inbox-viewer.html";
constexpr std::string_view kLeadsPath = "/api/inbox/leads";
constexpr std::string_view kIntakePrefix = "/api/inbox";

// The path alone, or followed by "?" and a query.
bool names(std::string_view target, std::string_view path) {
  // "/api/inbox/leads?x=1" names the leads path, "/api/inbox/leadsx" does not. The size test comes
  // first, so the index stays within the target.
  return target.starts_with(path) && (target.size() == path.size() || target[path.size()] == '?');
}

// Runs `work` on the open database under the DbState lock, with the
// server's codes for a poisoned lock and for no open database.
template <class T, class F>
std::variant<T, InboxAnswer> with_open_db(DbState& state, F&& work) {
  // The guard lives until `work` has returned, so the result must own its data and not point into
  // the database.
  PoisonGuard guard(state);
  if (guard.poisoned()) return error_answer(503, "db_state_poisoned");
  if (!state.db) return error_answer(503, "db_locked");
  return work(*state.db);
}

// Any caller on the network may ask, so the answer says nothing of the
// profile: not even whether its database is open.
InboxAnswer health() { return json_answer(200, Json{{"ok", true}, {"service", kService}}); }

InboxAnswer viewer_page() {
  InboxAnswer a;
  a.content_type = "text/html; charset=utf-8";
  a.body = std::string(inbox_viewer_html());
  a.headers = viewer_security_headers();
  return a;
}

InboxAnswer too_many_attempts(int64_t wait) {
  InboxAnswer a = error_answer(429, "too_many_attempts");
  a.headers.emplace_back("Retry-After", std::to_string(wait));
  return a;
}

// The order of the checks decides both the answer and what is counted. A blocked peer is turned
// away before its header is read, and a missing or malformed header gives 401 without counting as
// a failure. The login's block can be asked only once the login is known. During a block even the
// right password is refused, and no failure is added, so trying again does not lengthen the wait.
InboxAnswer lead_list(const InboxRequest& req, DbState& state, AuthThrottle& throttle) {
  using Leads = std::vector<Lead>;
  auto result = with_open_db<Leads>(state, [&](DbHandle& db) -> std::variant<Leads, InboxAnswer> {
    Connection& conn = db.conn;
    auto stored = read_inbox_credentials(conn);
    if (!stored) return error_answer(500, stored.error());
    if (is_blank(stored->login) || is_blank(stored->password)) {
      return error_answer(503, "inbox_credentials_not_configured");
    }
    if (auto wait = throttle.blocked_for(req.peer)) return too_many_attempts(*wait);
    auto given = parse_basic_auth(req.authorization);
    if (!given) return error_answer(401, "auth_required");
    if (auto wait = throttle.login_blocked_for(req.peer, given->user)) {
      return too_many_attempts(*wait);
    }
    // Both parts are always compared, so the time says nothing of which differed.
    bool user_ok = same_secret(given->user, stored->login);
    bool password_ok = same_secret(given->password, stored->password);
    if (!(user_ok && password_ok)) {
      throttle.failed(req.peer, given->user);
      return error_answer(401, "invalid_credentials");
    }
    throttle.succeeded(req.peer, given->user);
    auto leads = query_leads(conn, query_param_center_id(req.target).value_or(""), kListLimit);
    if (!leads) return error_answer(500, leads.error());
    return std::move(*leads);
  });
  if (auto* early = std::get_if<InboxAnswer>(&result)) return std::move(*early);
  // The lock is released by now, so building the JSON does not hold up other users of the
  // database.
  Json list = Json::array();
  for (const Lead& l : std::get<Leads>(result)) list.push_back(lead_sorted_json(l));
  return json_answer(200, Json{{"leads", std::move(list)}, {"ok", true}});
}

// The checks of a lead's body, which need no database: the lead to store,
// or the answer that refuses it.
std::variant<AcceptedLead, InboxAnswer> checked_lead(const InboxRequest& req) {
  if (!is_valid_utf8(req.body)) {
    return error_answer(400, "read body: stream did not contain valid UTF-8");
  }
  auto body = parse_inbox_body(req.body);
  if (!body) return error_answer(400, "invalid_json");
  auto lead = validate_inbox_body(*body);
  if (!lead) return error_answer(400, lead.error());
  return std::move(*lead);
}

// Adds the prefix only where the cause lacks it, so it never appears twice.
std::string insert_error(const std::string& cause) {
  return cause.starts_with("insert lead: ") ? cause : "insert lead: " + cause;
}

// Stores the run of lead intakes at the head of `reqs` (see
// handle_inbox_requests); answers at least the first of them.
std::vector<InboxAnswer> lead_intakes(std::span<const InboxRequest> reqs, DbState& state,
                                      LeadBudget& budget) {
  size_t n = 0;
  while (n < reqs.size() && is_lead_intake(reqs[n].method, reqs[n].target)) ++n;
  std::vector<std::variant<AcceptedLead, InboxAnswer>> leads;
  // Bodies are checked before the lock is taken, so parsing takes none of the time the database is
  // held.
  for (size_t i = 0; i < n; ++i) leads.push_back(checked_lead(reqs[i]));

  // Each lead handled below adds exactly one answer, so answers.size() is the index of the lead in
  // hand. The budget's peer lookup and `inserted` rely on this.
  std::vector<InboxAnswer> answers;
  auto stored = with_open_db<std::monostate>(
      state, [&](DbHandle& db) -> std::variant<std::monostate, InboxAnswer> {
        Connection& conn = db.conn;
        const auto locked_at = std::chrono::steady_clock::now();
        // Answered 200 (index, bytes counted), undone if the commit fails.
        std::vector<std::pair<size_t, int64_t>> inserted;
        auto tx = in_transaction(conn, [&]() -> Status {
          if (auto b = budget.begin_run(db); !b) return b;
          // Its pruning of old minutes may fail quietly, but not by ending
          // the transaction: then the run stores nothing.
          if (auto open = transaction_still_open(conn); !open) return open;
          for (const auto& lead : leads) {
            // The time limit counts only once there is an answer. Otherwise a slow start could end
            // the run with none, and the caller would get nowhere.
            if (!answers.empty() &&
                std::chrono::steady_clock::now() - locked_at >= kLeadRunBudget) {
              break;
            }
            if (const auto* refused = std::get_if<InboxAnswer>(&lead)) {
              answers.push_back(*refused);
              continue;
            }
            const auto& accepted = std::get<AcceptedLead>(lead);
            std::string id = new_uuid_v4();
            const int64_t bytes = stored_lead_bytes(id, accepted);
            // Charged before the insert, so a lead over the budget never reaches the database, and
            // the leads after it are still tried.
            if (!budget.take(reqs[answers.size()].peer, bytes)) {
              answers.push_back(error_answer(kInboxFullStatus, kInboxFull));
              continue;
            }
            // The savepoint confines a failed insert to its own lead: those stored earlier in the
            // run can still be committed.
            auto r = in_savepoint(conn, [&] { return insert_lead(conn, id, accepted); });
            if (!r) {
              // This lead is not in `inserted`, so the undo after a failed transaction does not
              // give its bytes back a second time.
              budget.give_back(bytes);
              answers.push_back(error_answer(500, insert_error(r.error())));
              // The engine ended the run's transaction (a disk fault): none
              // of the run is stored, and the run stops at this lead.
              if (!conn.in_transaction()) return std::unexpected(r.error());
              continue;
            }
            // Must come before the answer is added, while answers.size() is still this lead's
            // index.
            inserted.emplace_back(answers.size(), bytes);
            answers.push_back(json_answer(200, Json{{"lead_id", id}, {"ok", true}}));
          }
          return {};
        });
        if (!tx) {
          // Nothing of the run was stored; the leads after the one that
          // stopped it wait for the next run.
          for (auto [i, bytes] : inserted) {
            // If leads 0 and 2 were inserted and lead 1 was refused, a failed commit turns answers
            // 0 and 2 from 200 into 500, and lead 1 keeps its refusal.
            budget.give_back(bytes);
            answers[i] = error_answer(500, insert_error(tx.error()));
          }
          // No lead was reached, so the error is returned as the answer for the whole run and
          // handled below.
          if (answers.empty()) return error_answer(500, insert_error(tx.error()));
        }
        return std::monostate{};
      });
  if (auto* early = std::get_if<InboxAnswer>(&stored)) {
    // No database (or the transaction could not begin): every lead that
    // passed its checks gets that answer.
    answers.clear();
    // Unlike a run stopped partway, this answers all n intakes. A lead whose body was refused
    // keeps its own 400, since that did not depend on the database.
    for (auto& lead : leads) {
      if (auto* refused = std::get_if<InboxAnswer>(&lead)) {
        answers.push_back(std::move(*refused));
      } else {
        answers.push_back(*early);
      }
    }
  }
  return answers;
}

}  // namespace

const std::vector<std::pair<std::string, std::string>>& cors_headers() {
  static const std::vector<std::pair<std::string, std::string>> kHeaders = {
      {"Access-Control-Allow-Origin", "*"},
      {"Access-Control-Allow-Methods", "POST, OPTIONS, GET"},
      {"Access-Control-Allow-Headers", "Content-Type, Accept, Authorization"},
  };
  return kHeaders;
}

InboxAnswer json_answer(int status, const Json& value) {
  return InboxAnswer{status, "application/json", dump_compact(value), true, {}};
}

InboxAnswer error_answer(int status, std::string_view code) {
  return json_answer(status, Json{{"error", code}, {"ok", false}});
}

bool is_lead_list_request(std::string_view method, std::string_view target) {
  return (method == "GET" || method == "OPTIONS") && names(target, kLeadsPath);
}

bool is_viewer_page_target(std::string_view target) { return names(target, kViewerPath); }

// The first center_id wins, and its value is returned as sent, without percent-decoding:
// "?x=1&center_id=a%20b&center_id=7" gives "a%20b". A bare "center_id" without "=" gives an empty
// string, not none.
std::optional<std::string> query_param_center_id(std::string_view target) {
  size_t q = target.find('?');
  if (q == std::string_view::npos) return std::nullopt;
  std::string_view query = target.substr(q + 1);
  // A second "?" ends the query, so "?center_id=7?x" gives "7".
  query = query.substr(0, query.find('?'));
  while (true) {
    size_t amp = query.find('&');
    std::string_view piece = query.substr(0, amp);
    size_t eq = piece.find('=');
    if (piece.substr(0, eq) == "center_id") {
      return eq == std::string_view::npos ? std::string() : std::string(piece.substr(eq + 1));
    }
    if (amp == std::string_view::npos) return std::nullopt;
    query.remove_prefix(amp + 1);
  }
}

std::string new_uuid_v4() {
  unsigned char b[16];
  secure_random(b);
  // Sets the version and variant bits of a random UUID and leaves the other 122 bits random: 0xAB
  // becomes 0x4B here, and 0xFF in byte 8 becomes 0xBF.
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
  std::string hex = hex_lower(b);
  return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" +
         hex.substr(16, 4) + "-" + hex.substr(20);
}

namespace {

InboxAnswer route(const InboxRequest& req, DbState& db, InboxGuards& guards) {
  // Comes first, so OPTIONS gets 204 for any target and touches neither the database nor the
  // throttle.
  if (req.method == "OPTIONS") return InboxAnswer{204, "", "", true, {}};
  if (req.method == "GET") {
    if (names(req.target, kHealthPath)) return health();
    if (names(req.target, kViewerPath)) return viewer_page();
    if (names(req.target, kLeadsPath)) return lead_list(req, db, guards.throttle);
  }
  // A run of one: the first lead is answered whatever the time limit, so element 0 exists.
  if (is_lead_intake(req.method, req.target)) return lead_intakes({&req, 1}, db, guards.leads)[0];
  return error_answer(404, "not_found");
}

}  // namespace

InboxAnswer handle_inbox_request(const InboxRequest& req, DbState& db, InboxGuards& guards) {
  InboxAnswer a = route(req, db, guards);
  // Overrides the value the answer was built with: false for the lead list, its errors and its
  // OPTIONS reply, true for everything else.
  a.cors = !is_lead_list_request(req.method, req.target);
  return a;
}

// The answers belong to the first requests in order and may be fewer than `reqs`: a request that
// is no intake is answered alone, and a run ends at the first such request, at its time limit or
// at a disk fault. The caller has to pass the rest again.
std::vector<InboxAnswer> handle_inbox_requests(std::span<const InboxRequest> reqs, DbState& db,
                                               InboxGuards& guards) {
  if (reqs.empty()) return {};
  if (is_lead_intake(reqs.front().method, reqs.front().target)) {
    return lead_intakes(reqs, db, guards.leads);
  }
  return {handle_inbox_request(reqs.front(), db, guards)};
}

void write_lead_refusals(DbState& state, InboxGuards& guards) {
  // Looked at before the lock is taken, so a call with nothing to write does not wait for the
  // database.
  if (!guards.leads.refusals().any()) return;
  PoisonGuard guard(state);
  if (guard.poisoned() || !state.db) return;
  Connection& conn = state.db->conn;
  (void)in_transaction(conn, [&] { return guards.leads.write_refusals(conn); });
}

bool is_lead_intake(std::string_view method, std::string_view target) {
  // A prefix test, unlike names: a POST to "/api/inbox/leads" is an intake too.
  return method == "POST" && target.starts_with(kIntakePrefix);
}

}  // namespace kovrel
