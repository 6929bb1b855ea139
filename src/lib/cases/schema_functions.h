// The SQL functions that the schema's triggers call, handed to the schema
// runner (db::migrate) and the unlock, which install them on every connection
// they migrate or open, so every such connection can write every table.
#pragma once

#include <span>

#include "core/sqlite.h"

namespace kovrel {

std::span<const SqlFunction> schema_functions();

}  // namespace kovrel
