// The SQLite event store: one file, one connection behind a mutex, WAL with full sync so that a
// committed batch survives a power cut before the collector acknowledges it.

#include <sqlite3.h>

#include <chrono>
#include <mutex>

#include "tools/collection/event_store.h"

namespace velmora::collection {

namespace {

// IF NOT EXISTS lets this script run at each open of an existing file. The primary key on id is
// what makes the insert skip a record already stored. WITHOUT ROWID keeps the rows in the key's
// own tree, and its secondary index carries the key too, so events_by_install yields ReadAll's
// order without a sort.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS events ("
    " id TEXT PRIMARY KEY NOT NULL, install TEXT NOT NULL, session TEXT NOT NULL,"
    " seq INTEGER NOT NULL, app TEXT NOT NULL, platform TEXT NOT NULL, kind TEXT NOT NULL,"
    " name TEXT NOT NULL, data TEXT NOT NULL, device_ms INTEGER NOT NULL,"
    " clock_ms INTEGER NOT NULL, clock_trusted INTEGER NOT NULL, received_ms INTEGER NOT NULL"
    ") WITHOUT ROWID;"
    "CREATE INDEX IF NOT EXISTS events_by_install ON events (install, seq);";

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// A NULL column comes back as a null pointer, which std::string must not be built from, so it
// reads as empty. The copy outlives the next step, which invalidates SQLite's own pointer.
std::string Text(sqlite3_stmt* statement, int column) {
  const unsigned char* text = sqlite3_column_text(statement, column);
  return text ? reinterpret_cast<const char*>(text) : "";
}

// Prepare must succeed before Store, which uses the statement compiled there. The mutex covers a
// whole transaction, because two threads sharing the connection would otherwise mix their records
// into one.
class SqliteEventStore final : public EventStore {
 public:
  SqliteEventStore(std::string file, sqlite3* db) : file_(std::move(file)), db_(db) {}
  ~SqliteEventStore() override {
    // The statement goes first: sqlite3_close refuses to close a connection that still has one. If
    // Prepare failed, insert_ is null and finalizing it does nothing.
    sqlite3_finalize(insert_);
    sqlite3_close(db_);
  }

