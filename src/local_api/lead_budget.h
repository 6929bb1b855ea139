// The storage budget of the lead intake, so that case work never runs out
// of room because of what a website sends, and no flood of leads shuts the
// intake to a genuine enquiry (docs/inbox.md). A lead is refused with 507
// {"error":"inbox_full","ok":false}
// - when its sender (sender_of its address) has taken `sender_bytes` within
//   the 24 hours since the sender's first lead the server took;
// - when the leads created within the last 24 hours (by the minute) take
//   more than `day_bytes` less `fresh_reserve`, unless the lead is among
//   the first of its sender: a sender that has taken at most
//   `fresh_sender_bytes`, this lead counted, may use the reserve up to
//   `day_bytes`;
// - or while the disk of the open database's folder has less than
//   `disk_reserve` free.
// What it refuses is counted in its tally, by reason. Used on the server
// thread only, under the DbState lock (the tally: from any thread).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/sqlite.h"
#include "core/state.h"
#include "local_api/lead_refusal_tally.h"

namespace kovrel {

inline constexpr int kInboxFullStatus = 507;  // Insufficient Storage
inline constexpr std::string_view kInboxFull = "inbox_full";

struct LeadBudgetLimits {
  int64_t day_bytes = 32 << 20;          // leads of the last 24 hours, as stored_lead_bytes counts
  int64_t sender_bytes = 512 << 10;      // one sender's leads in its 24 hours
  int64_t fresh_reserve = 4 << 20;       // of day_bytes, kept for the first leads of senders
  int64_t fresh_sender_bytes = 8 << 10;  // what a sender may have taken to use the reserve
  uint64_t disk_reserve = 256 << 20;     // free space left to case work
};

class LeadBudget {
 public:
  using Now = std::function<int64_t()>;  // Unix seconds
  using FreeSpace = std::function<std::optional<uint64_t>(const std::filesystem::path&)>;
  static constexpr int64_t kWindowMinutes = 24 * 60;
  // Senders remembered at most; past it, those whose 24 hours are over are
  // forgotten, and a sender that still finds no room is taken from the
  // general part of the budget only.
  static constexpr size_t kMaxSenders = 1 << 16;

  explicit LeadBudget(LeadBudgetLimits limits = {}, Now now = {}, FreeSpace free_space = {});

  // Opens a run of intakes on `db`, within the run's transaction: writes
  // the refusals counted since the last run to the day counts, reads the
  // bytes of the last 24 hours' leads (at most 1,440 rows of lead_minutes)
  // and the free space of the database's folder; once an hour it also
  // drops the older minutes. A free space that cannot be read does not
  // refuse leads, nor does a count that cannot be written (it is kept for
  // the next run).
  Status begin_run(DbHandle& db);
  // Counts a lead of `bytes` from client address `peer` and answers true
  // when it fits; false (nothing counted but the refusal): refuse it.
  bool take(std::string_view peer, int64_t bytes);
  // Gives back to the day what take counted for a lead that was not stored
  // after all. The sender's share keeps it: a failed store is rare, and the
  // share leaves room for the sender's next try.
  void give_back(int64_t bytes);

  // Writes the refusals counted so far to the day counts, on a connection
  // whose DbState lock the caller holds.
  Status write_refusals(Connection& conn);
  LeadRefusalTally& refusals() { return refusals_; }

  int64_t day_bytes() const { return day_total_; }  // as of the current run

 private:
  struct Sender {
    int64_t since = 0;  // Unix seconds of its first lead taken
    int64_t bytes = 0;
  };
  bool fits_budget(const Sender* sender, int64_t bytes) const;
  bool fits_disk(int64_t bytes) const;

  LeadBudgetLimits limits_;
  Now now_;
  FreeSpace free_space_;
  int64_t day_total_ = 0;
  std::optional<uint64_t> free_;  // at the run's start, less what the run took
  int64_t pruned_at_ = 0;
  std::unordered_map<std::string, Sender> senders_;
  int64_t senders_swept_at_ = 0;
  LeadRefusalTally refusals_;
};

}  // namespace kovrel
