/*
 * The lock is an flock on an open file, and InstanceLock owns that descriptor: closing it in the
 * destructor frees the folder, while the file itself stays behind.
 */
#include "shell/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace kovrel::shell {

// A moved-from lock holds -1 and closes nothing.
InstanceLock::~InstanceLock() {
  if (fd_ >= 0) ::close(fd_);
}

std::expected<InstanceLock, std::string> take_instance_lock(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return std::unexpected("cannot create " + folder.string() + ": " + ec.message());
  const std::filesystem::path path = folder / kInstanceLockFile;
  // O_CLOEXEC keeps programs started from here from inheriting the descriptor, which would hold
  // the lock after this process ended.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return std::unexpected("cannot open " + path.string() + ": " + std::strerror(errno));
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved first, because close may overwrite errno.
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) {
      return std::unexpected(
          "Kovrel Terminal is already running with this data folder: use its window.");
    }
    return std::unexpected("cannot lock " + path.string() + ": " + std::strerror(err));
  }
  return InstanceLock(fd);
}

}  // namespace kovrel::shell
