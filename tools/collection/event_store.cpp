// Choosing a store by its text.

#include "tools/collection/event_store.h"

#include "platform/args/checked_number.h"

namespace velmora::collection {

// The prefix picks the kind, and the opener for that kind does the rest, including refusing an
// empty database name.
platform::Result<std::unique_ptr<EventStore>> OpenEventStore(std::string_view spec) {
  constexpr std::string_view kSqlite = "sqlite:";
  constexpr std::string_view kClickHouse = "clickhouse://";
  if (spec.starts_with(kSqlite)) {
    const std::string file(spec.substr(kSqlite.size()));
    if (file.empty()) return platform::Fail("sqlite: needs a file (sqlite:FILE)");
    return OpenSqliteEventStore(file);
  }
  if (spec.starts_with(kClickHouse)) {
    std::string_view rest = spec.substr(kClickHouse.size());
    const std::size_t slash = rest.find('/');
    const std::size_t colon = rest.rfind(':', slash);
    if (slash == std::string_view::npos || colon == std::string_view::npos || colon == 0)
      return platform::Fail("clickhouse:// needs HOST:PORT/DB, not '" + std::string(spec) + "'");
    const std::string_view portText = rest.substr(colon + 1, slash - colon - 1);
    const platform::Result<int> port = platform::ReadNumber<int>(portText, {.min = 1, .max = 65535});
    if (!port) return platform::Fail("'" + std::string(portText) + "' is not a port (1..65535)");
    return OpenClickHouseEventStore(std::string(rest.substr(0, colon)), port.value(),
                                    std::string(rest.substr(slash + 1)));
  }
  return platform::Fail("unknown store '" + std::string(spec) +
                        "' (sqlite:FILE or clickhouse://HOST:PORT/DB)");
}

}  // namespace velmora::collection
