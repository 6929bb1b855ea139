// Application commands: fixed facts about the program.
#include <string>

#include "core/version.h"
#include "lib/bind.h"

namespace kovrel {
namespace {

struct AppMeta {
  std::string name, version, crate_built;
};
void to_json(OJson& j, const AppMeta& m) {
  j = OJson{{"name", m.name}, {"version", m.version}, {"crate_built", m.crate_built}};
}

// The values fill the members in declaration order, so reordering AppMeta's strings would shift
// them without a compile error.
AppMeta app_meta() { return {kPackageName, kVersion, kDescription}; }
std::string app_version() { return kVersion; }

const CommandRow kRows[] = {
    {"app_meta", bind<app_meta>},
    {"app_version", bind<app_version>},
};

}  // namespace

// The span views kRows, whose static storage keeps it valid after the return.
std::span<const CommandRow> commands::app_rows() { return kRows; }

}  // namespace kovrel
