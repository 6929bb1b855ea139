/*
 * Reads and writes CalendarSlot through one field table, so that both directions use the same
 * layout.
 */
#include "payloads/calendar_slot.h"

namespace kovrel::payloads {

template <>
Read<CalendarSlot> read_record<CalendarSlot>(const Json& v) {
  return read_with<CalendarSlot>(v, kCalendarSlot);
}

void to_json(OJson& j, const CalendarSlot& s) { write_with(j, s, kCalendarSlot); }

}  // namespace kovrel::payloads
