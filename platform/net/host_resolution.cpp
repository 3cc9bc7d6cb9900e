/*
 * Asks the system resolver for a host's IPv4 addresses and turns every failure, an empty name
 * included, into an empty list.
 */
#include "platform/net/host_resolution.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <string>

namespace velmora::platform {

std::vector<std::uint32_t> ResolveHostIpv4(std::string_view host) {
  std::vector<std::uint32_t> addresses;
  if (host.empty()) return addresses;
  const std::string name(host);  // getaddrinfo needs a terminated string

  addrinfo hints{};
  hints.ai_family = AF_INET;
  // Without a socket type getaddrinfo may list the same address once per type, and the result
  // would hold duplicates.
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* list = nullptr;
  if (getaddrinfo(name.c_str(), nullptr, &hints, &list) != 0) return addresses;
  for (const addrinfo* entry = list; entry != nullptr; entry = entry->ai_next) {
    if (entry->ai_family != AF_INET || entry->ai_addr == nullptr) continue;
    const auto* in = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
    // The resolver's addresses are in network byte order; callers get host order.
    addresses.push_back(ntohl(in->sin_addr.s_addr));
  }
  freeaddrinfo(list);
  return addresses;
}

}  // namespace velmora::platform
