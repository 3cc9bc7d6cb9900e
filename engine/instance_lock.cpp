#include "engine/instance_lock.h"

#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "engine/private_files.h"

namespace velmora::engine {

InstanceLock::Attempt InstanceLock::Acquire(const std::filesystem::path& folder) {
  auto refused = [](Failure failure, std::string error) {
    return Attempt{platform::Fail(std::move(error)), failure};
  };
  if (platform::Result<void> made = CreatePrivateFolders(folder); !made)
    return refused(Failure::Unavailable, made.error());
  const std::filesystem::path file = folder / kFileName;
  platform::Result<int> opened = OpenPrivateAppend(file);
  if (!opened) return refused(Failure::Unavailable, opened.error());
  const int fd = opened.value();
  // flock, not fcntl: an fcntl lock would be dropped whenever any descriptor of the file closes in
  // this process, and SQLite keeps its own fcntl locks on the store apart from this file.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool busy = errno == EWOULDBLOCK;
    ::close(fd);
    if (busy)
      return refused(Failure::Busy, "another instance is running on " + folder.string() +
                                        " (it holds " + file.string() + ")");
    return refused(Failure::Unavailable, "cannot lock " + file.string());
  }
  return Attempt{InstanceLock(fd)};
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace velmora::engine
