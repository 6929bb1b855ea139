/*
 * Fills a uniquely named temporary file beside the target and renames it over the target at the
 * end. The descriptor in AtomicWrite carries the state: while it is open the write owns its
 * temporary, and at -1 appending and committing answer EBADF. The order is begin, any number of
 * appends, one commit, which write_file_atomic runs for bytes already in memory. A failed append
 * or commit has already cleaned up, so the write cannot be resumed after it.
 */
#include "core/atomic_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

#include "core/ids.h"

namespace kovrel {
namespace {
// Negative for no limit; append_atomic loads it once a call.
std::atomic<long long> g_fail_after{-1};

// Shared by begin_atomic_write and temporary_target, so that the names one makes are the names the
// other recognises.
constexpr size_t kTmpIdLength = 12;

}  // namespace

// The result is a view into `entry` and lives no longer than the text behind it.
std::optional<std::string_view> temporary_target(std::string_view entry) {
  constexpr std::string_view kEnd = ".tmp";
  // "." NAME "." ID ".tmp"
  if (entry.size() < 1 + 1 + 1 + kTmpIdLength + kEnd.size()) return std::nullopt;
  if (entry[0] != '.' || !entry.ends_with(kEnd)) return std::nullopt;
  // Counted from the end, because NAME may hold dots itself: ".a.txt.0123456789ab.tmp" has 23
  // bytes, so the id starts at 23 - 4 - 12 = 7, the dot before it is at 6, and NAME is the 5 bytes
  // from 1, "a.txt".
  const size_t id_at = entry.size() - kEnd.size() - kTmpIdLength;
  if (entry[id_at - 1] != '.') return std::nullopt;
  for (char c : entry.substr(id_at, kTmpIdLength)) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
  }
  return entry.substr(1, id_at - 2);
}

bool is_temporary_of(std::string_view entry, std::string_view name) {
  return !name.empty() && temporary_target(entry) == name;
}

namespace {

// What an earlier write of the same file left when it was killed.
void remove_stale_temporaries(const std::filesystem::path& dir, std::string_view name) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (is_temporary_of(it->path().filename().string(), name)) {
      std::filesystem::remove(it->path(), ec);
      // The loop condition reads the same `ec`, so a temporary that cannot be removed would
      // otherwise end the sweep early.
      ec.clear();
    }
  }
}

}  // namespace

std::string os_error_text(int err) {
  return std::string(std::strerror(err)) + " (os error " + std::to_string(err) + ")";
}

void set_write_failure_after_for_tests(long long bytes) { g_fail_after.store(bytes); }

// The source is left with -1, so its destructor neither closes the descriptor nor removes the
// temporary that now belongs to the new object.
AtomicWrite::AtomicWrite(AtomicWrite&& other) noexcept
    : target(std::move(other.target)),
      dir(std::move(other.dir)),
      tmp(std::move(other.tmp)),
      fd(std::exchange(other.fd, -1)),
      written(other.written) {}

AtomicWrite::~AtomicWrite() {
  if (fd < 0) return;
  ::close(fd);
  ::unlink(tmp.c_str());
}

namespace {

// Ends a write that failed: the temporary file is closed and removed.
std::unexpected<std::string> abandon(AtomicWrite& w, int err) {
  if (w.fd >= 0) ::close(w.fd);
  // Keeps the destructor from closing the same number again, which by then may belong to another
  // open file.
  w.fd = -1;
  ::unlink(w.tmp.c_str());
  return std::unexpected(os_error_text(err));
}

}  // namespace

std::expected<AtomicWrite, std::string> begin_atomic_write(const std::filesystem::path& target) {
  AtomicWrite w;
  w.target = target;
  w.dir = target.parent_path();
  // A bare file name has an empty parent, which could be neither listed nor opened.
  if (w.dir.empty()) w.dir = ".";
  const std::string name = target.filename().string();
  remove_stale_temporaries(w.dir, name);
  w.tmp = w.dir / ("." + name + "." + new_id().substr(0, kTmpIdLength) + ".tmp");
  // O_EXCL refuses a name that already exists instead of writing into that file. The mode stays
  // private to the owner until the fchmod below.
  w.fd = ::open(w.tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (w.fd < 0) return std::unexpected(os_error_text(errno));
  // Keep the target's permissions when replacing an existing file.
  struct stat st {};
  // fchmod is not subject to the umask, so a new file gets exactly 0644.
  if (::stat(target.c_str(), &st) == 0)
    (void)::fchmod(w.fd, st.st_mode & 07777);
  else
    (void)::fchmod(w.fd, 0644);
  return w;
}

std::expected<void, std::string> append_atomic(AtomicWrite& w, std::string_view bytes) {
  if (w.fd < 0) return std::unexpected(os_error_text(EBADF));
  size_t done = 0;
  const long long limit = g_fail_after.load();
  while (done < bytes.size()) {
    size_t chunk = bytes.size() - done;
    if (limit >= 0) {
      const long long at = static_cast<long long>(w.written);
      if (at >= limit) return abandon(w, ENOSPC);
      // Writes up to the limit and fails on the next round: with a limit of 10, 8 bytes written
      // and 5 to go, 2 are written, then ENOSPC.
      chunk = std::min<size_t>(chunk, static_cast<size_t>(limit - at));
    }
    ssize_t n = ::write(w.fd, bytes.data() + done, chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return abandon(w, errno);
    }
    // write may take fewer bytes than asked; the loop goes on from where it stopped.
    done += static_cast<size_t>(n);
    w.written += static_cast<size_t>(n);
  }
  return {};
}

std::expected<void, std::string> commit_atomic_write(AtomicWrite& w) {
  if (w.fd < 0) return std::unexpected(os_error_text(EBADF));
  // Must come before the rename: otherwise a crash could leave the target's name on data that
  // never reached the disk.
  if (::fsync(w.fd) != 0) return abandon(w, errno);
  // Taken out of the record before closing, since the number must not be closed again even if
  // close fails. From here the destructor does nothing, so each failure below removes the
  // temporary itself.
  const int fd = std::exchange(w.fd, -1);
  if (::close(fd) != 0) {
    int err = errno;
    ::unlink(w.tmp.c_str());
    return std::unexpected(os_error_text(err));
  }
  if (::rename(w.tmp.c_str(), w.target.c_str()) != 0) {
    // Saved first, because unlink may overwrite errno.
    int err = errno;
    ::unlink(w.tmp.c_str());
    return std::unexpected(os_error_text(err));
  }
  // Flushes the folder entry, so that the rename itself outlasts a crash. The target is already
  // replaced by now, so a failure here is not reported.
  int dfd = ::open(w.dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    (void)::fsync(dfd);
    ::close(dfd);
  }
  return {};
}

std::expected<void, std::string> write_file_atomic(const std::filesystem::path& target,
                                                   std::string_view bytes) {
  auto w = begin_atomic_write(target);
  if (!w) return std::unexpected(w.error());
  if (auto r = append_atomic(*w, bytes); !r) return r;
  return commit_atomic_write(*w);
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
