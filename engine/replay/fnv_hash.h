#pragma once
// FNV-1a, 64 bits: the replay's hashes of content and state. Not cryptographic; it tells a
// changed value or file from the same one, which is all a replay check asks.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace velmora::engine {

class FnvHash {
 public:
  void Bytes(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) value_ = (value_ ^ p[i]) * 0x100000001b3ull;
  }
  void Text(std::string_view text) {
    Integer(text.size());
    Bytes(text.data(), text.size());
  }
  void Integer(std::uint64_t v) { Bytes(&v, sizeof v); }
  /// The float's bits, with -0 as +0 (the same value reached by another order of operations).
  void Float(float f) {
    if (f == 0) f = 0;
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    Bytes(&bits, sizeof bits);
  }
  std::uint64_t value() const { return value_; }

 private:
  std::uint64_t value_ = 0xcbf29ce484222325ull;
};

}  // namespace velmora::engine
