#include "local_api/lead_budget.h"

#include <system_error>

#include "core/ids.h"
#include "lib/inbox/leads.h"

namespace kovrel {
namespace {

std::optional<uint64_t> free_disk_bytes(const std::filesystem::path& dir) {
  std::error_code ec;
  auto info = std::filesystem::space(dir, ec);
  if (ec) return std::nullopt;
  return info.available;
}

// The database as opened: its file and its connection.
std::string key_of(const DbHandle& db) {
  return db.path.string() + "\n" + std::to_string(reinterpret_cast<uintptr_t>(db.conn.raw()));
}

}  // namespace

LeadBudget::LeadBudget(LeadBudgetLimits limits, Now now, FreeSpace free_space)
    : limits_(limits),
      now_(now ? std::move(now) : Now(now_unix)),
      free_space_(free_space ? std::move(free_space) : FreeSpace(free_disk_bytes)) {}

void LeadBudget::forget_before(int64_t minute) {
  while (!minutes_.empty() && minutes_.begin()->first < minute) {
    day_total_ -= minutes_.begin()->second;
    minutes_.erase(minutes_.begin());
  }
}

db::Status LeadBudget::begin_run(DbHandle& db) {
  const int64_t now = now_();
  run_minute_ = now / 60;
  const int64_t first_minute = run_minute_ - kWindowMinutes + 1;
  if (std::string key = key_of(db); key != db_key_) {
    auto minutes = lead_bytes_by_minute(db.conn, first_minute * 60);
    if (!minutes) return std::unexpected(minutes.error());
    minutes_.clear();
    day_total_ = 0;
    for (const LeadMinute& m : *minutes) {
      minutes_[m.minute] += m.bytes;
      day_total_ += m.bytes;
    }
    db_key_ = std::move(key);
  }
  forget_before(first_minute);
  free_ = free_space_(db.path.parent_path());
  return {};
}

bool LeadBudget::take(int64_t bytes) {
  if (day_total_ + bytes > limits_.day_bytes) return false;
  const auto need = static_cast<uint64_t>(bytes);
  if (free_ && (*free_ < need || *free_ - need < limits_.disk_reserve)) return false;
  if (free_) *free_ -= need;
  minutes_[run_minute_] += bytes;
  day_total_ += bytes;
  return true;
}

void LeadBudget::give_back(int64_t bytes) {
  minutes_[run_minute_] -= bytes;
  day_total_ -= bytes;
  if (free_) *free_ += static_cast<uint64_t>(bytes);
}

}  // namespace kovrel
