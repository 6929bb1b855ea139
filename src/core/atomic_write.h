// Replacing a file so that a failure never destroys what was there: the
// bytes go to a temporary file in the target's folder, are flushed to disk,
// and the temporary file is renamed over the target.
#pragma once

#include <cerrno>
#include <expected>
#include <filesystem>
#include <optional>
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

// The same write in parts, for bytes made as they are written:
// begin_atomic_write opens the temporary file, append_atomic writes to it,
// commit_atomic_write flushes it and renames it over the target. A write that
// fails or is never committed leaves the target unchanged, and its
// temporary file is removed (at the latest when the record is destroyed).
struct AtomicWrite {
  std::filesystem::path target, dir, tmp;
  int fd = -1;
  size_t written = 0;

  AtomicWrite() = default;
  AtomicWrite(AtomicWrite&& other) noexcept;
  AtomicWrite& operator=(AtomicWrite&&) = delete;
  ~AtomicWrite();
};
std::expected<AtomicWrite, std::string> begin_atomic_write(const std::filesystem::path& target);
std::expected<void, std::string> append_atomic(AtomicWrite& w, std::string_view bytes);
std::expected<void, std::string> commit_atomic_write(AtomicWrite& w);

// Whether a folder entry named `entry` is a temporary file of a write of the
// file named `name` (".NAME.<12 hex digits>.tmp").
bool is_temporary_of(std::string_view entry, std::string_view name);
// The NAME of a folder entry named as the temporary file of a write of some
// file (".NAME.<12 hex digits>.tmp", NAME not empty); none for any other entry.
std::optional<std::string_view> temporary_target(std::string_view entry);

// Whole file contents, or the os_error_text of the failure.
std::expected<std::string, std::string> read_file(const std::filesystem::path& path);

// Test seam: when set, writes fail after this many bytes with ENOSPC.
void set_write_failure_after_for_tests(long long bytes);

}  // namespace kovrel
