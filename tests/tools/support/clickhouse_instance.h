#pragma once
// A real ClickHouse server for tests: Debian's clickhouse-server started as an ordinary process
// from a copy of the package's configuration, with its data, logs and ports of its own (HTTP on a
// free 127.0.0.1 port, nothing on ::1), in a private temporary folder that goes with it. Stopped by
// its process id when destroyed. Never touches the system's server or its data.

#include <sys/types.h>

#include <memory>
#include <string>

#include "platform/errors/result.h"

namespace velmora::testing {

class ClickHouseInstance {
 public:
  /// Starts the server and waits (bounded, about 30 s) until it answers a query; the failure says
  /// why not (not installed, did not start, did not answer).
  [[nodiscard]] static platform::Result<std::unique_ptr<ClickHouseInstance>> Start();

  ~ClickHouseInstance();
  ClickHouseInstance(const ClickHouseInstance&) = delete;
  ClickHouseInstance& operator=(const ClickHouseInstance&) = delete;

  [[nodiscard]] int httpPort() const { return httpPort_; }
  /// "clickhouse://127.0.0.1:PORT/DB", the collector's text for a database of this server.
  [[nodiscard]] std::string StoreSpec(const std::string& database) const;

 private:
  ClickHouseInstance() = default;

  pid_t pid_ = -1;
  int httpPort_ = 0;
  std::string folder_;
};

}  // namespace velmora::testing
