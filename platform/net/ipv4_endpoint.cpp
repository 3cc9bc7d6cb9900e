/*
 * Writes an endpoint as text by shifting out each address byte, highest first: 0x7F000001 gives
 * 127, 0, 0, 1.
 */
#include "platform/net/ipv4_endpoint.h"

namespace velmora::platform {

std::string Ipv4Endpoint::ToString() const {
  return std::to_string((address >> 24) & 0xFF) + "." + std::to_string((address >> 16) & 0xFF) +
         "." + std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF) + ":" +
         std::to_string(port);
}

}  // namespace velmora::platform
