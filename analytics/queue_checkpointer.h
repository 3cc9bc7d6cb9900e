#pragma once
// QueueCheckpointer: writes a SQLite write-ahead log back into its database file every couple of
// seconds, on a connection and a worker thread of its own. A checkpoint syncs the disk (tens of
// milliseconds on a phone); the analytics queue (event_queue.h) writes on the frame and must not
// wait for one. A passive checkpoint never blocks the owner's writes.
//
// Made and destroyed by the queue's owner on the main thread; `lock()` keeps a checkpoint and the
// owner's own whole-file rewrites (the clearing after a withdrawn consent) apart. Where threads
// are not available (the browser build) it does not run, and the owner keeps SQLite's own
// checkpoints.

#include <filesystem>
#include <memory>
#include <mutex>

namespace velmora {

class QueueCheckpointer {
 public:
  explicit QueueCheckpointer(const std::filesystem::path& file);
  ~QueueCheckpointer();
  QueueCheckpointer(const QueueCheckpointer&) = delete;
  QueueCheckpointer& operator=(const QueueCheckpointer&) = delete;

  /// Whether the worker runs (the file opened, threads exist); if not, nothing checkpoints here.
  [[nodiscard]] bool Running() const;
  /// Held by a checkpoint while it runs.
  [[nodiscard]] std::mutex& lock() { return lock_; }

 private:
  struct Worker;
  std::mutex lock_;
  std::unique_ptr<Worker> worker_;
};

}  // namespace velmora
