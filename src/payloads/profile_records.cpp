/*
 * Reads the two profile saves and the audit-log filter by giving read_with the matching field
 * table; the result is the filled record or an error text.
 */
#include "payloads/profile_records.h"

namespace kovrel::payloads {

template <>
Read<OrgProfileInput> read_record<OrgProfileInput>(const Json& v) {
  return read_with<OrgProfileInput>(v, kOrgProfileInput);
}
template <>
Read<SpecialistProfileInput> read_record<SpecialistProfileInput>(const Json& v) {
  return read_with<SpecialistProfileInput>(v, kSpecialistProfileInput);
}
template <>
Read<AuditLogListFilter> read_record<AuditLogListFilter>(const Json& v) {
  return read_with<AuditLogListFilter>(v, kAuditLogListFilter);
}

}  // namespace kovrel::payloads
