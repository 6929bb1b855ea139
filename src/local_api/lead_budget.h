// The storage budget of the lead intake, so that case work never runs out
// of room because of what a website sends: a lead is refused with 507
// {"error":"inbox_full","ok":false} once the leads created within the last
// 24 hours (by the minute) take more than `day_bytes`, or while the disk of
// the open database's folder has less than `disk_reserve` free. Used on the
// server thread only, under the DbState lock.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "core/sqlite.h"
#include "core/state.h"

namespace kovrel {

inline constexpr int kInboxFullStatus = 507;  // Insufficient Storage
inline constexpr std::string_view kInboxFull = "inbox_full";

struct LeadBudgetLimits {
  int64_t day_bytes = 32 << 20;       // leads of the last 24 hours, as stored_lead_bytes counts
  uint64_t disk_reserve = 256 << 20;  // free space left to case work
};

class LeadBudget {
 public:
  using Now = std::function<int64_t()>;  // Unix seconds
  using FreeSpace = std::function<std::optional<uint64_t>(const std::filesystem::path&)>;
  static constexpr int64_t kWindowMinutes = 24 * 60;

  explicit LeadBudget(LeadBudgetLimits limits = {}, Now now = {}, FreeSpace free_space = {});

  // Opens a run of intakes on `db`, within the run's transaction: reads the
  // bytes of the last 24 hours' leads (at most 1,440 rows of lead_minutes)
  // and the free space of the database's folder; once an hour it also drops
  // the older minutes. A free space that cannot be read does not refuse
  // leads.
  Status begin_run(DbHandle& db);
  // Counts a lead of `bytes` and answers true when it fits in both budgets;
  // false (nothing counted): refuse it.
  bool take(int64_t bytes);
  // Gives back what take counted for a lead that was not stored after all.
  void give_back(int64_t bytes);

  int64_t day_bytes() const { return day_total_; }  // as of the current run

 private:
  LeadBudgetLimits limits_;
  Now now_;
  FreeSpace free_space_;
  int64_t day_total_ = 0;
  std::optional<uint64_t> free_;  // at the run's start, less what the run took
  int64_t pruned_at_ = 0;
};

}  // namespace kovrel
