#pragma once
// One running program per data directory: an advisory lock (flock) on a file in the directory,
// held until the lock object goes. Two games on one save would each write their whole save over
// the other's, and one run's progress would be lost without a word.

#include <filesystem>

#include "platform/errors/result.h"

namespace velmora::engine {

class InstanceLock {
 public:
  enum class Failure { Busy, Unavailable };
  struct Attempt;

  /// Takes the lock of `folder` (created privately when missing) at once, never waiting. Without
  /// the lock, the attempt says why: Busy when another process holds it, Unavailable when the lock
  /// file cannot be made (a read-only or missing folder: nothing can be saved there either).
  [[nodiscard]] static Attempt Acquire(const std::filesystem::path& folder);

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

/// The outcome of Acquire: a Result that also tells a lock held elsewhere from one that cannot be.
struct [[nodiscard]] InstanceLock::Attempt {
  platform::Result<InstanceLock> lock;
  Failure failure = Failure::Unavailable;  ///< meaningful only without the lock

  explicit operator bool() const { return lock.ok(); }
};

}  // namespace velmora::engine
