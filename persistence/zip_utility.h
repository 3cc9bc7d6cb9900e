#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace velmora {

/// GZip (RFC 1952) over byte buffers. Compression uses the best level and writes the Base64 MD5 of
/// the uncompressed bytes (24 characters) as the header comment; reading ignores the comment.
class ZipUtility {
 public:
  /// Decompressed output is capped so that a damaged or hostile stream cannot exhaust memory.
  static constexpr std::size_t kMaxUnzippedBytes = std::size_t{512} << 20;
  /// XML of the kind saved here shrinks 5 to 30 times under GZip; a stream that claims to grow far
  /// more is a bomb, not a save. Small inputs always get room for kInflationFloor bytes, so that
  /// no real save of a few kilobytes trips the ratio.
  static constexpr std::size_t kMaxInflationRatio = 200;
  static constexpr std::size_t kInflationFloor = std::size_t{1} << 20;

  /// How many bytes `compressedSize` bytes may inflate to: the ratio bound, at least the floor, at
  /// most `maxBytes` (and never above kMaxUnzippedBytes).
  [[nodiscard]] static std::size_t InflationLimit(std::size_t compressedSize,
                                                  std::size_t maxBytes = kMaxUnzippedBytes);

  /// Replaces the bytes of `stream` by their GZip form. `bufferSize` is the write granularity.
  /// Throws std::runtime_error when zlib fails.
  static void ZipStream(std::vector<uint8_t>& stream, std::size_t bufferSize);

  /// ZipStream(inout, 2048) when `compress`.
  static void HandleCompression(bool compress, std::vector<uint8_t>& inout);

  /// Decompresses `data` into `output` when `compressed`, else copies it. False on a damaged,
  /// truncated or non-GZip input (output then undefined).
  [[nodiscard]] static bool HandleDecompression(bool compressed, std::span<const uint8_t> data,
                                                std::vector<uint8_t>& output);

  /// Replaces `output` by the decompressed bytes of the first GZip member in `data`, read in
  /// 4096-byte chunks. False on a damaged, truncated or non-GZip input, and when the output would
  /// pass `maxBytes` (it stops there rather than reading on).
  [[nodiscard]] static bool UnzipBytes(std::vector<uint8_t>& output, std::span<const uint8_t> data,
                                       std::size_t maxBytes = kMaxUnzippedBytes);
  /// How many bytes the first GZip member in `data` inflates to, counted without keeping them and
  /// given up past `stopAfter` (a result above `stopAfter` then means "more than that"). nullopt
  /// for a damaged, truncated or non-GZip input. For saying why a text was refused.
  [[nodiscard]] static std::optional<std::size_t> InflatedSize(std::span<const uint8_t> data,
                                                               std::size_t stopAfter);
  /// The same over a memory stream.
  [[nodiscard]] static bool UnzipStream(std::vector<uint8_t>& output,
                                        const std::vector<uint8_t>& mem) {
    return UnzipBytes(output, mem);
  }
};

}  // namespace velmora
