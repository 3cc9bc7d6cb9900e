// velmora-collector --listen HOST:PORT --store sqlite:FILE | clickhouse://HOST:PORT/DB
//
// Receives the game's analytics batches over HTTP, checks every record, stores each once (by its
// id) and acknowledges (tools/collection/collector_server.h has the protocol). PORT 0 takes a
// free port; the first line on stdout says which: "velmora-collector: listening on HOST:PORT,
// store ...". TERM and INT stop it after the requests under way. Exit status 0 after a stop,
// 1 when the store or the port cannot be opened, 2 on bad use.

#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <thread>

#include "platform/args/argument_parser.h"
#include "tools/collection/collector_server.h"
#include "tools/collection/event_store.h"

namespace {

constexpr const char* kUsage =
    "usage: velmora-collector --listen HOST:PORT --store sqlite:FILE|clickhouse://HOST:PORT/DB\n";

int Usage(const char* why) {
  std::fprintf(stderr, "velmora-collector: %s\n%s", why, kUsage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace velmora;
  std::string listen;
  std::string storeSpec;
  platform::ArgumentParser parser;
  parser.Text("--listen", listen).Text("--store", storeSpec);
  const platform::Result<bool> help = parser.Parse(argc, argv);
  if (!help) return Usage(help.error().c_str());
  if (help.value()) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (listen.empty() || storeSpec.empty()) return Usage("--listen and --store are needed");
  const std::size_t colon = listen.rfind(':');
  if (colon == std::string::npos || colon == 0) return Usage("--listen takes HOST:PORT");
  const platform::Result<int> port =
      platform::ReadNumber<int>(std::string_view(listen).substr(colon + 1), {.min = 0, .max = 65535});
  if (!port) return Usage("the port of --listen must be 0..65535");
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
  auto bound = server.Bind(host, port.value());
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
