/*
 * Reads both configuration records through the shared reader, each by its field table, which
 * settles what may be missing.
 */
#include "payloads/config_records.h"

namespace kovrel::payloads {

template <>
Read<TerminalConfigInput> read_record<TerminalConfigInput>(const Json& v) {
  return read_with<TerminalConfigInput>(v, kTerminalConfigInput);
}
template <>
Read<InstallationMetaInput> read_record<InstallationMetaInput>(const Json& v) {
  return read_with<InstallationMetaInput>(v, kInstallationMetaInput);
}

}  // namespace kovrel::payloads
