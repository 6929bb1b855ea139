// The record of paths that the native open and save dialogs returned in this
// process. File commands accept only such paths, so a script in the page
// cannot name an arbitrary file. Thread-safe.
//
// A path is judged, and opened, as what it names: the real folder (links and
// ".." resolved) plus the file name. The grant is that resolution when the
// dialog returned the path; at use the path is resolved again, and a path
// whose resolution changed since (a folder replaced by a link) is refused.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace kovrel {

enum class DialogUse { open, save };

void remember_dialog_path(const std::filesystem::path& path, DialogUse use);
// The resolved path to open, or the refusal.
std::expected<std::filesystem::path, std::string> granted_dialog_path(
    const std::filesystem::path& path, DialogUse use);
void forget_dialog_paths();  // tests

// The real folder of `path` plus its file name.
std::filesystem::path resolve_dialog_path(const std::filesystem::path& path);

inline constexpr const char* kPathNotFromDialog = "path was not chosen in a file dialog";
inline constexpr const char* kPathChanged = "path has changed since it was chosen in a file dialog";

}  // namespace kovrel
