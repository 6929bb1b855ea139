// The pseudonymous participant id of the monthly research contribution:
// an HMAC-SHA-256 of the terminal user id under a secret salt of this
// installation, kept in research_salt beside terminal_config.json. The salt
// never leaves the back end, so the id cannot be recomputed from the user id
// by anyone who receives it.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "core/app_handle.h"

namespace kovrel {

inline constexpr std::string_view kResearchSaltFile = "research_salt";

// 64 lower-case hexadecimal digits. The salt (32 random bytes written as
// hex) is created on first use; a file that does not hold 64 hex digits is
// refused rather than replaced, so the id never changes behind the user's
// back. Fails without a configuration.
std::expected<std::string, std::string> research_participant_id(AppHandle& app);

}  // namespace kovrel
