#pragma once
// One running program per data directory: an advisory lock (flock) on a file in the directory,
// held until the lock object goes. Two games on one save would each write their whole save over
// the other's, and one run's progress would be lost without a word.

#include <filesystem>
#include <optional>
#include <string>

namespace velmora::engine {

class InstanceLock {
 public:
  enum class Failure { Busy, Unavailable };

  /// Takes the lock of `folder` (created privately when missing) at once, never waiting. No value
  /// with `failure` and `error`: Busy when another process holds it, Unavailable when the lock
  /// file cannot be made (a read-only or missing folder: nothing can be saved there either).
  [[nodiscard]] static std::optional<InstanceLock> Acquire(const std::filesystem::path& folder,
                                                           Failure& failure, std::string& error);

  InstanceLock(InstanceLock&& other) noexcept;
  InstanceLock& operator=(InstanceLock&& other) noexcept;
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  ~InstanceLock();

  static constexpr const char* kFileName = "instance.lock";

 private:
  explicit InstanceLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace velmora::engine
