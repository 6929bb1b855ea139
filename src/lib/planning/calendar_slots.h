// Calendar slots (`calendar_slots`): appointments stored exactly as the page
// sends them; nothing is checked, trimmed or defaulted.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "core/state.h"
#include "payloads/calendar_slot.h"

namespace kovrel {

std::expected<payloads::CalendarSlot, std::string> db_save_calendar_slot(
    const payloads::CalendarSlot& slot, DbState& state);

// The slots of one case (when given) that start within [startEpoch or 0,
// endEpoch] (no upper bound when absent), in the order of the table scan.
std::expected<std::vector<payloads::CalendarSlot>, std::string> db_list_calendar_slots(
    const std::optional<std::string>& case_id, const std::optional<int64_t>& start_epoch,
    const std::optional<int64_t>& end_epoch, DbState& state);

std::expected<void, std::string> db_delete_calendar_slot(const std::string& slot_id,
                                                         DbState& state);

}  // namespace kovrel
