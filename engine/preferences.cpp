#include "engine/preferences.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "engine/log.h"
#include "engine/private_files.h"
#include "platform/storage/durable_files.h"
#include "platform/storage/regular_files.h"

namespace velmora::engine {
namespace {

enum Kind { kString = 0, kInt = 1, kFloat = 2 };

std::string SqliteError(sqlite3* db, std::string_view what) {
  return std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
}

}  // namespace

std::string DescribeStoreFailure(const std::string& name, int code, const std::string& detail) {
  const std::string untouched = " (" + detail + "); it is left untouched";
  switch (code & 0xff) {
    case SQLITE_OK:  // a check of ours: the file is sound SQLite but not a store
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
    case SQLITE_SCHEMA:
    case SQLITE_MISMATCH:
      return "the preference store " + name + " is damaged or not a preference store" + untouched;
    case SQLITE_FULL:
      return "the preference store " + name + " cannot be used: the disk is full" + untouched;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return "the preference store " + name +
             " is locked by another program (is a game or a tool using it?)" + untouched;
    case SQLITE_CANTOPEN:
      return "the preference store " + name +
             " cannot be opened, or a file it needs (its write-ahead log) cannot" + untouched;
    case SQLITE_IOERR:
      return "the preference store " + name + " cannot be read or written: an I/O error" +
             untouched;
    case SQLITE_NOMEM:
      return "the preference store " + name + " cannot be read: out of memory" + untouched;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return "the preference store " + name + " may not be written" + untouched;
    default:
      return "the preference store " + name + " cannot be used" + untouched;
  }
}

namespace {

// SQLite's message, with the operating system's reason when it gave one (EMFILE, ENOSPC, ...).
std::string ErrorDetail(sqlite3* db) {
  std::string detail = db ? sqlite3_errmsg(db) : "out of memory";
  if (const int system = db ? sqlite3_system_errno(db) : 0; system != 0)
    detail += std::string(": ") + std::strerror(system);
  return detail;
}

bool Exec(sqlite3* db, const char* sql, std::string& error) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  error = message ? message : sqlite3_errmsg(db);
  sqlite3_free(message);
  return false;
}

struct Statement {
  sqlite3_stmt* stmt = nullptr;
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
  ~Statement() { sqlite3_finalize(stmt); }
  explicit operator bool() const { return stmt != nullptr; }
};

constexpr const char* kCreateTable =
    "CREATE TABLE preferences (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
    "value NOT NULL)";

bool SyncPath(const std::filesystem::path& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// A new store is built beside its final name and renamed into place once it is whole. Nothing in
// it needs a journal's protection (a torn build is thrown away, the name only ever points at a
// finished store), so it is built without one: two syncs of the file and one of the folder,
// where building it in place costs seven (the rollback journal's four to switch the empty file
// to a write-ahead log, then the log's own for the table).
bool CreateStore(const std::filesystem::path& file, std::string& error) {
  std::filesystem::path building = file;
  building += ".new";
  std::error_code ec;
  std::filesystem::remove(building, ec);  // left by a run that died while building
  // Made here with mode 0600 rather than by SQLite (0644): the save is the player's alone, and
  // SQLite gives its journal the database file's mode.
  if (platform::Result<void> made = CreatePrivateFile(building); !made) {
    error = made.error();
    return false;
  }
  sqlite3* db = nullptr;
  bool ok = sqlite3_open_v2(building.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW,
                            nullptr) == SQLITE_OK;
  // Each commit still syncs the file (synchronous FULL): the rename must find it on the disk.
  ok = ok && Exec(db, "PRAGMA journal_mode = OFF", error) &&
       Exec(db, "PRAGMA synchronous = FULL", error) && Exec(db, kCreateTable, error) &&
       Exec(db, "PRAGMA journal_mode = WAL", error);
  if (!ok && error.empty()) error = SqliteError(db, "sqlite");
  if (sqlite3_close_v2(db) != SQLITE_OK && ok) {
    ok = false;
    error = "cannot close " + building.generic_string();
  }
  if (ok && std::rename(building.c_str(), file.c_str()) != 0) {
    ok = false;
    error = "cannot rename " + building.generic_string() + ": " + std::strerror(errno);
  }
  if (!ok) {
    std::filesystem::remove(building, ec);
    return false;
  }
  // Without this the rename may not survive a power cut, and the first save with it.
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
  if (!SyncPath(folder, O_RDONLY | O_DIRECTORY)) {
    error = "cannot sync the folder " + folder.generic_string() + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

std::unique_ptr<Preferences>& SharedSlot() {
  static std::unique_ptr<Preferences> shared = std::make_unique<Preferences>();
  return shared;
}

}  // namespace

Preferences::Preferences() = default;

Preferences::~Preferences() {
  if (db_) {
    if (!Flush()) Debug::LogError("Preferences: the last changes could not be written");
    sqlite3_close_v2(db_);
  }
}

platform::Result<std::unique_ptr<Preferences>> Preferences::Open(
    const std::filesystem::path& file) {
  const std::string name = file.generic_string();
  // SQLite opens the store and its companions by name, following links and waiting on a FIFO:
  // each is looked at first, so that the save is never written through a link someone planted
  // in the data folder (SQLITE_OPEN_NOFOLLOW below closes the gap for the store itself).
  const platform::Result<bool> present = platform::RegularFileExists(file);
  if (!present)
    return platform::Fail("the preference store " + name + " is " + present.error());
  for (const char* companion : {"-wal", "-shm", "-journal"}) {
    const std::string companionName = name + companion;
    if (platform::Result<bool> there = platform::RegularFileExists(companionName); !there) {
      return platform::Fail("cannot open the preference store " + name + ": " + companionName +
                            " is " + there.error());
    }
  }
  if (!present.value()) {
    const platform::Result<void> folders = file.has_parent_path()
                                               ? CreatePrivateFolders(file.parent_path())
                                               : platform::Result<void>{};
    std::string why;
    if (!folders || !CreateStore(file, why)) {
      if (!folders) why = folders.error();
      return platform::Fail("cannot create the preference store " + name + ": " + why);
    }
  }
  sqlite3* db = nullptr;
  // The file exists by now: it is opened read-write without create, and checked before anything
  // is written.
  if (const int rc = sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW,
                                     nullptr);
      rc != SQLITE_OK) {
    std::string error = DescribeStoreFailure(name, rc, ErrorDetail(db));
    sqlite3_close_v2(db);
    return platform::Fail(std::move(error));
  }
  sqlite3_busy_timeout(db, 2000);
  // close_v2: a failure can come while a statement is still open, and a plain close would then
  // refuse and leak the connection and its file descriptor; this one closes once it is finalised.
  // The error code tells damage from a full disk, a lock held elsewhere or a file that could not
  // be opened: only damage is the file's own fault. `why` without a code: a check of ours found
  // a sound database that is no store.
  auto fail = [&](std::string why, int code = SQLITE_OK) {
    std::string error = DescribeStoreFailure(name, code, why);
    sqlite3_close_v2(db);
    return platform::Fail(std::move(error));
  };
  auto failed = [&] { return fail(ErrorDetail(db), sqlite3_extended_errcode(db)); };
  // quick_check reads every page: a damaged file or another kind of file fails here.
  {
    Statement check(db, "PRAGMA quick_check");
    if (!check) return failed();
    int rc = sqlite3_step(check.stmt);
    if (rc != SQLITE_ROW) return failed();
    const unsigned char* text = sqlite3_column_text(check.stmt, 0);
    if (!text || std::string(reinterpret_cast<const char*>(text)) != "ok")
      return fail(text ? reinterpret_cast<const char*>(text) : "integrity check failed");
  }
  bool hasTable = false;
  int tableCount = 0;
  {
    Statement tables(db, "SELECT name FROM sqlite_master WHERE type = 'table'");
    if (!tables) return failed();
    while (sqlite3_step(tables.stmt) == SQLITE_ROW) {
      ++tableCount;
      const unsigned char* t = sqlite3_column_text(tables.stmt, 0);
      if (t && std::string(reinterpret_cast<const char*>(t)) == "preferences") hasTable = true;
    }
  }
  if (!hasTable && tableCount > 0) return fail("it holds other tables");
  // With a write-ahead log a durable commit costs one sync of the log instead of the rollback
  // journal's four (journal twice, folder, database); the log goes back into the file when the
  // store closes. Switching rewrites the file's header, so a new store switches before its table
  // is made and an existing one only once it has proved sound (a refused file stays untouched).
  auto useWriteAheadLog = [&](std::string& why) {
    return Exec(db, "PRAGMA journal_mode = WAL", why);
  };
  if (!hasTable) {
    std::string why;
    if (!useWriteAheadLog(why)) return failed();
    if (!Exec(db, kCreateTable, why)) {
      sqlite3_close_v2(db);
      return platform::Fail("cannot create the preference store " + name + ": " + why);
    }
  }
  std::string why;
  if (!Exec(db, "PRAGMA synchronous = FULL", why)) return failed();

  auto prefs = std::make_unique<Preferences>();
  {
    Statement rows(db, "SELECT key, kind, value FROM preferences");
    if (!rows) return failed();
    int rc;
    while ((rc = sqlite3_step(rows.stmt)) == SQLITE_ROW) {
      const unsigned char* k = sqlite3_column_text(rows.stmt, 0);
      std::string key = k ? reinterpret_cast<const char*>(k) : "";
      switch (sqlite3_column_int(rows.stmt, 1)) {
        case kString: {
          const unsigned char* v = sqlite3_column_text(rows.stmt, 2);
          int n = sqlite3_column_bytes(rows.stmt, 2);
          prefs->values_[key] = std::string(reinterpret_cast<const char*>(v), n);
          break;
        }
        case kInt:
          prefs->values_[key] = static_cast<std::int32_t>(sqlite3_column_int64(rows.stmt, 2));
          break;
        case kFloat:
          prefs->values_[key] = static_cast<float>(sqlite3_column_double(rows.stmt, 2));
          break;
        default:
          return fail("unknown value kind for key '" + key + "'");
      }
    }
    if (rc != SQLITE_DONE) return failed();
  }
  if (hasTable) {
    std::string why;
    if (!useWriteAheadLog(why)) return failed();
  }
  prefs->file_ = file;
  prefs->db_ = db;
  return prefs;
}

Preferences& Preferences::Shared() {
  return *SharedSlot();
}

platform::Result<void> Preferences::OpenShared(const std::filesystem::path& file) {
  auto opened = Open(file);
  if (!opened) {
    Debug::LogError("Preferences: " + opened.error());
    SharedSlot() = std::make_unique<Preferences>();
    return platform::Fail(opened.error());
  }
  SharedSlot() = std::move(opened).value();
  return {};
}

void Preferences::ResetShared() {
  SharedSlot() = std::make_unique<Preferences>();
}

std::string Preferences::GetString(std::string_view key, std::string_view defaultValue) const {
  auto it = values_.find(key);
  if (it != values_.end())
    if (auto* s = std::get_if<std::string>(&it->second)) return *s;
  return std::string(defaultValue);
}

std::int32_t Preferences::GetInt(std::string_view key, std::int32_t defaultValue) const {
  auto it = values_.find(key);
  if (it != values_.end())
    if (auto* v = std::get_if<std::int32_t>(&it->second)) return *v;
  return defaultValue;
}

float Preferences::GetFloat(std::string_view key, float defaultValue) const {
  auto it = values_.find(key);
  if (it != values_.end())
    if (auto* v = std::get_if<float>(&it->second)) return *v;
  return defaultValue;
}

// The game and the Core write back many values they read (a save of unchanged progress, a
// setting applied at start): those need no transaction and no sync of the file.
void Preferences::Put(std::string_view key, Entry value) {
  const auto it = values_.find(key);
  if (it != values_.end() && it->second.index() == value.index()) {
    // Floats by their bits: -0 over 0 is a change to keep, and NaN the same NaN is not.
    auto bits = [](float f) {
      std::uint32_t u = 0;
      std::memcpy(&u, &f, sizeof u);
      return u;
    };
    const float* before = std::get_if<float>(&it->second);
    const bool same = before ? bits(*before) == bits(std::get<float>(value)) : it->second == value;
    if (same) return;
  }
  values_.insert_or_assign(std::string(key), std::move(value));
  dirty_.emplace(key);
}

void Preferences::SetString(std::string_view key, std::string_view value) {
  Put(key, Entry(std::string(value)));
}

void Preferences::SetInt(std::string_view key, std::int32_t value) {
  Put(key, Entry(value));
}

void Preferences::SetFloat(std::string_view key, float value) {
  Put(key, Entry(value));
}

bool Preferences::HasKey(std::string_view key) const {
  return values_.find(key) != values_.end();
}

void Preferences::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  dirty_.emplace(key);
}

void Preferences::DeleteAll() {
  values_.clear();
  dirty_.clear();
  clearAll_ = true;
}

bool Preferences::Flush() {
  if (!db_) {
    dirty_.clear();
    clearAll_ = false;
    return true;
  }
  if (dirty_.empty() && !clearAll_) return true;
  std::string error;
  if (!Exec(db_, "BEGIN IMMEDIATE", error)) {
    Debug::LogError("Preferences: cannot write " + file_.generic_string() + ": " + error);
    return false;
  }
  bool ok = true;
  if (clearAll_) ok = Exec(db_, "DELETE FROM preferences", error);
  Statement put(db_, "INSERT OR REPLACE INTO preferences (key, kind, value) VALUES (?, ?, ?)");
  Statement del(db_, "DELETE FROM preferences WHERE key = ?");
  ok = ok && put && del;
  for (auto it = dirty_.begin(); ok && it != dirty_.end(); ++it) {
    const std::string& key = *it;
    auto v = values_.find(key);
    sqlite3_stmt* s = v == values_.end() ? del.stmt : put.stmt;
    sqlite3_reset(s);
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (v != values_.end()) {
      if (auto* str = std::get_if<std::string>(&v->second)) {
        sqlite3_bind_int(s, 2, kString);
        sqlite3_bind_text(s, 3, str->data(), static_cast<int>(str->size()), SQLITE_TRANSIENT);
      } else if (auto* i = std::get_if<std::int32_t>(&v->second)) {
        sqlite3_bind_int(s, 2, kInt);
        sqlite3_bind_int64(s, 3, *i);
      } else {
        sqlite3_bind_int(s, 2, kFloat);
        sqlite3_bind_double(s, 3, std::get<float>(v->second));
      }
    }
    ok = sqlite3_step(s) == SQLITE_DONE;
  }
  if (ok) ok = Exec(db_, "COMMIT", error);
  if (!ok) {
    if (error.empty()) error = sqlite3_errmsg(db_);
    std::string ignored;
    Exec(db_, "ROLLBACK", ignored);
    Debug::LogError("Preferences: cannot write " + file_.generic_string() + ": " + error);
    return false;
  }
  dirty_.clear();
  clearAll_ = false;
  platform::CommitFiles();
  return true;
}

}  // namespace velmora::engine
