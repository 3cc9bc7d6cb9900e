#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace velmora::platform {

// Resolves a host name or a dotted-quad address text to its IPv4 addresses (host byte order),
// in the order the system resolver gives them. Blocking: it may wait for DNS, so never call it
// on the frame loop's thread. An empty list means the name did not resolve (nothing is logged).
// Thread-safe.
[[nodiscard]] std::vector<std::uint32_t> ResolveHostIpv4(std::string_view host);

}  // namespace velmora::platform
