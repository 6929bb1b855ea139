// Shared application state: the open database and the inbox server record.
//
// Both are guarded by a mutex with a poisoned mark: when an exception leaves
// a scope that holds the lock, the mark is set as the lock is released and is
// never cleared. Callers that find it set answer with the state's poisoned
// text. All members are accessed only while `mu` is held; `holder` names the
// thread that holds it, so an assertion (on in every build) catches a
// command that takes the lock it already holds (which would wait for itself
// forever) and work that runs on the connection without the lock.
#pragma once

#include <atomic>
#include <cassert>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "core/error_texts.h"
#include "core/sqlite.h"

namespace kovrel {

// An open profile database: its file path and its keyed connection.
struct DbHandle {
  std::filesystem::path path;
  Connection conn;
};

struct DbState {
  std::mutex mu;
  std::atomic<std::thread::id> holder{};
  bool poisoned = false;
  std::optional<DbHandle> db;  // none while locked
};
using DbStateRef = std::shared_ptr<DbState>;

struct InboxServer;  // the running server (src/local_api)

struct InboxServerState {
  std::mutex mu;
  std::atomic<std::thread::id> holder{};
  bool poisoned = false;
  std::shared_ptr<InboxServer> server;  // none until the first unlock
};

inline constexpr const char* kDbPoisoned = "db state mutex poisoned";
inline constexpr const char* kInboxPoisoned = "inbox server mutex poisoned";

// Scoped lock that poisons its state when left by an exception.
template <class State>
class PoisonGuard {
 public:
  explicit PoisonGuard(State& s)
      : state_(s), lock_(acquire(s)), exceptions_(std::uncaught_exceptions()) {
    s.holder.store(std::this_thread::get_id(), std::memory_order_relaxed);
  }
  ~PoisonGuard() {
    if (std::uncaught_exceptions() > exceptions_) state_.poisoned = true;
    state_.holder.store(std::thread::id(), std::memory_order_relaxed);
  }
  PoisonGuard(const PoisonGuard&) = delete;
  PoisonGuard& operator=(const PoisonGuard&) = delete;

  bool poisoned() const { return state_.poisoned; }
  State& state() { return state_; }

 private:
  static std::unique_lock<std::mutex> acquire(State& s) {
    assert(s.holder.load(std::memory_order_relaxed) != std::this_thread::get_id() &&
           "the state's lock is already held by this thread");
    return std::unique_lock<std::mutex>(s.mu);
  }

  State& state_;
  std::unique_lock<std::mutex> lock_;
  int exceptions_;
};

// Whether the calling thread holds the state's lock (for debug assertions).
template <class State>
bool held_by_this_thread(const State& s) {
  return s.holder.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

}  // namespace kovrel
