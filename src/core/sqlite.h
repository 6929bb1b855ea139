// Thin RAII layer over the SQLite C interface of the SQLCipher build.
//
// Every value reaches SQL through a bound parameter. Errors come back as the
// engine's own message text. A Connection is not thread-safe: it is used only
// under the DbState lock (or by one thread in tests and tools).
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_context;
struct sqlite3_value;

namespace kovrel {

using Status = std::expected<void, std::string>;

// A scalar SQL function that a connection's schema needs (its triggers call
// it): deterministic and innocuous, UTF-8 arguments.
struct SqlFunction {
  const char* name;
  int nargs;
  void (*fn)(sqlite3_context*, int, sqlite3_value**);
};

// An argument of a SQL function as UTF-8 text: empty for NULL; valid until
// the function returns.
std::string_view value_text(sqlite3_value* v);

class Statement {
 public:
  Statement() = default;
  explicit Statement(sqlite3_stmt* s) : stmt_(s) {}
  ~Statement();
  Statement(Statement&& o) noexcept
      : stmt_(std::exchange(o.stmt_, nullptr)), bind_rc_(std::exchange(o.bind_rc_, 0)) {}
  Statement& operator=(Statement&& o) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Parameters are 1-based. Bind failures are reported by the next step().
  Statement& bind(int idx, std::string_view text);
  Statement& bind(int idx, const char* text) { return bind(idx, std::string_view(text)); }
  Statement& bind(int idx, const std::string& text) { return bind(idx, std::string_view(text)); }
  Statement& bind(int idx, int64_t v);
  Statement& bind(int idx, int v) { return bind(idx, static_cast<int64_t>(v)); }
  Statement& bind(int idx, double v);
  Statement& bind(int idx, bool v) { return bind(idx, static_cast<int64_t>(v ? 1 : 0)); }
  Statement& bind_null(int idx);
  template <class T>
  Statement& bind(int idx, const std::optional<T>& v) {
    return v ? bind(idx, *v) : bind_null(idx);
  }

  // true: a row is ready; false: done. Error: the engine's message.
  std::expected<bool, std::string> step();
  // Whether a bind since the last reset failed (step() then reports it).
  bool bind_failed() const { return bind_rc_ != 0; }
  // Runs to completion, ignoring rows.
  Status exec();
  void reset();

  int column_count() const;
  bool is_null(int col) const;
  std::string text(int col) const;  // NULL reads as ""
  std::optional<std::string> opt_text(int col) const;
  int64_t int64(int col) const;
  double real(int col) const;

  sqlite3_stmt* raw() const { return stmt_; }
  explicit operator bool() const { return stmt_ != nullptr; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int bind_rc_ = 0;  // first failing bind's result code
};

class Connection {
 public:
  Connection() = default;
  // Takes `h` over (closing it when destroyed) and installs the hook that
  // holds its commits (hold_commits).
  explicit Connection(sqlite3* h);
  ~Connection();
  Connection(Connection&& o) noexcept
      : db_(std::exchange(o.db_, nullptr)), commit_holds_(std::move(o.commit_holds_)) {}
  Connection& operator=(Connection&& o) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Opens (read-write, create) a file; flags are SQLITE_OPEN_* values.
  static std::expected<Connection, std::string> open(const std::string& path, int flags);
  static std::expected<Connection, std::string> open_memory();

  Status exec(const char* sql);  // one or more statements without parameters
  std::expected<Statement, std::string> prepare(std::string_view sql);

  // Makes `f` callable from SQL on this connection.
  Status install(const SqlFunction& f);

  int64_t changes() const;
  bool in_transaction() const;

  // While commits are held (by a transaction helper of db/access.h, around
  // the work it encloses), nothing the connection does is committed: a
  // statement that would commit, because the engine ended the transaction
  // by itself after a failure, fails instead and its change is undone.
  // Holds nest.
  void hold_commits();
  void release_commits();

  sqlite3* raw() const { return db_; }
  explicit operator bool() const { return db_ != nullptr; }

 private:
  sqlite3* db_ = nullptr;
  std::unique_ptr<int> commit_holds_;  // the commit hook's count, where moves leave it
};

}  // namespace kovrel
