// Package facts reported by app_meta and app_version.
#pragma once

namespace kovrel {
inline constexpr const char* kProductName = "Kovrel Terminal";
inline constexpr const char* kPackageName = "kovrel-terminal";
inline constexpr const char* kVersion = "0.0.1";
inline constexpr const char* kIdentifier = "school.kovrel.terminal";
inline constexpr const char* kDescription = "Kovrel Terminal — desktop app for school specialists.";
}  // namespace kovrel
