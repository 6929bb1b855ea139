#include "core/atomic_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "core/ids.h"

namespace kovrel {
namespace {
std::atomic<long long> g_fail_after{-1};

constexpr size_t kTmpIdLength = 12;

}  // namespace

bool is_temporary_of(std::string_view entry, std::string_view name) {
  const size_t prefix = 1 + name.size() + 1;
  if (entry.size() != prefix + kTmpIdLength + 4) return false;
  if (entry[0] != '.' || entry.substr(1, name.size()) != name || entry[prefix - 1] != '.') {
    return false;
  }
  if (!entry.ends_with(".tmp")) return false;
  for (char c : entry.substr(prefix, kTmpIdLength)) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

namespace {

// What an earlier write of the same file left when it was killed.
void remove_stale_temporaries(const std::filesystem::path& dir, std::string_view name) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (is_temporary_of(it->path().filename().string(), name)) {
      std::filesystem::remove(it->path(), ec);
      ec.clear();
    }
  }
}

}  // namespace

std::string os_error_text(int err) {
  return std::string(std::strerror(err)) + " (os error " + std::to_string(err) + ")";
}

void set_write_failure_after_for_tests(long long bytes) { g_fail_after.store(bytes); }

std::expected<void, std::string> write_file_atomic(const std::filesystem::path& target,
                                                   std::string_view bytes) {
  auto dir = target.parent_path();
  if (dir.empty()) dir = ".";
  const std::string name = target.filename().string();
  remove_stale_temporaries(dir, name);
  auto tmp = dir / ("." + name + "." + new_id().substr(0, kTmpIdLength) + ".tmp");
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return std::unexpected(os_error_text(errno));
  auto fail = [&](int err) -> std::expected<void, std::string> {
    ::close(fd);
    ::unlink(tmp.c_str());
    return std::unexpected(os_error_text(err));
  };
  // Keep the target's permissions when replacing an existing file.
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0)
    (void)::fchmod(fd, st.st_mode & 07777);
  else
    (void)::fchmod(fd, 0644);

  size_t done = 0;
  long long limit = g_fail_after.load();
  while (done < bytes.size()) {
    size_t chunk = bytes.size() - done;
    if (limit >= 0) {
      if (static_cast<long long>(done) >= limit) return fail(ENOSPC);
      chunk = std::min<size_t>(chunk, static_cast<size_t>(limit) - done);
    }
    ssize_t n = ::write(fd, bytes.data() + done, chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    done += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) return fail(errno);
  if (::close(fd) != 0) {
    int err = errno;
    ::unlink(tmp.c_str());
    return std::unexpected(os_error_text(err));
  }
  if (::rename(tmp.c_str(), target.c_str()) != 0) {
    int err = errno;
    ::unlink(tmp.c_str());
    return std::unexpected(os_error_text(err));
  }
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    (void)::fsync(dfd);
    ::close(dfd);
  }
  return {};
}

std::expected<std::string, std::string> read_file(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(os_error_text(errno));
  std::string out;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      return std::unexpected(os_error_text(err));
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return out;
}

}  // namespace kovrel
