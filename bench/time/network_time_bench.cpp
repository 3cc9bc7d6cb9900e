#include <benchmark/benchmark.h>

#include "tests/time/support/ntp_test_server.h"
#include "time/network_time_utility.h"

namespace velmora {
namespace {

// One blocking client exchange with a loopback server: socket, resolution of an address text,
// send, receive, reply check.
void BM_RequestRoundTripLoopback(benchmark::State& state) {
  testing::NtpTestServer server;
  for (auto _ : state) {
    auto ticks = NetworkTimeUtility::RequestNetworkTime("127.0.0.1", server.port(), 1.0f);
    if (!ticks) state.SkipWithError("no reply from the loopback server");
    benchmark::DoNotOptimize(ticks);
  }
}
BENCHMARK(BM_RequestRoundTripLoopback)->Unit(benchmark::kMicrosecond);

// The asynchronous form the clock uses: the worker thread's start is part of the cost.
void BM_AsynchronousRequestLoopback(benchmark::State& state) {
  testing::NtpTestServer server;
  for (auto _ : state) {
    auto ticks = NetworkTimeUtility::GetNetworkTime("127.0.0.1", server.port(), 1.0f).get();
    if (!ticks) state.SkipWithError("no reply from the loopback server");
    benchmark::DoNotOptimize(ticks);
  }
}
BENCHMARK(BM_AsynchronousRequestLoopback)->Unit(benchmark::kMicrosecond);

void BM_ReadReply(benchmark::State& state) {
  NetworkTimeUtility::Packet reply{};
  reply[0] = 0x1C;
  reply[1] = 2;
  reply[40] = 0xE1;
  reply[44] = 0x80;
  for (auto _ : state) {
    benchmark::DoNotOptimize(reply);
    benchmark::DoNotOptimize(NetworkTimeUtility::ReadReply(reply, 200'000));
  }
}
BENCHMARK(BM_ReadReply);

}  // namespace
}  // namespace velmora
