// The folders of the application's own data (the profiles, the
// configuration files, the web view's data and cache): no file the user
// chooses in a save dialog is written inside them, so a slip in the dialog
// cannot replace a profile's database. The process that knows the folders
// names them once at start through set_protected_folders (the data layer's
// protect_app_data does it from the application handle); every writer of a
// chosen file asks refuse_protected_target before it writes. Thread-safe.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "core/error_texts.h"

namespace kovrel {

// Replaces the set of protected folders (an empty list protects nothing).
void set_protected_folders(std::vector<std::filesystem::path> folders);

// kTargetInAppData when `target` lies in a protected folder, judged by where
// it really is: its folder with every link resolved, then the file itself
// followed when it is a link. A path that does not exist yet is judged by
// its folder. A folder counts as it is at the time of the call.
std::expected<void, std::string> refuse_protected_target(const std::filesystem::path& target);

}  // namespace kovrel
