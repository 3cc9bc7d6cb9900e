#pragma once
// EventStore: where the collector keeps the analytics records it acknowledges, and where the
// level-balance report reads them back.
//
// A record's id is its key: storing a record whose id is held already stores nothing and counts a
// duplicate, so a batch sent again after a lost acknowledgement is harmless. A store call either
// stores every new record of the batch or none of them, and returns only once they are durable, so
// an acknowledgement never covers a record that a crash could still lose.
//
// Two kinds, chosen by a text:
//   "sqlite:FILE"                   one SQLite file (WAL, full sync): one machine, no set-up
//   "clickhouse://HOST:PORT/DB"     a ClickHouse server over its HTTP interface; the table is a
//                                   ReplacingMergeTree by id, so several collectors may write
//                                   to it at once (see tools/collector/README.md)
// Every call is safe from several threads at once (the collector serves on a pool).

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "analytics/delivery_record.h"
#include "platform/errors/result.h"

namespace velmora::collection {

/// What one store call did.
struct StoreOutcome {
  std::size_t stored = 0;
  std::size_t duplicates = 0;  ///< records whose id was stored before (or earlier in the batch)
};

class EventStore {
 public:
  virtual ~EventStore() = default;

  /// Stores the records whose ids it does not hold yet; all or none; durable on return.
  [[nodiscard]] virtual platform::Result<StoreOutcome> Store(
      const std::vector<DeliveryRecord>& records) = 0;
  /// Every stored record once, ordered by install and sequence number.
  [[nodiscard]] virtual platform::Result<std::vector<DeliveryRecord>> ReadAll() = 0;
  /// The store as its text names it ("sqlite:/tmp/a.db").
  [[nodiscard]] virtual std::string Describe() const = 0;
};

/// Opens (and creates where needed) the store a text names; the error says what is wrong.
[[nodiscard]] platform::Result<std::unique_ptr<EventStore>> OpenEventStore(std::string_view spec);

/// The two kinds, for tests and tools that know which they want.
[[nodiscard]] platform::Result<std::unique_ptr<EventStore>> OpenSqliteEventStore(
    const std::string& file);
[[nodiscard]] platform::Result<std::unique_ptr<EventStore>> OpenClickHouseEventStore(
    const std::string& host, int port, const std::string& database);

}  // namespace velmora::collection
