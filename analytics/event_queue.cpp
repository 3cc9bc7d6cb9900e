/*
 * Stores analytics records in SQLite under rising sequence numbers and hands them out in batches,
 * lowest number first. Push writes a record and then trims the queue; Peek reads a batch without
 * taking it out, and the caller ends it with Remove or Reject. Counts, the last number and the
 * pending drops are mirrored in members, loaded by Prepare, so a change to the tables must update
 * them too. Changes that span several statements run in a transaction, and most of the mirrored
 * values follow only after its commit.
 */
#include "analytics/event_queue.h"

#include <sqlite3.h>

#include <algorithm>
#include <mutex>

#include "analytics/queue_checkpointer.h"

namespace velmora {

namespace {

// Run at every open, hence IF NOT EXISTS. As INTEGER PRIMARY KEY, seq is the table's own row key,
// so ordering by it and deleting ranges of it need no further index; the index on queued_ms serves
// the age bound. The first two tables have the same columns, so Reject can copy rows across.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS records (seq INTEGER PRIMARY KEY, queued_ms INTEGER NOT NULL,"
    " line TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS rejected (seq INTEGER PRIMARY KEY, queued_ms INTEGER NOT NULL,"
    " line TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS records_by_age ON records (queued_ms);";

constexpr std::int64_t kMsPerDay = 86'400'000;
// The age bound is checked at most this often; records a few seconds past it go at the next check.
constexpr std::int64_t kAgeCheckMs = 60'000;

// Gives 0 when the query fails, and also for MAX over an empty table, which yields one row holding
// NULL that reads as 0.
std::int64_t ScalarInt(sqlite3* db, const char* sql) {
  sqlite3_stmt* s = nullptr;
  std::int64_t value = 0;
  if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
    value = sqlite3_column_int64(s, 0);
  sqlite3_finalize(s);
  return value;
}

// An absent key and a failed query both give an empty text, which ToInt turns into 0.
std::string Meta(sqlite3* db, const char* key) {
  sqlite3_stmt* s = nullptr;
  std::string value;
  if (sqlite3_prepare_v2(db, "SELECT value FROM meta WHERE key = ?1", -1, &s, nullptr) ==
      SQLITE_OK) {
    sqlite3_bind_text(s, 1, key, -1, SQLITE_STATIC);
    if (sqlite3_step(s) == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(s, 0);
      if (text) value = reinterpret_cast<const char*>(text);
    }
  }
  sqlite3_finalize(s);
  return value;
}

// Anything but digits gives 0, as does a number too large: the test before each step keeps value *
// 10 + 9 within the signed range. "120" goes 1, 12, 120; "12a" gives 0.
std::int64_t ToInt(const std::string& text) {
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9' || value > (INT64_MAX - 9) / 10) return 0;
    value = value * 10 + (c - '0');
  }
  return value;
}

// While the checkpointer runs, the queue's own connection writes the log back only once it is this
// many pages long (SQLite's default is 1,000): a backstop, so the log cannot grow without a bound.
constexpr int kBackstopCheckpointPages = 20'000;

}  // namespace

platform::Result<std::unique_ptr<EventQueue>> EventQueue::Open(const std::filesystem::path& file,
                                                               QueueLimits limits) {
  std::error_code ec;
  // The error code is not looked at: if the directory cannot be made, the open below fails and
  // reports it.
  std::filesystem::create_directories(file.parent_path(), ec);
  sqlite3* db = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW;
  const int opened = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
  if (opened != SQLITE_OK) {
    // SQLite usually gives a handle even when opening fails. Its message must be copied before the
    // close, and the handle still has to be closed.
    std::string why = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    return platform::Fail("the analytics queue " + file.string() + " cannot be opened: " + why);
  }
  std::unique_ptr<EventQueue> queue(new EventQueue(file, db, limits));
  // On failure the unique_ptr destroys the half-prepared queue, which closes the database.
  if (auto ready = queue->Prepare(); !ready) return platform::Fail(ready.error());
  return queue;
}

EventQueue::EventQueue(std::filesystem::path file, sqlite3* db, QueueLimits limits)
    : file_(std::move(file)), db_(db), limits_(limits) {}

EventQueue::~EventQueue() {
  // The checkpointer goes first, while the queue's connection is still open. The statement is
  // finalized before the close because sqlite3_close refuses a connection with statements left;
  // finalizing a null one does nothing.
  checkpointer_.reset();
  sqlite3_finalize(insert_);
  sqlite3_close(db_);
}

