// Binding rows of this command area (filled as its commands are built).
#include "lib/bind.h"

namespace kovrel {

std::span<const CommandRow> commands::case_rows() { return {}; }

}  // namespace kovrel
