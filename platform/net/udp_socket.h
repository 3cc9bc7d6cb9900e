#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/net/ipv4_endpoint.h"

namespace velmora::platform {

// An IPv4 UDP socket: a thin owner of one POSIX descriptor, closed on destruction. Move-only.
// Every call is blocking in the POSIX sense (Receive waits up to the receive time-out) and reports
// failure as a value; nothing is logged. One thread at a time may use a socket.
class UdpSocket {
 public:
  // Whether this build can send datagrams at all: false in the browser, where a page has no UDP
  // (every Open then fails). Callers that would start a worker for an exchange ask first.
  [[nodiscard]] static bool Supported();
  // Opens an unbound IPv4 datagram socket; no value when the system refuses one.
  [[nodiscard]] static std::optional<UdpSocket> Open();

  UdpSocket(UdpSocket&& other) noexcept;
  UdpSocket& operator=(UdpSocket&& other) noexcept;
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;
  ~UdpSocket();

  // Binds to a local endpoint; port 0 picks a free port (read it back with LocalEndpoint).
  [[nodiscard]] bool Bind(Ipv4Endpoint local);
  // Fixes the peer: Send goes to it and Receive takes datagrams from it only. On a connected
  // socket an ICMP "port unreachable" makes the next Receive fail at once.
  [[nodiscard]] bool Connect(Ipv4Endpoint peer);
  // How long Receive and ReceiveFrom wait for a datagram. Values below 1 ms are raised to 1 ms,
  // because a zero time-out means "wait for ever" to the system.
  [[nodiscard]] bool SetReceiveTimeout(std::chrono::milliseconds timeout);

  // Sends one datagram to the connected peer; true when all bytes were handed to the system.
  [[nodiscard]] bool Send(std::span<const std::uint8_t> bytes);
  [[nodiscard]] bool SendTo(std::span<const std::uint8_t> bytes, Ipv4Endpoint peer);

  // Receives one datagram into `buffer` (a longer datagram is cut to the buffer's size) and
  // returns the number of bytes stored, or no value on time-out or error.
  [[nodiscard]] std::optional<std::size_t> Receive(std::span<std::uint8_t> buffer);
  struct Datagram {
    std::size_t size = 0;
    Ipv4Endpoint from;
  };
  [[nodiscard]] std::optional<Datagram> ReceiveFrom(std::span<std::uint8_t> buffer);

  [[nodiscard]] std::optional<Ipv4Endpoint> LocalEndpoint() const;
  [[nodiscard]] bool IsOpen() const { return fd_ >= 0; }
  void Close();

 private:
  explicit UdpSocket(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace velmora::platform
