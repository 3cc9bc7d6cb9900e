#include "engine/instance_lock.h"

#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "engine/private_files.h"

namespace velmora::engine {

std::optional<InstanceLock> InstanceLock::Acquire(const std::filesystem::path& folder,
                                                  Failure& failure, std::string& error) {
  failure = Failure::Unavailable;
  if (platform::Result<void> made = CreatePrivateFolders(folder); !made) {
    error = made.error();
    return std::nullopt;
  }
  const std::filesystem::path file = folder / kFileName;
  platform::Result<int> opened = OpenPrivateAppend(file);
  if (!opened) {
    error = opened.error();
    return std::nullopt;
  }
  const int fd = opened.value();
  // flock, not fcntl: an fcntl lock would be dropped whenever any descriptor of the file closes in
  // this process, and SQLite keeps its own fcntl locks on the store apart from this file.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool busy = errno == EWOULDBLOCK;
    ::close(fd);
    failure = busy ? Failure::Busy : Failure::Unavailable;
    error = busy ? "another instance is running on " + folder.string() + " (it holds " +
                       file.string() + ")"
                 : "cannot lock " + file.string();
    return std::nullopt;
  }
  return InstanceLock(fd);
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
