#pragma once

#include <cstdint>
#include <string>

namespace velmora::platform {

// An IPv4 address and UDP port, both in host byte order.
struct Ipv4Endpoint {
  std::uint32_t address = 0;  // 127.0.0.1 is 0x7F000001
  std::uint16_t port = 0;

  static constexpr std::uint32_t kLoopback = 0x7F000001;

  // Dotted-quad text with the port, "127.0.0.1:123".
  [[nodiscard]] std::string ToString() const;

  friend bool operator==(const Ipv4Endpoint&, const Ipv4Endpoint&) = default;
};

}  // namespace velmora::platform
