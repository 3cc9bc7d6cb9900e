#pragma once
// Preferences: the key-value preference store (strings, 32-bit integers and floats by key) in one
// SQLite file under the data directory.
//
// Reads and writes work on memory; Flush commits every change since the last flush in one
// transaction with full synchronous writes, so a flushed value survives a crash or power loss.
// The destructor flushes. A key holds one kind: setting it as another kind replaces it; reading
// it as another kind gives the default.
// A file that cannot be opened or is not a sound preference store (damaged, another program's
// database) is never written: Open reports the error, and the shared store then keeps values in
// memory only (logged once as "Preferences: <error>").
// Threads: not thread-safe; use from the main thread.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>

#include "platform/errors/result.h"

struct sqlite3;

namespace velmora::engine {

/// The error line for the store file `name` that SQLite refused with result `code`: damaged or
/// not a store (also for code 0, a check of ours), the disk full, locked by another program, a
/// file that cannot be opened, an I/O error, no memory, not writable. `detail` is SQLite's (and
/// the system's) message. Every case says the file is left untouched.
std::string DescribeStoreFailure(const std::string& name, int code, const std::string& detail);

class Preferences {
 public:
  /// A store in memory only (nothing persisted; Flush succeeds).
  Preferences();
  ~Preferences();
  Preferences(const Preferences&) = delete;
  Preferences& operator=(const Preferences&) = delete;

  /// Opens (or creates) the store file; fails with the reason when it cannot be opened or is
  /// damaged (the file is left untouched). The value is never null.
  static platform::Result<std::unique_ptr<Preferences>> Open(const std::filesystem::path& file);

  /// The process store. Until OpenShared is called it is a memory-only store.
  static Preferences& Shared();
  /// Replaces the process store with the file store at `file` (flushing the old one). When the
  /// file does not open it fails with the reason (also logged) and the shared store becomes
  /// memory-only.
  static platform::Result<void> OpenShared(const std::filesystem::path& file);
  /// Back to a fresh memory-only shared store (tests).
  static void ResetShared();

  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
  std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0) const;
  void SetString(std::string_view key, std::string_view value);
  void SetInt(std::string_view key, std::int32_t value);
  void SetFloat(std::string_view key, float value);
  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  /// Commits durably; false (changes kept in memory for a later try) when the write fails, with
  /// the reason logged.
  [[nodiscard]] bool Flush();
  /// The file, or empty for a memory store.
  const std::filesystem::path& file() const { return file_; }
  bool persistent() const { return db_ != nullptr; }

 private:
  using Entry = std::variant<std::string, std::int32_t, float>;
  // Stores a value; one the key already holds (same kind, same bits) changes nothing to write.
  void Put(std::string_view key, Entry value);
  std::map<std::string, Entry, std::less<>> values_;
  std::set<std::string, std::less<>> dirty_;  // changed or deleted since the last flush
  bool clearAll_ = false;
  std::filesystem::path file_;
  sqlite3* db_ = nullptr;
};

}  // namespace velmora::engine
