// Strict UTF-8 check: no overlong forms, no surrogates, nothing above U+10FFFF.
#pragma once

#include <string_view>

namespace kovrel {

bool is_valid_utf8(std::string_view s);

}  // namespace kovrel