platform::Failure EventQueue::Error(const char* what) const {
  return platform::Fail("the analytics queue " + file_.string() + ": " + what + ": " +
                        sqlite3_errmsg(db_));
}

platform::Result<void> EventQueue::Exec(const char* sql) {
  if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) return Error(sql);
  return {};
}

// The order matters: the tables must exist before the insert statement is prepared and before the
// counters are read from them.
platform::Result<void> EventQueue::Prepare() {
  // WAL with normal sync: a commit survives the process being killed (what the queue promises);
  // only a power cut may take the last few, which the full-sync cost on every event is not worth.
  if (auto r = Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"); !r) return r;
  if (auto r = Exec(kSchema); !r) return r;
  checkpointer_ = std::make_unique<QueueCheckpointer>(file_);
  // Only with a running checkpointer is the threshold raised; otherwise this connection keeps
  // SQLite's default and writes the log back itself.
  if (checkpointer_->Running()) sqlite3_wal_autocheckpoint(db_, kBackstopCheckpointPages);
  const char* sql = "INSERT INTO records (seq, queued_ms, line) VALUES (?1, ?2, ?3)";
  if (sqlite3_prepare_v2(db_, sql, -1, &insert_, nullptr) != SQLITE_OK)
    return Error("cannot prepare");
  install_ = Meta(db_, "install");
  // True for a new file, and after any stored value of another length; the new id is saved at
  // once, so the next open finds it.
  if (install_.size() != 32) {
    install_ = NewRecordId();
    if (auto r = SetMeta("install", install_); !r) return r;
  }
  // The highest of three sources, because delivered records are no longer in any table. With 40 in
  // meta, 57 in records and 12 in rejected, the next record gets 58.
  lastSeq_ = std::max({ToInt(Meta(db_, "lastSeq")), ScalarInt(db_, "SELECT MAX(seq) FROM records"),
                       ScalarInt(db_, "SELECT MAX(seq) FROM rejected")});
  count_ = static_cast<std::size_t>(ScalarInt(db_, "SELECT COUNT(*) FROM records"));
  rejected_ = static_cast<std::size_t>(ScalarInt(db_, "SELECT COUNT(*) FROM rejected"));
  dropped_ = ToInt(Meta(db_, "dropped"));
  dropReason_ = Meta(db_, "dropReason");
  return {};
}

platform::Result<void> EventQueue::SetMeta(const char* key, const std::string& value) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO meta (key, value) VALUES (?1, ?2)", -1, &s,
                         nullptr) != SQLITE_OK)
    return Error("cannot prepare");
  sqlite3_bind_text(s, 1, key, -1, SQLITE_STATIC);
  sqlite3_bind_text(s, 2, value.c_str(), -1, SQLITE_TRANSIENT);
  const int step = sqlite3_step(s);
  sqlite3_finalize(s);
  if (step != SQLITE_DONE) return Error("cannot write");
  return {};
}

platform::Result<void> EventQueue::Insert(const DeliveryRecord& record, std::int64_t nowMs) {
  const std::string line = ToJsonLine(record);
  // A statement that has been stepped must be reset before it takes new bindings. Outside a
  // transaction the step commits by itself, so the row is in the file when this returns.
  sqlite3_reset(insert_);
  sqlite3_bind_int64(insert_, 1, record.seq);
  sqlite3_bind_int64(insert_, 2, nowMs);
  sqlite3_bind_text(insert_, 3, line.data(), static_cast<int>(line.size()), SQLITE_TRANSIENT);
  if (sqlite3_step(insert_) != SQLITE_DONE) return Error("cannot queue a record");
  ++count_;
  return {};
}

platform::Result<void> EventQueue::Push(DeliveryRecord record, std::int64_t nowMs) {
  record.install = install_;
  record.seq = lastSeq_ + 1;
  if (auto r = Insert(record, nowMs); !r) return r;
  // Moved on only after the insert succeeded, so a failed one leaves its number for the next
  // record.
  lastSeq_ = record.seq;
  return KeepBounds(nowMs);
}

