/*
 * Serves the collector over HTTP: the constructor registers the routes, Bind takes a port, Run
 * blocks while serving and Stop ends it. A posted batch is inflated under a cap, parsed as a whole
 * and only then handed to the store, so a failure at one step ends the request before the next.
 * The store is held by reference and must outlive the server.
 */
#include "tools/collection/collector_server.h"

#include <httplib.h>

#include <cstdio>
#include <span>

#include "persistence/zip_utility.h"

namespace velmora::collection {

namespace {

using json = nlohmann::json;

void Answer(httplib::Response& res, int status, const json& body) {
  res.status = status;
  res.set_content(body.dump(), "application/json");
}

}  // namespace

CollectorServer::CollectorServer(EventStore& store)
    : store_(store), server_(std::make_unique<httplib::Server>()) {
  server_->set_payload_max_length(kMaxBatchBytes);
  server_->set_default_headers({{"Access-Control-Allow-Origin", "*"}});
  // The library would inflate a Content-Encoding body itself, with no bound on what it inflates
  // to; a batch is a gzip file sent as such, and inflated here under a cap.
  server_->set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
    if (req.has_header("Content-Encoding")) {
      Answer(res, 415, {{"error", "send the gzip batch as the body (Content-Type "
                                  "application/gzip), without a Content-Encoding"}});
      // Handled ends the request here, so the POST route never sees such a body.
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  server_->Get("/health", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("ok", "text/plain");
  });
  // application/gzip is not a type browsers send cross-origin without asking, so they make this
  // preflight request first.
  server_->Options("/v1/events", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Access-Control-Allow-Methods", "POST, OPTIONS");
    res.set_header("Access-Control-Allow-Headers", "Content-Type");
    res.status = 204;
  });
  server_->Post("/v1/events", [this](const httplib::Request& req, httplib::Response& res) {
    std::vector<std::uint8_t> text;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(req.body.data());
    // Taking the smaller value means InflationLimit can tighten the cap for a small body but never
    // raise it above kMaxBatchTextBytes.
    const std::size_t limit = std::min(kMaxBatchTextBytes,
                                       ZipUtility::InflationLimit(req.body.size(), kMaxBatchTextBytes));
    if (!ZipUtility::UnzipBytes(text, std::span(bytes, req.body.size()), limit)) {
      Answer(res, 400, {{"error", "the body is not a gzip batch (or inflates past the limit)"}});
      return;
    }
    auto batch = ParseDeliveryBatch(
        std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
    if (!batch) {
      Answer(res, 400, {{"error", batch.error()}});
      return;
    }
    auto stored = store_.Store(batch.value());
    // The reason goes to stderr, while the sender gets only a general text. Sending again is
    // harmless, since ids already held count as duplicates.
    if (!stored) {
      std::fprintf(stderr, "velmora-collector: %s\n", stored.error().c_str());
      Answer(res, 503, {{"error", "the store failed; send the batch again later"}});
      return;
    }
    Answer(res, 200, {{"stored", stored.value().stored}, {"duplicates", stored.value().duplicates}});
  });
}

CollectorServer::~CollectorServer() { Stop(); }

platform::Result<int> CollectorServer::Bind(const std::string& host, int port) {
  // Both ways of binding are brought to one form, the port or a value that is not positive, so one
  // check covers them.
  const int bound = port == 0 ? server_->bind_to_any_port(host.c_str())
                              : (server_->bind_to_port(host.c_str(), port) ? port : -1);
  if (bound <= 0)
    return platform::Fail("cannot listen on " + host + ":" + std::to_string(port));
  return bound;
}

bool CollectorServer::Run() { return server_->listen_after_bind(); }

bool CollectorServer::Running() const { return server_->is_running(); }

void CollectorServer::Stop() {
  if (server_) server_->stop();
}

}  // namespace velmora::collection
