/*
 * Binds the five planning records to their field tables: each specialisation calls read_with,
 * which starts from a default-constructed record and returns it filled, or the error text.
 */
#include "payloads/planning_records.h"

namespace kovrel::payloads {

template <>
Read<GroupSessionUpdateInput> read_record<GroupSessionUpdateInput>(const Json& v) {
  return read_with<GroupSessionUpdateInput>(v, kGroupSessionUpdateInput);
}
template <>
Read<OrganizationProgramUpdateInput> read_record<OrganizationProgramUpdateInput>(const Json& v) {
  return read_with<OrganizationProgramUpdateInput>(v, kOrganizationProgramUpdateInput);
}
// Unlike the update readers, this one rejects an empty object, since three of its fields are
// required.
template <>
Read<YearPlanTaskCreateInput> read_record<YearPlanTaskCreateInput>(const Json& v) {
  return read_with<YearPlanTaskCreateInput>(v, kYearPlanTaskCreateInput);
}
template <>
Read<YearPlanTaskUpdateInput> read_record<YearPlanTaskUpdateInput>(const Json& v) {
  return read_with<YearPlanTaskUpdateInput>(v, kYearPlanTaskUpdateInput);
}
template <>
Read<AnnualReportInput> read_record<AnnualReportInput>(const Json& v) {
  return read_with<AnnualReportInput>(v, kAnnualReportInput);
}

}  // namespace kovrel::payloads