// Drops the oldest records beyond the count limit, then those past the age limit, and adds both to
// the pending drop count. That count and its reason are saved in meta, so they survive a restart
// until Peek reports them.
platform::Result<void> EventQueue::KeepBounds(std::int64_t nowMs) {
  std::int64_t dropped = 0;
  std::string reason;
  if (count_ > limits_.maxRecords) {
    sqlite3_stmt* s = nullptr;
    const char* sql =
        "DELETE FROM records WHERE seq IN (SELECT seq FROM records ORDER BY seq LIMIT ?1)";
    if (sqlite3_prepare_v2(db_, sql, -1, &s, nullptr) != SQLITE_OK) return Error("cannot prepare");
    // With 10001 records and a limit of 10000, this deletes the one with the lowest number.
    sqlite3_bind_int64(s, 1, static_cast<std::int64_t>(count_ - limits_.maxRecords));
    const int step = sqlite3_step(s);
    sqlite3_finalize(s);
    if (step != SQLITE_DONE) return Error("cannot drop the oldest records");
    dropped += sqlite3_changes(db_);
    reason = "count";
  }
  // The second condition covers a device clock set back: without it, no check would run until the
  // clock had caught up with the last one.
  if (nowMs - lastAgeCheckMs_ >= kAgeCheckMs || nowMs < lastAgeCheckMs_) {
    lastAgeCheckMs_ = nowMs;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, "DELETE FROM records WHERE queued_ms < ?1", -1, &s, nullptr) !=
        SQLITE_OK)
      return Error("cannot prepare");
    // maxDays may be a fraction: 0.5 gives 43,200,000 ms, and 30 gives 2,592,000,000.
    sqlite3_bind_int64(s, 1, nowMs - static_cast<std::int64_t>(limits_.maxDays * kMsPerDay));
    const int step = sqlite3_step(s);
    sqlite3_finalize(s);
    if (step != SQLITE_DONE) return Error("cannot drop old records");
    if (const int old = sqlite3_changes(db_); old > 0) {
      dropped += old;
      reason = reason.empty() ? "age" : "count and age";
    }
  }
  if (dropped == 0) return {};
  count_ -= static_cast<std::size_t>(dropped);
  dropped_ += dropped;
  // Drops pile up until they are reported: a pending "count" followed by "age" becomes "count and
  // age".
  if (dropReason_.empty() || dropReason_ == reason) {
    dropReason_ = reason;
  } else {
    dropReason_ = "count and age";
  }
  if (auto r = SetMeta("dropped", std::to_string(dropped_)); !r) return r;
  return SetMeta("dropReason", dropReason_);
}

platform::Result<QueuedBatch> EventQueue::Peek(std::size_t maxRecords, const DeliveryRecord& dropped,
                                               std::int64_t nowMs) {
  if (auto r = KeepBounds(nowMs); !r) return platform::Fail(r.error());
  if (dropped_ > 0) {
    // The report of the drops is a record like any other: queued before the batch is read, so a
    // kill now loses neither the report nor the count, and it is sent until acknowledged.
    DeliveryRecord report = dropped;
    report.kind = DeliveryKind::Dropped;
    report.name = "dropped";
    report.data = {{"count", dropped_}, {"reason", dropReason_}};
    report.install = install_;
    // The report takes the next number, so it sorts behind the records already queued.
    report.seq = lastSeq_ + 1;
    if (auto r = Exec("BEGIN"); !r) return platform::Fail(r.error());
    // Insert raises count_ straight away, but a rollback takes the row out again, so the old count
    // is kept to be restored.
    const std::size_t before = count_;
    if (!Insert(report, nowMs) || !SetMeta("dropped", "0") || !Exec("COMMIT")) {
      (void)Exec("ROLLBACK");
      count_ = before;
      return Error("cannot queue the report of dropped records");
    }
    lastSeq_ = report.seq;
    dropped_ = 0;
    dropReason_.clear();
  }
  QueuedBatch batch;
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT seq, line FROM records ORDER BY seq LIMIT ?1", -1, &s,
                         nullptr) != SQLITE_OK)
    return Error("cannot prepare");
  sqlite3_bind_int64(s, 1, static_cast<std::int64_t>(maxRecords));
  int step = SQLITE_ROW;
  while ((step = sqlite3_step(s)) == SQLITE_ROW) {
    const std::int64_t seq = sqlite3_column_int64(s, 0);
    // firstSeq and lastSeq bound the whole run. Later pushes get higher numbers, so Remove and
    // Reject can use the range without touching them.
    if (batch.count == 0) batch.firstSeq = seq;
    batch.lastSeq = seq;
    ++batch.count;
    batch.lines.append(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)),
                       static_cast<std::size_t>(sqlite3_column_bytes(s, 1)));
    batch.lines += '\n';
  }
  sqlite3_finalize(s);
  if (step != SQLITE_DONE) return Error("cannot read");
  return batch;
}

