// The record of paths that the native open and save dialogs returned in this
// process. File commands accept only such paths, so a script in the page
// cannot name an arbitrary file. Thread-safe.
#pragma once

#include <filesystem>

namespace kovrel::shell {

enum class DialogUse { open, save };

void remember_dialog_path(const std::filesystem::path& path, DialogUse use);
bool was_dialog_path(const std::filesystem::path& path, DialogUse use);
void forget_dialog_paths();  // tests

inline constexpr const char* kPathNotFromDialog = "path was not chosen in a file dialog";

}  // namespace kovrel::shell
