// Whole-file reads and crash-safe whole-file replacement for the
// configuration files of the application data folder.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace kovrel::files {

// "{description} (os error {number})".
std::string os_error_text(const std::error_code& ec);
std::string os_error_text(int err);

// The whole file's bytes; fails with the system's error text.
std::expected<std::string, std::string> read_file_bytes(const std::filesystem::path& path);
// The whole file as text; fails with the system's error text, or with
// "stream did not contain valid UTF-8" when the bytes are not UTF-8.
std::expected<std::string, std::string> read_text_file(const std::filesystem::path& path);

// Replaces the file's content with `text`: writes a temporary file in the
// same folder, flushes it to disk, renames it over `path` and flushes the
// folder, so an interrupted save leaves either the old or the new file.
// Fails with the system's error text; the old file then stays as it was.
std::expected<void, std::string> replace_file(const std::filesystem::path& path,
                                              std::string_view text);

// Test seam: the next replace_file stops after writing `bytes` bytes of its
// temporary file and fails as a crash would (the temporary file stays).
void simulate_interrupted_write(std::optional<size_t> bytes);

}  // namespace kovrel::files
