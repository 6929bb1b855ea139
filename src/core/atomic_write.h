// Replacing a file so that a failure never destroys what was there: the
// bytes go to a temporary file in the target's folder, are flushed to disk,
// and the temporary file is renamed over the target.
#pragma once

#include <cerrno>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace kovrel {

// "{description} (os error {n})", as system failures are reported.
std::string os_error_text(int err);

// Error: the os_error_text of the failing step; the target is unchanged.
// Temporary files that earlier, interrupted writes of the same target left
// in its folder are removed first.
std::expected<void, std::string> write_file_atomic(const std::filesystem::path& target,
                                                   std::string_view bytes);

// Whether a folder entry named `entry` is a temporary file of a write of the
// file named `name` (".NAME.<12 hex digits>.tmp").
bool is_temporary_of(std::string_view entry, std::string_view name);

// Whole file contents, or the os_error_text of the failure.
std::expected<std::string, std::string> read_file(const std::filesystem::path& path);

// Test seam: when set, writes fail after this many bytes with ENOSPC.
void set_write_failure_after_for_tests(long long bytes);

}  // namespace kovrel
