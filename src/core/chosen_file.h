// Reading a file the user chose as no more than what the caller can take:
// a regular file (not a device, a pipe or a folder), at most `max_bytes`
// long, optionally beginning with given bytes. The file is opened once and
// every check is made on that open file, so nothing can be swapped in
// between; a pipe is opened without waiting for a writer. The first bytes
// are checked before the size, and no more than max_bytes + 1 bytes are ever
// read, whatever the file does meanwhile.
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace kovrel {

struct ChosenFileRefusal {
  enum class Kind {
    os_error,     // text: the os_error_text of the failing call
    not_regular,  // a device, a pipe, a socket or a folder
    wrong_start,  // shorter than `start`, or beginning otherwise
    too_large,    // longer than max_bytes
  };
  Kind kind;
  std::string text;
};

std::expected<std::string, ChosenFileRefusal> read_chosen_file(const std::filesystem::path& path,
                                                               size_t max_bytes,
                                                               std::string_view start = {});

}  // namespace kovrel
