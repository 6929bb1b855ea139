#include "core/chosen_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "core/atomic_write.h"

namespace kovrel {
namespace {

using Kind = ChosenFileRefusal::Kind;

std::unexpected<ChosenFileRefusal> refusal(Kind kind, std::string text = {}) {
  return std::unexpected(ChosenFileRefusal{kind, std::move(text)});
}

// Closes the descriptor on every way out.
struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// Reads into `out` until it holds `want` bytes or the file ends; false on an
// error (errno set).
bool read_up_to(int fd, std::string& out, size_t want) {
  char buf[65536];
  while (out.size() < want) {
    ssize_t n = ::read(fd, buf, std::min(sizeof buf, want - out.size()));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

std::expected<std::string, ChosenFileRefusal> read_chosen_file(const std::filesystem::path& path,
                                                               size_t max_bytes,
                                                               std::string_view start) {
  // Non-blocking, so a pipe with no writer does not wait; it is refused below.
  Fd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
  if (f.fd < 0) return refusal(Kind::os_error, os_error_text(errno));
  struct stat st {};
  if (::fstat(f.fd, &st) != 0) return refusal(Kind::os_error, os_error_text(errno));
  if (!S_ISREG(st.st_mode)) return refusal(Kind::not_regular);
  std::string out;
  if (!start.empty()) {
    if (!read_up_to(f.fd, out, start.size())) return refusal(Kind::os_error, os_error_text(errno));
    if (out != start) return refusal(Kind::wrong_start);
  }
  if (static_cast<unsigned long long>(st.st_size) > max_bytes) return refusal(Kind::too_large);
  out.reserve(static_cast<size_t>(st.st_size));
  // One byte past the bound tells a file that has grown since it was looked at.
  if (!read_up_to(f.fd, out, max_bytes + 1)) return refusal(Kind::os_error, os_error_text(errno));
  if (out.size() > max_bytes) return refusal(Kind::too_large);
  return out;
}

}  // namespace kovrel
