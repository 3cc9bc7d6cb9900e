#pragma once
// CollectorServer: the HTTP front of the collector. Stateless apart from its store, so a studio
// runs as many copies behind a load balancer as its traffic needs.
//
//   POST /v1/events   body: a batch of JSON lines (analytics/delivery_record.h), gzip-compressed,
//                     Content-Type application/gzip. Every line is checked before any is
//                     stored; 200 {"stored":n,"duplicates":m} once the new ones are durable;
//                     400 {"error":"line 3: ..."} for a bad batch (nothing of it is stored; the
//                     sender must not send it again); 413 for a body over kMaxBatchBytes; 415
//                     for a body sent with a Content-Encoding; 503 when the store fails (send
//                     again later).
//   GET /health       200 "ok"
// Answers carry Access-Control-Allow-Origin: * so the browser build can deliver from any page.
// Start, Run and Stop may be called from different threads; requests are served on a pool.

#include <cstddef>
#include <memory>
#include <string>

#include "platform/errors/result.h"
#include "tools/collection/event_store.h"

namespace httplib {
class Server;
}

namespace velmora::collection {

class CollectorServer {
 public:
  /// A compressed batch may be at most this long, and inflate to at most kMaxBatchTextBytes.
  static constexpr std::size_t kMaxBatchBytes = std::size_t{4} << 20;
  static constexpr std::size_t kMaxBatchTextBytes = std::size_t{64} << 20;

  explicit CollectorServer(EventStore& store);
  ~CollectorServer();

  /// Binds `host`:`port` (port 0: any free port); the bound port.
  [[nodiscard]] platform::Result<int> Bind(const std::string& host, int port);
  /// Serves until Stop; false when the server could not listen.
  bool Run();
  /// Whether Run is serving (a Stop before that would be missed: wait for it first).
  [[nodiscard]] bool Running() const;
  void Stop();

 private:
  EventStore& store_;
  std::unique_ptr<httplib::Server> server_;
};

}  // namespace velmora::collection
