#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace velmora {

// GZip (RFC 1952) over byte buffers. Compression uses the best level and writes the Base64 MD5 of
// the uncompressed bytes (24 characters) as the header comment; reading ignores the comment.
class ZipUtility {
 public:
  // Decompressed output is capped so that a damaged or hostile stream cannot exhaust memory.
  static constexpr std::size_t kMaxUnzippedBytes = std::size_t{512} << 20;

  // Replaces the bytes of `stream` by their GZip form. `bufferSize` is the write granularity.
  // Throws std::runtime_error when zlib fails.
  static void ZipStream(std::vector<uint8_t>& stream, std::size_t bufferSize);

  // ZipStream(inout, 2048) when `compress`.
  static void HandleCompression(bool compress, std::vector<uint8_t>& inout);

  // Decompresses `data` into `output` when `compressed`, else copies it. False on a damaged,
  // truncated or non-GZip input (output then undefined).
  [[nodiscard]] static bool HandleDecompression(bool compressed, std::span<const uint8_t> data,
                                                std::vector<uint8_t>& output);

  // Replaces `output` by the decompressed bytes of the first GZip member in `data`, read in
  // 4096-byte chunks. False on a damaged, truncated or non-GZip input.
  [[nodiscard]] static bool UnzipBytes(std::vector<uint8_t>& output, std::span<const uint8_t> data);
  // The same over a memory stream.
  [[nodiscard]] static bool UnzipStream(std::vector<uint8_t>& output,
                                        const std::vector<uint8_t>& mem) {
    return UnzipBytes(output, mem);
  }
};

}  // namespace velmora
