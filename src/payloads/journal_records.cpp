/*
 * Reads the two journal update records by handing each one's field table to the generic reader
 * read_with.
 */
#include "payloads/journal_records.h"

namespace kovrel::payloads {

template <>
Read<WorkEntryUpdateInput> read_record<WorkEntryUpdateInput>(const Json& v) {
  return read_with<WorkEntryUpdateInput>(v, kWorkEntryUpdateInput);
}
template <>
Read<WorkLogUpdateInput> read_record<WorkLogUpdateInput>(const Json& v) {
  return read_with<WorkLogUpdateInput>(v, kWorkLogUpdateInput);
}

}  // namespace kovrel::payloads
