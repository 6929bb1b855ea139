/*
 * Turns a type's mangled name into readable text for registry errors, falling back to the raw name
 * when demangling fails.
 */
#include "shell/state_registry.h"

#include <cxxabi.h>

#include <cstdlib>

namespace kovrel::shell {

std::string type_name(const std::type_info& type) {
  int status = 0;
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string out = status == 0 && name ? name : type.name();
  std::free(name);
  return out;
}

}  // namespace kovrel::shell
