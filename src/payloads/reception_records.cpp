/*
 * Ties the six reception records to their field tables: each specialisation passes its own table
 * to read_with and returns the filled record or the first error text.
 */
#include "payloads/reception_records.h"

namespace kovrel::payloads {

template <>
Read<RequestCreateInput> read_record<RequestCreateInput>(const Json& v) {
  return read_with<RequestCreateInput>(v, kRequestCreateInput);
}
template <>
Read<RequestListFilter> read_record<RequestListFilter>(const Json& v) {
  return read_with<RequestListFilter>(v, kRequestListFilter);
}
template <>
Read<RequestStatusUpdateInput> read_record<RequestStatusUpdateInput>(const Json& v) {
  return read_with<RequestStatusUpdateInput>(v, kRequestStatusUpdateInput);
}
// An empty object succeeds here, as all fields are optional, but a bare null fails: read_fields
// accepts only an object or an array.
template <>
Read<CaseFromRequestInput> read_record<CaseFromRequestInput>(const Json& v) {
  return read_with<CaseFromRequestInput>(v, kCaseFromRequestInput);
}
template <>
Read<ReferralCreateInput> read_record<ReferralCreateInput>(const Json& v) {
  return read_with<ReferralCreateInput>(v, kReferralCreateInput);
}
template <>
Read<ReferralStatusUpdateInput> read_record<ReferralStatusUpdateInput>(const Json& v) {
  return read_with<ReferralStatusUpdateInput>(v, kReferralStatusUpdateInput);
}

}  // namespace kovrel::payloads
