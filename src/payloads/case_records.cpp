/*
 * Each specialization hands its record's own field table to the shared reader, so the tables
 * decide which fields are required and in what order they stand. A new field needs a member and a
 * table entry in the header; a new record also needs a specialization here and its declaration
 * there.
 */
#include "payloads/case_records.h"

namespace kovrel::payloads {

template <>
Read<AliasInput> read_record<AliasInput>(const Json& v) {
  return read_with<AliasInput>(v, kAliasInput);
}
template <>
Read<RegistrySubjectInput> read_record<RegistrySubjectInput>(const Json& v) {
  return read_with<RegistrySubjectInput>(v, kRegistrySubjectInput);
}
template <>
Read<CaseArtifactsUpdateInput> read_record<CaseArtifactsUpdateInput>(const Json& v) {
  return read_with<CaseArtifactsUpdateInput>(v, kCaseArtifactsUpdateInput);
}
template <>
Read<IprCreateInput> read_record<IprCreateInput>(const Json& v) {
  return read_with<IprCreateInput>(v, kIprCreateInput);
}
template <>
Read<IprUpdateInput> read_record<IprUpdateInput>(const Json& v) {
  return read_with<IprUpdateInput>(v, kIprUpdateInput);
}
template <>
Read<IprStepCreateInput> read_record<IprStepCreateInput>(const Json& v) {
  return read_with<IprStepCreateInput>(v, kIprStepCreateInput);
}
template <>
Read<IprStepUpdateInput> read_record<IprStepUpdateInput>(const Json& v) {
  return read_with<IprStepUpdateInput>(v, kIprStepUpdateInput);
}

}  // namespace kovrel::payloads
