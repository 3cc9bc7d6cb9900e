/*
 * Runs a timed loop on a worker thread that checkpoints through its own connection until the
 * destructor stops it; worker_ stays null when the file could not be opened.
 */
#include "analytics/queue_checkpointer.h"

#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <thread>

namespace velmora {

namespace {
constexpr auto kCheckpointEvery = std::chrono::seconds(2);
}  // namespace

struct QueueCheckpointer::Worker {
  sqlite3* db = nullptr;
  std::mutex mutex;
  std::condition_variable wake;
  bool stop = false;
  std::thread thread;
};

QueueCheckpointer::QueueCheckpointer(const std::filesystem::path& file) {
  auto worker = std::make_unique<Worker>();
  if (sqlite3_open_v2(file.c_str(), &worker->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW,
                      nullptr) != SQLITE_OK) {
    // SQLite usually hands back a handle even when the open fails, and it still has to be closed.
    sqlite3_close(worker->db);
    return;
  }
  sqlite3_busy_timeout(worker->db, 100);
  Worker* w = worker.get();
  w->thread = std::thread([this, w] {
    std::unique_lock guard(w->mutex);
    // False means the two seconds passed without a stop, so a checkpoint is due.
    while (!w->wake.wait_for(guard, kCheckpointEvery, [w] { return w->stop; })) {
      std::lock_guard apart(lock_);
      sqlite3_wal_checkpoint_v2(w->db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }
  });
  worker_ = std::move(worker);
}

QueueCheckpointer::~QueueCheckpointer() {
  if (!worker_) return;
  {
    std::lock_guard guard(worker_->mutex);
    worker_->stop = true;
  }
  worker_->wake.notify_all();
  // The thread uses the connection, so it must end before the close.
  worker_->thread.join();
  sqlite3_close(worker_->db);
}

bool QueueCheckpointer::Running() const { return worker_ != nullptr; }

}  // namespace velmora
