/*
 * Gathers three SQL functions in a static array, built on the first call, so the returned span
 * stays valid afterwards.
 */
#include "lib/cases/schema_functions.h"

#include <array>

#include "lib/cases/case_labels.h"
#include "lib/cases/people_rows.h"
#include "lib/cases/registry_list.h"

namespace kovrel {

std::span<const SqlFunction> schema_functions() {
  static const std::array<SqlFunction, 3> kFunctions = {
      registry_list_function(), case_label_function(), people_of_function()};
  return kFunctions;
}

}  // namespace kovrel
