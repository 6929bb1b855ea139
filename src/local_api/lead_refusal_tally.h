// The leads the inbox server refused and has not yet written to the
// profile's day counts (lead_refusal_days): counted by the HTTP thread (the
// rate) and the server thread (the budgets), written by the server thread
// within its next run of leads, or after a second without one.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "lib/inbox/lead_refusals.h"

namespace kovrel {

enum class LeadRefusal { budget, disk, rate };

class LeadRefusalTally {
 public:
  void count(LeadRefusal why) {
    counts_[static_cast<size_t>(why)].fetch_add(1, std::memory_order_relaxed);
  }
  bool any() const {
    for (const auto& c : counts_) {
      if (c.load(std::memory_order_relaxed) != 0) return true;
    }
    return false;
  }
  // What was counted since the last take; the tally starts again from zero.
  LeadRefusalCounts take() {
    return {counts_[0].exchange(0), counts_[1].exchange(0), counts_[2].exchange(0)};
  }
  // Counts again what a take gave and could not be written.
  void put_back(const LeadRefusalCounts& c) {
    counts_[0].fetch_add(c.budget);
    counts_[1].fetch_add(c.disk);
    counts_[2].fetch_add(c.rate);
  }

 private:
  std::array<std::atomic<int64_t>, 3> counts_{};
};

}  // namespace kovrel
