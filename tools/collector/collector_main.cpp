// velmora-collector --listen HOST:PORT --store sqlite:FILE | clickhouse://HOST:PORT/DB
//
// Receives the game's analytics batches over HTTP, checks every record, stores each once (by its
// id) and acknowledges (tools/collection/collector_server.h has the protocol). PORT 0 takes a
// free port; the first line on stdout says which: "velmora-collector: listening on HOST:PORT,
// store ...". TERM and INT stop it after the requests under way. Exit status 0 after a stop,
// 1 when the store or the port cannot be opened, 2 on bad use.

#include <pthread.h>
#include <signal.h>

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>

#include "tools/collection/collector_server.h"
#include "tools/collection/event_store.h"

namespace {

int Usage(const char* why) {
  std::fprintf(stderr,
               "velmora-collector: %s\nusage: velmora-collector --listen HOST:PORT --store "
               "sqlite:FILE|clickhouse://HOST:PORT/DB\n",
               why);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace velmora;
  std::string listen;
  std::string storeSpec;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--listen" && i + 1 < argc) {
      listen = argv[++i];
    } else if (arg == "--store" && i + 1 < argc) {
      storeSpec = argv[++i];
    } else if (arg == "--help" || arg == "-h") {
      std::puts("usage: velmora-collector --listen HOST:PORT --store sqlite:FILE|"
                "clickhouse://HOST:PORT/DB");
      return 0;
    } else {
      return Usage(("unknown argument '" + std::string(arg) + "'").c_str());
    }
  }
  if (listen.empty() || storeSpec.empty()) return Usage("--listen and --store are needed");
  const std::size_t colon = listen.rfind(':');
  if (colon == std::string::npos || colon == 0) return Usage("--listen takes HOST:PORT");
  int port = -1;
  const std::string_view portText = std::string_view(listen).substr(colon + 1);
  const auto [end, error] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
  if (error != std::errc() || end != portText.data() + portText.size() || port < 0 || port > 65535)
    return Usage("the port of --listen must be 0..65535");
  const std::string host = listen.substr(0, colon);

  // Signals go to one thread that waits for them; the serving threads never see one.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  auto store = collection::OpenEventStore(storeSpec);
  if (!store) {
    std::fprintf(stderr, "velmora-collector: %s\n", store.error().c_str());
    return 1;
  }
  collection::CollectorServer server(*store.value());
  auto bound = server.Bind(host, port);
  if (!bound) {
    std::fprintf(stderr, "velmora-collector: %s\n", bound.error().c_str());
    return 1;
  }
  std::printf("velmora-collector: listening on %s:%d, store %s\n", host.c_str(), bound.value(),
              store.value()->Describe().c_str());
  std::fflush(stdout);
  std::thread waiter([&] {
    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.Stop();
  });
  const bool served = server.Run();
  // A stop that did not come from a signal (the listener failed): wake the waiter.
  pthread_kill(waiter.native_handle(), SIGTERM);
  waiter.join();
  return served ? 0 : 1;
}
