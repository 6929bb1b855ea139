// The one rule by which commands use the open database, and the deferred
// transaction that multi-statement writes run in.
//
// with_db: takes the DbState lock; "db state mutex poisoned" first, then
// "DB is locked"; otherwise runs `work` on the stored connection with the
// lock held until it returns. An exception thrown by `work` poisons the lock.
// with_db_if_open: the same for work that runs while locked too.
#pragma once

#include <cassert>
#include <expected>
#include <string>
#include <type_traits>
#include <utility>

#include "core/sqlite.h"
#include "core/state.h"

namespace kovrel {

template <class F>
auto with_db(DbState& state, F&& work) -> std::invoke_result_t<F, Connection&> {
  PoisonGuard guard(state);
  if (guard.poisoned()) return std::unexpected(std::string(kDbPoisoned));
  if (!state.db) return std::unexpected(std::string(kDbLocked));
  assert(held_by_this_thread(state));
  return work(state.db->conn);
}

// As with_db for work that also has a meaning while no database is open
// (the configuration, whose registry keys are the open profile's): `work`
// gets the stored connection, or nullptr while locked, with the lock held
// either way. Only a poisoned lock is an error.
template <class F>
auto with_db_if_open(DbState& state, F&& work) -> std::invoke_result_t<F, Connection*> {
  PoisonGuard guard(state);
  if (guard.poisoned()) return std::unexpected(std::string(kDbPoisoned));
  assert(held_by_this_thread(state));
  return work(state.db ? &state.db->conn : nullptr);
}

inline std::string tx_begin_error(const std::string& cause) {
  return "sqlite tx begin failed: " + cause;
}
inline std::string tx_commit_error(const std::string& cause) {
  return "sqlite tx commit failed: " + cause;
}

// A transaction the engine ended by itself is a failure. After an I/O
// error, a full disk, no memory or an interrupt (SQLITE_IOERR, SQLITE_FULL,
// SQLITE_NOMEM, SQLITE_INTERRUPT, SQLITE_CORRUPT) SQLite may roll the whole
// transaction back, leaving the connection in autocommit mode; nothing of
// it is stored then, and nothing may be written after it (every statement
// would commit on its own). The helpers below answer such a transaction
// with an error, and hold the connection's commits while their work runs,
// so a statement run after it fails instead of committing.
inline constexpr const char* kTxEndedByEngine = "cannot commit - no transaction is active";

// The error for work that finds its transaction ended, or nothing while it
// is open.
inline Status transaction_still_open(const Connection& conn) {
  if (conn.in_transaction()) return {};
  return std::unexpected(tx_commit_error(kTxEndedByEngine));
}

namespace detail {

enum class Enclosure { transaction, savepoint };

// Opens a transaction or a savepoint, runs `work`, closes it; an error (or
// exception) undoes what `work` did while there is still something to undo.
// When the engine ended the transaction while `work` ran, the answer is
// `work`'s error, or kTxEndedByEngine when `work` noticed nothing.
template <class F>
auto run_enclosed(Connection& conn, Enclosure kind, F&& work) -> std::invoke_result_t<F> {
  const bool outer = kind == Enclosure::transaction;
  // A savepoint outside a transaction would begin and commit one of its own.
  if (!outer && !conn.in_transaction()) {
    return std::unexpected(tx_begin_error("no transaction is open"));
  }
  if (auto b = conn.exec(outer ? "BEGIN DEFERRED" : "SAVEPOINT work"); !b) {
    return std::unexpected(tx_begin_error(b.error()));
  }
  struct Undo {
    Connection& c;
    const char* sql;
    bool holding;
    bool armed = true;
    void release() {
      if (holding) c.release_commits();
      holding = false;
    }
    ~Undo() {
      release();
      if (armed && c.in_transaction()) (void)c.exec(sql);
    }
  } guard{conn, outer ? "ROLLBACK" : "ROLLBACK TO work; RELEASE work", outer};
  if (outer) conn.hold_commits();
  auto result = work();
  if (!conn.in_transaction()) {
    guard.armed = false;  // the engine rolled it all back: nothing to undo
    if (!result) return result;
    return std::unexpected(tx_commit_error(kTxEndedByEngine));
  }
  if (!result) return result;
  guard.release();
  if (auto c = conn.exec(outer ? "COMMIT" : "RELEASE work"); !c) {
    return std::unexpected(tx_commit_error(c.error()));
  }
  guard.armed = false;
  return result;
}

}  // namespace detail

// Runs `work` inside BEGIN DEFERRED ... COMMIT; any error (or exception)
// rolls back, so a failed command leaves stored data as it was. A
// transaction the engine ended by itself is an error too, and nothing `work`
// runs after that is committed.
template <class F>
auto in_transaction(Connection& conn, F&& work) -> std::invoke_result_t<F> {
  return detail::run_enclosed(conn, detail::Enclosure::transaction, std::forward<F>(work));
}

// Runs `work` inside a savepoint of the open transaction; an error (or
// exception) undoes only what `work` did, and the caller's transaction
// stays open, unless the engine ended it: a caller goes on after a failed
// savepoint only while conn.in_transaction() (else its own work fails with
// the savepoint's error). No transaction open: tx_begin_error.
template <class F>
auto in_savepoint(Connection& conn, F&& work) -> std::invoke_result_t<F> {
  return detail::run_enclosed(conn, detail::Enclosure::savepoint, std::forward<F>(work));
}

}  // namespace kovrel
