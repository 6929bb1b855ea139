/*
 * Reads whole files through POSIX descriptors and replaces them by way of a temporary file and a
 * rename. The text read is the byte read followed by a UTF-8 check. Descriptors sit in a small
 * owner that closes them on early returns, and one global holds a cut that the next replacement
 * takes and clears.
 */
#include "db/file_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>

#include "db/ids.h"

namespace kovrel::files {
namespace {

// -1 means no cut is pending; 0 is a real cut that leaves an empty temporary file.
std::atomic<int64_t> g_interrupt_after{-1};

bool valid_utf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    size_t n;
    uint32_t cp, min;
    if ((b & 0xE0) == 0xC0) {
      n = 2, cp = b & 0x1F, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      n = 3, cp = b & 0x0F, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      n = 4, cp = b & 0x07, min = 0x10000;
    } else {
      return false;
    }
    // Tested before the continuation bytes are read, so a sequence cut off at the end does not
    // read past the text.
    if (i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k) {
      auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    // Well-formed bytes can still be invalid: C0 80 decodes to 0, below its minimum 0x80; ED A0 80
    // gives the surrogate 0xD800; F4 90 80 80 gives 0x110000, past the last code point.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n;
  }
  return true;
}

// Closes a descriptor when it goes out of scope.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  // Leaves -1 behind, so the destructor does not close the descriptor a second time.
  int release() { return std::exchange(fd, -1); }
};

// A write may take only part of the text, so the loop drops what was taken and goes on. On false,
// errno is still that of the failed write, which replace_file reads.
bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

std::string os_error_text(const std::error_code& ec) {
  return ec.message() + " (os error " + std::to_string(ec.value()) + ")";
}
std::string os_error_text(int err) {
  return os_error_text(std::error_code(err, std::generic_category()));
}

std::expected<std::string, std::string> read_file_bytes(const std::filesystem::path& path) {
  Fd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (f.fd < 0) return std::unexpected(os_error_text(errno));
  std::string out;
  char buf[16384];
  for (;;) {
    ssize_t n = ::read(f.fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(os_error_text(errno));
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

std::expected<std::string, std::string> read_text_file(const std::filesystem::path& path) {
  auto out = read_file_bytes(path);
  if (out && !valid_utf8(*out))
    return std::unexpected(std::string("stream did not contain valid UTF-8"));
  return out;
}

std::expected<void, std::string> replace_file(const std::filesystem::path& path,
                                              std::string_view text) {
  // The temporary file shares the target's folder because rename cannot cross file systems.
  const auto folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  const auto temp = folder / ("." + path.filename().string() + ".tmp-" + new_id().substr(0, 12));
  Fd f{::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666)};
  if (f.fd < 0) return std::unexpected(os_error_text(errno));
  // The exchange disarms the cut as it reads it, so one call is affected.
  if (int64_t cut = g_interrupt_after.exchange(-1); cut >= 0) {
    (void)write_all(f.fd, text.substr(0, std::min(text.size(), static_cast<size_t>(cut))));
    return std::unexpected(std::string("simulated interrupted write"));
  }
  int err = 0;
  // The data must be on disk before the rename; otherwise a crash could leave the final name on
  // incomplete content.
  if (!write_all(f.fd, text) || ::fsync(f.fd) != 0) err = errno;
  // The first error is the one kept, and any error skips the rename, so the old file stays in
  // place.
  if (::close(f.release()) != 0 && err == 0) err = errno;
  if (err == 0 && ::rename(temp.c_str(), path.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(temp.c_str());
    return std::unexpected(os_error_text(err));
  }
  // The rename is durable once the folder's entry is on disk.
  if (Fd dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)}; dir.fd >= 0) {
    (void)::fsync(dir.fd);
  }
  return {};
}

void simulate_interrupted_write(std::optional<size_t> bytes) {
  g_interrupt_after.store(bytes ? static_cast<int64_t>(*bytes) : -1);
}

}  // namespace kovrel::files
