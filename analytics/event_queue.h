#pragma once
// EventQueue: the device's durable queue of analytics records, in a SQLite file of its own in the
// data folder. A record is in the file before Push returns (WAL: a killed process loses nothing
// queued), and leaves it only when the collector has acknowledged its batch, so a kill at any
// moment loses no record and a resent batch is one the collector deduplicates by id.
//
// The file also keeps the install's random id and the sequence numbers: a record's `install` and
// `seq` are set by Push. The queue is bounded by count and by age; what is dropped to keep the
// bounds is counted and reported as one "dropped" record at the head of the next batch. Batches
// that the collector refused as bad (4xx) are kept aside in a table of their own, never resent.
// Main thread only; opened without following a link. The write-ahead log is written back into the
// file by a worker thread of the queue's own (its own connection, now and then), so a push on the
// frame never waits for a checkpoint's disk syncs (queue_checkpointer.h).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "analytics/delivery_record.h"
#include "platform/errors/result.h"

struct sqlite3;
struct sqlite3_stmt;

namespace velmora {

class QueueCheckpointer;

struct QueueLimits {
  std::size_t maxRecords = 10000;  ///< the oldest go beyond this many
  double maxDays = 30;             ///< records queued longer ago go
};

/// A run of queued records, oldest first, as the body text of one delivery.
struct QueuedBatch {
  std::int64_t firstSeq = 0, lastSeq = 0;
  std::size_t count = 0;
  std::string lines;  ///< JSON lines, each ended by a newline
};

class EventQueue {
 public:
  [[nodiscard]] static platform::Result<std::unique_ptr<EventQueue>> Open(
      const std::filesystem::path& file, QueueLimits limits);
  ~EventQueue();
  EventQueue(const EventQueue&) = delete;
  EventQueue& operator=(const EventQueue&) = delete;

  /// Sets the record's install and sequence number and writes it; durable on return.
  /// `nowMs` (device time) stamps its age for the age bound.
  [[nodiscard]] platform::Result<void> Push(DeliveryRecord record, std::int64_t nowMs);
  /// Up to `maxRecords` of the oldest records (none: count 0). A pending drop count is first
  /// queued as a "dropped" record stamped with `dropped`'s times and ids, so it leads the batch.
  [[nodiscard]] platform::Result<QueuedBatch> Peek(std::size_t maxRecords,
                                                   const DeliveryRecord& dropped,
                                                   std::int64_t nowMs);
  /// The collector acknowledged the batch: its records leave the queue.
  [[nodiscard]] platform::Result<void> Remove(const QueuedBatch& batch);
  /// The collector refused the batch as bad: its records move aside, never to be sent again.
  [[nodiscard]] platform::Result<void> Reject(const QueuedBatch& batch);
  /// Consent withdrawn: every queued and rejected record goes, the install gets a new id and its
  /// sequence starts again.
  [[nodiscard]] platform::Result<void> Clear();

  [[nodiscard]] std::size_t Count() const { return count_; }
  [[nodiscard]] std::size_t RejectedCount() const { return rejected_; }
  /// Records dropped to keep the bounds and not yet reported.
  [[nodiscard]] std::int64_t PendingDrops() const { return dropped_; }
  [[nodiscard]] const std::string& Install() const { return install_; }
  [[nodiscard]] const std::filesystem::path& File() const { return file_; }

 private:
  EventQueue(std::filesystem::path file, sqlite3* db, QueueLimits limits);
  platform::Result<void> Prepare();
  platform::Result<void> Exec(const char* sql);
  platform::Result<void> SetMeta(const char* key, const std::string& value);
  platform::Result<void> Insert(const DeliveryRecord& record, std::int64_t nowMs);
  platform::Result<void> KeepBounds(std::int64_t nowMs);
  platform::Failure Error(const char* what) const;

  std::filesystem::path file_;
  sqlite3* db_;
  QueueLimits limits_;
  sqlite3_stmt* insert_ = nullptr;
  std::string install_;
  std::int64_t lastSeq_ = 0;
  std::size_t count_ = 0;
  std::size_t rejected_ = 0;
  std::int64_t dropped_ = 0;
  std::string dropReason_;
  std::int64_t lastAgeCheckMs_ = 0;
  std::unique_ptr<QueueCheckpointer> checkpointer_;
};

}  // namespace velmora
