// A page cannot send UDP datagrams: every socket fails to open, so nothing else is ever called on
// one. The NTP client then reports "no value" and the clock takes its network-failure fallback.
#include "platform/net/udp_socket.h"

#include <utility>

namespace velmora::platform {

bool UdpSocket::Supported() { return false; }

std::optional<UdpSocket> UdpSocket::Open() { return std::nullopt; }

UdpSocket::UdpSocket(UdpSocket&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

UdpSocket& UdpSocket::operator=(UdpSocket&& other) noexcept {
  fd_ = std::exchange(other.fd_, -1);
  return *this;
}

UdpSocket::~UdpSocket() = default;

void UdpSocket::Close() { fd_ = -1; }

bool UdpSocket::Bind(Ipv4Endpoint) { return false; }
bool UdpSocket::Connect(Ipv4Endpoint) { return false; }
bool UdpSocket::SetReceiveTimeout(std::chrono::milliseconds) { return false; }
bool UdpSocket::Send(std::span<const std::uint8_t>) { return false; }
bool UdpSocket::SendTo(std::span<const std::uint8_t>, Ipv4Endpoint) { return false; }
std::optional<std::size_t> UdpSocket::Receive(std::span<std::uint8_t>) { return std::nullopt; }
std::optional<UdpSocket::Datagram> UdpSocket::ReceiveFrom(std::span<std::uint8_t>) {
  return std::nullopt;
}
std::optional<Ipv4Endpoint> UdpSocket::LocalEndpoint() const { return std::nullopt; }

}  // namespace velmora::platform
