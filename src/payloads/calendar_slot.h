// One appointment of the specialist's calendar. Read from the `slot`
// argument and written back, as stored, by the calendar commands.
#pragma once

#include <cstdint>
#include <string>

#include "payloads/fields.h"
#include "payloads/record.h"

namespace kovrel::payloads {

struct CalendarSlot {
  std::string slot_id;
  std::string case_id;  // empty for a slot without a case
  std::string specialist_id;
  int64_t start_time = 0;  // Unix seconds
  int64_t end_time = 0;
  int64_t buffer_minutes = 0;
  int64_t recurrence_weeks = 0;
  std::string visit_status;
  std::string client_name;
  std::string notes;
};

// Fields in declaration order: array positions and the order of missing-field checks.
inline constexpr FieldDesc kCalendarSlotFields[] = {
    field<&CalendarSlot::slot_id>("slot_id"),
    field<&CalendarSlot::case_id>("case_id"),
    field<&CalendarSlot::specialist_id>("specialist_id"),
    field<&CalendarSlot::start_time>("start_time"),
    field<&CalendarSlot::end_time>("end_time"),
    field<&CalendarSlot::buffer_minutes>("buffer_minutes"),
    field<&CalendarSlot::recurrence_weeks>("recurrence_weeks"),
    field<&CalendarSlot::visit_status>("visit_status"),
    field<&CalendarSlot::client_name>("client_name"),
    field<&CalendarSlot::notes>("notes"),
};

inline constexpr auto kCalendarSlot = record_table("CalendarSlot", kCalendarSlotFields);

// The field tables the command contract lists.
inline std::span<const FieldDesc> record_fields(const CalendarSlot*) {
  return kCalendarSlot.fields;
}

template <>
Read<CalendarSlot> read_record<CalendarSlot>(const Json& v);

// One object with the ten fields in declaration order.
void to_json(OJson& j, const CalendarSlot& s);

}  // namespace kovrel::payloads