  platform::Result<void> Prepare() {
    char* message = nullptr;
    const std::string setup = std::string("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;") +
                              kSchema;
    if (sqlite3_exec(db_, setup.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
      std::string why = message ? message : sqlite3_errmsg(db_);
      // SQLite allocated the message, so SQLite has to free it, after the copy into why.
      sqlite3_free(message);
      return platform::Fail(file_ + ": " + why);
    }
    // Waits up to 5 seconds for another connection's lock before a call fails as busy.
    sqlite3_busy_timeout(db_, 5000);
    const char* sql =
        "INSERT OR IGNORE INTO events (id, install, session, seq, app, platform, kind, name, data,"
        " device_ms, clock_ms, clock_trusted, received_ms)"
        " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)";
    // Compiling resolves the table's name, so this comes after the schema has run.
    if (sqlite3_prepare_v2(db_, sql, -1, &insert_, nullptr) != SQLITE_OK) return Error();
    return {};
  }

  // A batch is stored whole or not at all. With three records of which one id is already present,
  // the outcome is stored 2, duplicates 1; sending the same batch again gives 0 and 3. An id
  // repeated within a batch counts as a duplicate too.
  platform::Result<StoreOutcome> Store(const std::vector<DeliveryRecord>& records) override {
    std::lock_guard lock(mutex_);
    // IMMEDIATE takes the write lock at once, so a busy database fails here, before there is
    // anything to roll back.
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
      return Error();
    StoreOutcome outcome;
    const std::int64_t received = NowMs();
    for (const DeliveryRecord& r : records) {
      const std::string kind(DeliveryKindName(r.kind));
      const std::string data = r.data.dump();
      // A statement that has been stepped rejects new bindings until it is reset. Doing it at the
      // top also clears what a failed earlier batch left behind.
      sqlite3_reset(insert_);
      sqlite3_bind_text(insert_, 1, r.id.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert_, 2, r.install.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert_, 3, r.session.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(insert_, 4, r.seq);
      sqlite3_bind_text(insert_, 5, r.app.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert_, 6, r.platform.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert_, 7, kind.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert_, 8, r.name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert_, 9, data.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(insert_, 10, r.deviceMs);
      sqlite3_bind_int64(insert_, 11, r.clockMs);
      sqlite3_bind_int(insert_, 12, r.clockTrusted ? 1 : 0);
      sqlite3_bind_int64(insert_, 13, received);
      if (sqlite3_step(insert_) != SQLITE_DONE) {
        // The message is taken before ROLLBACK, which would replace it with its own result.
        platform::Failure failure = Error();
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return failure;
      }
      // An ignored insert still ends in SQLITE_DONE; the change count, 1 or 0, tells the two cases
      // apart.
      if (sqlite3_changes(db_) == 1) {
        ++outcome.stored;
      } else {
        ++outcome.duplicates;
      }
    }
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
      platform::Failure failure = Error();
      // A failed COMMIT can leave the transaction open, and the next BEGIN would then fail.
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      return failure;
    }
    return outcome;
  }

  platform::Result<std::vector<DeliveryRecord>> ReadAll() override {
    std::lock_guard lock(mutex_);
    sqlite3_stmt* select = nullptr;
    // The id breaks ties between equal install and seq, so repeated reads give the same order.
    const char* sql =
        "SELECT id, install, session, seq, app, platform, kind, name, data, device_ms, clock_ms,"
        " clock_trusted FROM events ORDER BY install, seq, id";
    if (sqlite3_prepare_v2(db_, sql, -1, &select, nullptr) != SQLITE_OK) return Error();
    std::vector<DeliveryRecord> out;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(select)) == SQLITE_ROW) {
      // Read back through the same checks a batch passes: the file may have been edited.
      nlohmann::ordered_json line = {
          {"id", Text(select, 0)},       {"install", Text(select, 1)},
          {"session", Text(select, 2)},  {"seq", sqlite3_column_int64(select, 3)},
          {"app", Text(select, 4)},      {"platform", Text(select, 5)},
          {"kind", Text(select, 6)},     {"name", Text(select, 7)},
          {"data", nlohmann::ordered_json::parse(Text(select, 8), nullptr, false)},
          {"deviceMs", sqlite3_column_int64(select, 9)},
          {"clockMs", sqlite3_column_int64(select, 10)},
          {"clockTrusted", sqlite3_column_int(select, 11) != 0}};
      platform::Result<DeliveryRecord> record = ParseDeliveryRecord(line.dump());
      if (!record) {
        sqlite3_finalize(select);
        return platform::Fail(file_ + ": stored record " + Text(select, 0) + ": " +
                              record.error());
      }
      out.push_back(std::move(record).value());
    }
    sqlite3_finalize(select);
    // The loop also ends on an error, and the rows read so far must not pass for the whole store.
    if (step != SQLITE_DONE) return Error();
    return out;
  }

  std::string Describe() const override { return "sqlite:" + file_; }

 private:
  platform::Failure Error() const { return platform::Fail(file_ + ": " + sqlite3_errmsg(db_)); }

  std::string file_;
  sqlite3* db_;
  sqlite3_stmt* insert_ = nullptr;
  std::mutex mutex_;
};

}  // namespace

platform::Result<std::unique_ptr<EventStore>> OpenSqliteEventStore(const std::string& file) {
  sqlite3* db = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX |
                    SQLITE_OPEN_NOFOLLOW;
  if (sqlite3_open_v2(file.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    std::string why = db ? sqlite3_errmsg(db) : "out of memory";
    // A failed open can still hand back a connection that needs closing; closing null is harmless.
    sqlite3_close(db);
    return platform::Fail(file + ": cannot open the event store: " + why);
  }
  // From here the store owns the connection, so a failed Prepare closes it through the destructor.
  auto store = std::make_unique<SqliteEventStore>(file, db);
  if (platform::Result<void> ready = store->Prepare(); !ready) return platform::Fail(ready.error());
  return std::unique_ptr<EventStore>(std::move(store));
}

}  // namespace velmora::collection
