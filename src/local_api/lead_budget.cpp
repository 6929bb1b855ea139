/*
 * Decides lead by lead whether there is room to store it. begin_run comes first: it loads the
 * window's bytes and the free disk space, and every lead that take accepts is then charged to
 * both, so leads of one run count against each other. Sender shares live only in memory and carry
 * over from run to run. Refusals gather in a tally that the next run writes out.
 */
#include "local_api/lead_budget.h"

#include <system_error>

#include "core/ids.h"
#include "lib/inbox/leads.h"
#include "local_api/sender_address.h"

namespace kovrel {
namespace {

std::optional<uint64_t> free_disk_bytes(const std::filesystem::path& dir) {
  std::error_code ec;
  auto info = std::filesystem::space(dir, ec);
  if (ec) return std::nullopt;
  return info.available;
}

constexpr int64_t kPruneEvery = 3600;   // seconds
constexpr int64_t kSenderDay = 86'400;  // seconds

}  // namespace

LeadBudget::LeadBudget(LeadBudgetLimits limits, Now now, FreeSpace free_space)
    : limits_(limits),
      now_(now ? std::move(now) : Now(now_unix)),
      free_space_(free_space ? std::move(free_space) : FreeSpace(free_disk_bytes)) {}

Status LeadBudget::write_refusals(Connection& conn) {
  // The tally is emptied before the write, so refusals counted by another thread meanwhile
  // survive, and put_back adds to them instead of overwriting.
  const LeadRefusalCounts counts = refusals_.take();
  auto written = add_lead_refusals(conn, counts);
  if (!written) refusals_.put_back(counts);
  return written;
}

Status LeadBudget::begin_run(DbHandle& db) {
  (void)write_refusals(db.conn);
  const int64_t now = now_();
  // The window is 1,440 whole minutes, the current one included: at now = 172,830 the minute is
  // 2,880, so it starts with minute 1,441, at second 86,460.
  const int64_t since = (now / 60 - kWindowMinutes + 1) * 60;
  // A clock set back prunes at once instead of waiting until it passes the old mark again.
  if (now - pruned_at_ >= kPruneEvery || now < pruned_at_) {
    forget_lead_minutes_before(db.conn, since);
    pruned_at_ = now;
  }
  auto day = lead_bytes_since(db.conn, since);
  if (!day) return std::unexpected(day.error());
  day_total_ = *day;
  free_ = free_space_(db.path.parent_path());
  return {};
}

bool LeadBudget::fits_budget(const Sender* sender, int64_t bytes) const {
  const int64_t used = sender ? sender->bytes : 0;
  if (used + bytes > limits_.sender_bytes) return false;
  if (day_total_ + bytes <= limits_.day_bytes - limits_.fresh_reserve) return true;
  // The reserve: for the first leads of a sender the server can tell apart.
  const bool known = sender != nullptr || senders_.size() < kMaxSenders;
  // With the default limits this applies past 28 MiB: a sender that has taken 6 KiB may still add
  // 2 KiB, but not 3.
  return known && used + bytes <= limits_.fresh_sender_bytes &&
         day_total_ + bytes <= limits_.day_bytes;
}

bool LeadBudget::fits_disk(int64_t bytes) const {
  const auto need = static_cast<uint64_t>(bytes);
  // The first comparison keeps the unsigned subtraction from wrapping when the lead is larger than
  // the free space.
  return !free_ || (*free_ >= need && *free_ - need >= limits_.disk_reserve);
}

bool LeadBudget::take(std::string_view peer, int64_t bytes) {
  const int64_t now = now_();
  const std::string key = sender_of(peer);
  auto it = senders_.find(key);
  if (it != senders_.end() && (now - it->second.since >= kSenderDay || now < it->second.since)) {
    senders_.erase(it);
    it = senders_.end();
  }
  // A full table is swept at most once a minute, so that a flood of new
  // addresses does not make every lead walk it.
  if (it == senders_.end() && senders_.size() >= kMaxSenders && now - senders_swept_at_ >= 60) {
    std::erase_if(senders_, [&](const auto& kv) { return now - kv.second.since >= kSenderDay; });
    senders_swept_at_ = now;
  }
  Sender* sender = it == senders_.end() ? nullptr : &it->second;
  // A disk near its reserve refuses every lead: that is the reason told.
  if (!fits_disk(bytes)) {
    refusals_.count(LeadRefusal::disk);
    return false;
  }
  if (!fits_budget(sender, bytes)) {
    refusals_.count(LeadRefusal::budget);
    return false;
  }
  if (free_) *free_ -= static_cast<uint64_t>(bytes);
  day_total_ += bytes;
  if (sender) {
    sender->bytes += bytes;
  } else if (senders_.size() < kMaxSenders) {
    // With the table full the sender stays unrecorded, so its next lead is again judged as if it
    // had taken nothing.
    senders_.emplace(key, Sender{now, bytes});
  }
  return true;
}

void LeadBudget::give_back(int64_t bytes) {
  day_total_ -= bytes;
  if (free_) *free_ += static_cast<uint64_t>(bytes);
}

}  // namespace kovrel