platform::Result<void> EventQueue::Remove(const QueuedBatch& batch) {
  if (batch.count == 0) return {};
  sqlite3_stmt* s = nullptr;
  if (auto r = Exec("BEGIN"); !r) return r;
  if (sqlite3_prepare_v2(db_, "DELETE FROM records WHERE seq BETWEEN ?1 AND ?2", -1, &s,
                         nullptr) != SQLITE_OK) {
    (void)Exec("ROLLBACK");
    return Error("cannot prepare");
  }
  sqlite3_bind_int64(s, 1, batch.firstSeq);
  sqlite3_bind_int64(s, 2, batch.lastSeq);
  const int step = sqlite3_step(s);
  sqlite3_finalize(s);
  // Read before SetMeta, whose own write would replace the figure.
  const int removed = sqlite3_changes(db_);
  // The sequence goes on after the highest number ever used, even once the queue is empty.
  if (step != SQLITE_DONE || !SetMeta("lastSeq", std::to_string(lastSeq_)) || !Exec("COMMIT")) {
    (void)Exec("ROLLBACK");
    return Error("cannot remove delivered records");
  }
  // Uses the rows really deleted, not batch.count: if KeepBounds dropped 20 of a batch of 500 in
  // the meantime, only 480 are subtracted here.
  count_ -= std::min<std::size_t>(count_, static_cast<std::size_t>(removed));
  return {};
}

platform::Result<void> EventQueue::Reject(const QueuedBatch& batch) {
  if (batch.count == 0) return {};
  if (auto r = Exec("BEGIN"); !r) return r;
  sqlite3_stmt* move = nullptr;
  sqlite3_stmt* drop = nullptr;
  bool ok = sqlite3_prepare_v2(db_,
                               "INSERT OR REPLACE INTO rejected SELECT seq, queued_ms, line FROM "
                               "records WHERE seq BETWEEN ?1 AND ?2",
                               -1, &move, nullptr) == SQLITE_OK &&
            sqlite3_prepare_v2(db_, "DELETE FROM records WHERE seq BETWEEN ?1 AND ?2", -1, &drop,
                               nullptr) == SQLITE_OK;
  int moved = 0;
  if (ok) {
    // The copy must come before the delete. A failed step leaves ok false, so the delete is not
    // run and the rollback undoes the rest.
    for (sqlite3_stmt* s : {move, drop}) {
      sqlite3_bind_int64(s, 1, batch.firstSeq);
      sqlite3_bind_int64(s, 2, batch.lastSeq);
      ok = ok && sqlite3_step(s) == SQLITE_DONE;
      // Taken right after the copy, before the delete and SetMeta change the figure.
      if (s == move) moved = sqlite3_changes(db_);
    }
  }
  sqlite3_finalize(move);
  sqlite3_finalize(drop);
  if (!ok || !SetMeta("lastSeq", std::to_string(lastSeq_)) || !Exec("COMMIT")) {
    (void)Exec("ROLLBACK");
    return Error("cannot set a refused batch aside");
  }
  count_ -= std::min<std::size_t>(count_, static_cast<std::size_t>(moved));
  rejected_ += static_cast<std::size_t>(moved);
  return {};
}

platform::Result<void> EventQueue::Clear() {
  const std::string install = NewRecordId();
  // sqlite3_exec stops at the first statement that fails, possibly after BEGIN, hence the
  // rollback. Emptying meta also removes the saved lastSeq and drop count.
  if (auto r = Exec("BEGIN; DELETE FROM records; DELETE FROM rejected; DELETE FROM meta;"); !r) {
    (void)Exec("ROLLBACK");
    return r;
  }
  if (!SetMeta("install", install) || !Exec("COMMIT")) {
    (void)Exec("ROLLBACK");
    return Error("cannot clear");
  }
  // The deleted rows may linger in free pages and the write-ahead log: overwrite them.
  {
    // A truncating checkpoint and a VACUUM can fail as busy while another connection works on the
    // file, so the checkpointer's lock is held across both.
    std::lock_guard apart(checkpointer_->lock());
    (void)Exec("PRAGMA wal_checkpoint(TRUNCATE); VACUUM;");
  }
  // Set only after the commit, so a failed Clear keeps the old id and counters. Numbers start
  // again at 1, so a batch peeked earlier no longer names the same records.
  install_ = install;
  lastSeq_ = 0;
  count_ = 0;
  rejected_ = 0;
  dropped_ = 0;
  dropReason_.clear();
  return {};
}

}  // namespace velmora
