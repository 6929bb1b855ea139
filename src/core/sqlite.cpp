/*
 * Wraps SQLite handles in owning objects and turns result codes into error strings. A Connection
 * opens a database and prepares Statements; values are bound, step() moves through the rows, and
 * the column readers fetch from the current one. Bind errors are kept in the statement and surface
 * at the next step(), so binds can be chained unchecked. Each open connection also has a counter
 * that its commit hook reads to refuse commits while holds are taken.
 */
#include "core/sqlite.h"

#include <sqlite3.h>

namespace kovrel {

// The text call comes first because it may convert the value, and the byte count must be that of
// the converted text.
std::string_view value_text(sqlite3_value* v) {
  const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
  return p ? std::string_view(p, static_cast<size_t>(sqlite3_value_bytes(v))) : std::string_view();
}

Statement::~Statement() {
  if (stmt_) sqlite3_finalize(stmt_);
}

Statement& Statement::operator=(Statement&& o) noexcept {
  if (this != &o) {
    if (stmt_) sqlite3_finalize(stmt_);
    stmt_ = std::exchange(o.stmt_, nullptr);
    bind_rc_ = std::exchange(o.bind_rc_, 0);
  }
  return *this;
}

// Later results leave the first bad code in place, so step() reports the earliest failure.
static void keep_first(int& slot, int rc) {
  if (slot == SQLITE_OK && rc != SQLITE_OK) slot = rc;
}

Statement& Statement::bind(int idx, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the caller's text may go away
  // before step().
  keep_first(bind_rc_, sqlite3_bind_text64(stmt_, idx, text.data(), text.size(), SQLITE_TRANSIENT,
                                           SQLITE_UTF8));
  return *this;
}
Statement& Statement::bind(int idx, int64_t v) {
  keep_first(bind_rc_, sqlite3_bind_int64(stmt_, idx, v));
  return *this;
}
Statement& Statement::bind(int idx, double v) {
  keep_first(bind_rc_, sqlite3_bind_double(stmt_, idx, v));
  return *this;
}
Statement& Statement::bind_null(int idx) {
  keep_first(bind_rc_, sqlite3_bind_null(stmt_, idx));
  return *this;
}

std::expected<bool, std::string> Statement::step() {
  sqlite3* db = sqlite3_db_handle(stmt_);
  // A failed bind stops the statement before it runs; SQLite would otherwise read an unset
  // parameter as NULL.
  if (bind_rc_ != SQLITE_OK) return std::unexpected(std::string(sqlite3_errstr(bind_rc_)));
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return std::unexpected(std::string(sqlite3_errmsg(db)));
}

Status Statement::exec() {
  for (;;) {
    auto r = step();
    if (!r) return std::unexpected(r.error());
    if (!*r) return {};
  }
}

void Statement::reset() {
  // sqlite3_reset keeps the bindings, hence the separate clear. Its result is dropped because it
  // repeats the error of the last step.
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  bind_rc_ = SQLITE_OK;
}

int Statement::column_count() const { return sqlite3_column_count(stmt_); }
bool Statement::is_null(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }

std::string Statement::text(int col) const {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
  if (!p) return {};
  return std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, col)));
}
std::optional<std::string> Statement::opt_text(int col) const {
  if (is_null(col)) return std::nullopt;
  return text(col);
}
int64_t Statement::int64(int col) const { return sqlite3_column_int64(stmt_, col); }
double Statement::real(int col) const { return sqlite3_column_double(stmt_, col); }

namespace {

// The commit hook: a commit while holds are taken becomes a rollback.
int refuse_held_commit(void* holds) { return *static_cast<const int*>(holds) > 0 ? 1 : 0; }

}  // namespace

Connection::Connection(sqlite3* h) : db_(h) {
  if (!h) return;
  // The count lives on the heap so that the address given to the hook stays the same when the
  // Connection is moved.
  commit_holds_ = std::make_unique<int>(0);
  sqlite3_commit_hook(h, refuse_held_commit, commit_holds_.get());
}

Connection::~Connection() {
  if (db_) sqlite3_close_v2(db_);
}

Connection& Connection::operator=(Connection&& o) noexcept {
  if (this != &o) {
    if (db_) sqlite3_close_v2(db_);
    db_ = std::exchange(o.db_, nullptr);
    commit_holds_ = std::move(o.commit_holds_);
  }
  return *this;
}

std::expected<Connection, std::string> Connection::open(const std::string& path, int flags) {
  sqlite3* h = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &h, flags, nullptr);
  // SQLite usually returns a handle even when opening fails; wrapping it before the check gets it
  // closed on the error path, after the message is copied.
  Connection c(h);
  if (rc != SQLITE_OK) {
    std::string msg = h ? sqlite3_errmsg(h) : sqlite3_errstr(rc);
    return std::unexpected(msg);
  }
  return c;
}

void Connection::hold_commits() {
  if (commit_holds_) ++*commit_holds_;
}
void Connection::release_commits() {
  if (commit_holds_ && *commit_holds_ > 0) --*commit_holds_;
}

std::expected<Connection, std::string> Connection::open_memory() {
  return open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

Status Connection::exec(const char* sql) {
  char* err = nullptr;
  int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    std::string msg = err ? err : sqlite3_errmsg(db_);
    sqlite3_free(err);
    return std::unexpected(msg);
  }
  return {};
}

std::expected<Statement, std::string> Connection::prepare(std::string_view sql) {
  sqlite3_stmt* s = nullptr;
  // Only the first statement in `sql` is compiled, and the rest is ignored; empty text or a lone
  // comment succeeds with a null Statement.
  int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &s, nullptr);
  if (rc != SQLITE_OK) {
    if (s) sqlite3_finalize(s);
    return std::unexpected(std::string(sqlite3_errmsg(db_)));
  }
  return Statement(s);
}

Status Connection::install(const SqlFunction& f) {
  int rc = sqlite3_create_function_v2(db_, f.name, f.nargs,
                                      SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                      nullptr, f.fn, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return std::unexpected(std::string(sqlite3_errmsg(db_)));
  return {};
}

// Counts the rows of the latest INSERT, UPDATE or DELETE, without those its triggers changed.
int64_t Connection::changes() const { return sqlite3_changes64(db_); }
bool Connection::in_transaction() const { return sqlite3_get_autocommit(db_) == 0; }

}  // namespace kovrel
