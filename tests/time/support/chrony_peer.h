#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/errors/result.h"

namespace velmora::testing {

// A real NTP server for tests: Debian's chronyd serving on a free 127.0.0.1 port from its local
// reference ("local stratum 8"), with no upstream servers, no command socket, the system clock
// left alone (-x) and its files in a private temporary folder. Stopped by its process id when
// destroyed. Never uses the system's chrony configuration.
class ChronyPeer {
 public:
  // Starts chronyd and waits (bounded, a few seconds) until it answers a client request.
  // A failure, with the reason, when it cannot.
  [[nodiscard]] static platform::Result<std::unique_ptr<ChronyPeer>> Start();

  ~ChronyPeer();
  ChronyPeer(const ChronyPeer&) = delete;
  ChronyPeer& operator=(const ChronyPeer&) = delete;

  [[nodiscard]] std::uint16_t port() const { return port_; }

 private:
  ChronyPeer() = default;
  void Stop();

  pid_t pid_ = -1;
  std::uint16_t port_ = 0;
  std::string folder_;
};

}  // namespace velmora::testing
