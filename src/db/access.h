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

namespace detail {

// Opens with `begin`, runs `work`, closes with `end`; an error (or exception)
// runs `undo` while the connection is still in a transaction.
template <class F>
auto run_enclosed(Connection& conn, const char* begin, const char* end, const char* undo, F&& work)
    -> std::invoke_result_t<F> {
  if (auto b = conn.exec(begin); !b) return std::unexpected(tx_begin_error(b.error()));
  struct Undo {
    Connection& c;
    const char* sql;
    bool armed = true;
    ~Undo() {
      if (armed && c.in_transaction()) (void)c.exec(sql);
    }
  } guard{conn, undo};
  auto result = work();
  if (!result) return result;
  assert(conn.in_transaction());  // `work` must leave the transaction to its caller
  if (auto c = conn.exec(end); !c) return std::unexpected(tx_commit_error(c.error()));
  guard.armed = false;
  return result;
}

}  // namespace detail

// Runs `work` inside BEGIN DEFERRED ... COMMIT; any error (or exception)
// rolls back, so a failed command leaves stored data as it was.
template <class F>
auto in_transaction(Connection& conn, F&& work) -> std::invoke_result_t<F> {
  return detail::run_enclosed(conn, "BEGIN DEFERRED", "COMMIT", "ROLLBACK", std::forward<F>(work));
}

// Runs `work` inside a savepoint of the open transaction; an error (or
// exception) undoes only what `work` did, and the caller's transaction
// stays open.
template <class F>
auto in_savepoint(Connection& conn, F&& work) -> std::invoke_result_t<F> {
  return detail::run_enclosed(conn, "SAVEPOINT work", "RELEASE work",
                              "ROLLBACK TO work; RELEASE work", std::forward<F>(work));
}

}  // namespace kovrel
