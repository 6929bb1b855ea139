// Start-up builds the application context on a thread of its own with an
// 8 MiB stack and waits for it; the main thread does nothing meanwhile.
#pragma once

#include <cstddef>
#include <expected>
#include <string>

#include "shell/app_context.h"

namespace kovrel::shell {

inline constexpr size_t kContextThreadStack = 8 * 1024 * 1024;
inline constexpr const char* kContextThreadName = "gen-app-context";

using ContextBuild = AppContext (*)(AssetTable);

// The built context, or the fatal start-up message: "unable to create
// thread with 8MiB stack: …" when the thread cannot be made, or a line
// saying that the context failed during its creation when the build threw.
std::expected<AppContext, std::string> build_context_on_thread(
    AssetTable assets, ContextBuild build = build_app_context);

}  // namespace kovrel::shell
