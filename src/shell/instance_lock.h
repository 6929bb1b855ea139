// One application per data folder: the first start holds an exclusive lock on
// "<data>/instance.lock" for as long as it runs, and the system lets it go
// when the process ends, a crash included. A second start on the same folder
// finds it held and must not open a second window over the same databases,
// where each window would overwrite what the other saved.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace kovrel::shell {

inline constexpr const char* kInstanceLockFile = "instance.lock";

class InstanceLock {
 public:
  explicit InstanceLock(int fd) : fd_(fd) {}
  InstanceLock(InstanceLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  InstanceLock& operator=(InstanceLock&&) = delete;
  InstanceLock(const InstanceLock&) = delete;
  ~InstanceLock();

 private:
  int fd_;
};

// The lock of `folder` (created when missing), or the text to show: "already
// running" when another process holds it, else why the file could not be
// locked.
std::expected<InstanceLock, std::string> take_instance_lock(const std::filesystem::path& folder);

}  // namespace kovrel::shell
