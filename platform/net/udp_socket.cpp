/*
 * Implements the socket over POSIX calls, with the descriptor as its only state and -1 meaning
 * closed. Open creates it, Bind, Connect and SetReceiveTimeout prepare it, and each send or
 * receive call then handles one datagram. Endpoints pass through two converters that change the
 * byte order at the system boundary. Operations on a closed or moved-from socket fail without
 * reaching the system.
 */
#include "platform/net/udp_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <cerrno>

#include <utility>

namespace velmora::platform {

namespace {

sockaddr_in ToSockaddr(Ipv4Endpoint endpoint) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(endpoint.port);
  address.sin_addr.s_addr = htonl(endpoint.address);
  return address;
}

Ipv4Endpoint FromSockaddr(const sockaddr_in& address) {
  return {ntohl(address.sin_addr.s_addr), ntohs(address.sin_port)};
}

}  // namespace

bool UdpSocket::Supported() { return true; }

std::optional<UdpSocket> UdpSocket::Open() {
  // SOCK_CLOEXEC keeps the descriptor from being inherited by a program started with exec.
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
  if (fd < 0) return std::nullopt;
  return UdpSocket(fd);
}

// The source is left at -1, so its destructor does not close the descriptor that now belongs here.
UdpSocket::UdpSocket(UdpSocket&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

UdpSocket& UdpSocket::operator=(UdpSocket&& other) noexcept {
  // Without this test a self-move would close the descriptor and lose it.
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

UdpSocket::~UdpSocket() {
  Close();
}

void UdpSocket::Close() {
  // The field is reset as the descriptor is closed, so a second Close or the destructor cannot
  // close a number the system has since given to something else.
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

bool UdpSocket::Bind(Ipv4Endpoint local) {
  const sockaddr_in address = ToSockaddr(local);
  return fd_ >= 0 && ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
}

bool UdpSocket::Connect(Ipv4Endpoint peer) {
  const sockaddr_in address = ToSockaddr(peer);
  return fd_ >= 0 &&
         ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
}

bool UdpSocket::SetReceiveTimeout(std::chrono::milliseconds timeout) {
  const long long ms = timeout.count() < 1 ? 1 : timeout.count();
  timeval tv{};
  // tv_usec must stay below one million, so whole seconds are split off: 1500 ms becomes 1 s and
  // 500000 us.
  tv.tv_sec = static_cast<time_t>(ms / 1000);
  tv.tv_usec = static_cast<suseconds_t>((ms % 1000) * 1000);
  return fd_ >= 0 && ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv)) == 0;
}

bool UdpSocket::Send(std::span<const std::uint8_t> bytes) {
  if (fd_ < 0) return false;
  ssize_t sent;
  do {
    sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  return sent == static_cast<ssize_t>(bytes.size());
}

bool UdpSocket::SendTo(std::span<const std::uint8_t> bytes, Ipv4Endpoint peer) {
  if (fd_ < 0) return false;
  const sockaddr_in address = ToSockaddr(peer);
  ssize_t sent;
  do {
    sent = ::sendto(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL,
                    reinterpret_cast<const sockaddr*>(&address), sizeof(address));
  } while (sent < 0 && errno == EINTR);
  return sent == static_cast<ssize_t>(bytes.size());
}

std::optional<std::size_t> UdpSocket::Receive(std::span<std::uint8_t> buffer) {
  if (fd_ < 0) return std::nullopt;
  // EINTR restarts the wait with the full time-out; signals are rare on the worker threads that
  // call this, and giving up on one would turn a good reply into a failed try.
  ssize_t received;
  do {
    received = ::recv(fd_, buffer.data(), buffer.size(), 0);
  } while (received < 0 && errno == EINTR);
  // A time-out also arrives here as an error and is not told apart from others. Zero is a valid
  // result: an empty datagram.
  if (received < 0) return std::nullopt;
  return static_cast<std::size_t>(received);
}

std::optional<UdpSocket::Datagram> UdpSocket::ReceiveFrom(std::span<std::uint8_t> buffer) {
  if (fd_ < 0) return std::nullopt;
  sockaddr_in from{};
  socklen_t length = sizeof(from);
  ssize_t received;
  do {
    // recvfrom overwrites the length, so each retry must start again from the full size.
    length = sizeof(from);
    received = ::recvfrom(fd_, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from),
                          &length);
  } while (received < 0 && errno == EINTR);
  if (received < 0) return std::nullopt;
  return Datagram{static_cast<std::size_t>(received), FromSockaddr(from)};
}

std::optional<Ipv4Endpoint> UdpSocket::LocalEndpoint() const {
  if (fd_ < 0) return std::nullopt;
  sockaddr_in address{};
  socklen_t length = sizeof(address);
  if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) return std::nullopt;
  return FromSockaddr(address);
}

}  // namespace velmora::platform
