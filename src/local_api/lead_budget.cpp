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

constexpr int64_t kPruneEvery = 3600;  // seconds

}  // namespace

LeadBudget::LeadBudget(LeadBudgetLimits limits, Now now, FreeSpace free_space)
    : limits_(limits),
      now_(now ? std::move(now) : Now(now_unix)),
      free_space_(free_space ? std::move(free_space) : FreeSpace(free_disk_bytes)) {}

Status LeadBudget::begin_run(DbHandle& db) {
  const int64_t now = now_();
  const int64_t since = (now / 60 - kWindowMinutes + 1) * 60;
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

bool LeadBudget::take(int64_t bytes) {
  if (day_total_ + bytes > limits_.day_bytes) return false;
  const auto need = static_cast<uint64_t>(bytes);
  if (free_ && (*free_ < need || *free_ - need < limits_.disk_reserve)) return false;
  if (free_) *free_ -= need;
  day_total_ += bytes;
  return true;
}

void LeadBudget::give_back(int64_t bytes) {
  day_total_ -= bytes;
  if (free_) *free_ += static_cast<uint64_t>(bytes);
}

}  // namespace kovrel
