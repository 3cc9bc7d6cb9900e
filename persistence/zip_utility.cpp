#include "persistence/zip_utility.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "persistence/serialization_utility.h"

namespace velmora {
namespace {

constexpr int kGzipWindowBits = 15 + 16;  // zlib's way of asking for a GZip wrapper
constexpr std::size_t kReadChunk = 4096;

// zlib's state at the best level is about 300 KiB; setting it up for every save cost more than
// compressing a typical save, so each thread keeps one compressor and one decompressor and resets
// it.
struct Deflater {
  z_stream zs{};
  bool ready = false;
  ~Deflater() {
    if (ready) deflateEnd(&zs);
  }
  z_stream* Begin() {
    if (ready) return deflateReset(&zs) == Z_OK ? &zs : nullptr;
    ready = deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, kGzipWindowBits, 8,
                         Z_DEFAULT_STRATEGY) == Z_OK;
    return ready ? &zs : nullptr;
  }
};

struct Inflater {
  z_stream zs{};
  bool ready = false;
  ~Inflater() {
    if (ready) inflateEnd(&zs);
  }
  z_stream* Begin() {
    if (ready) return inflateReset(&zs) == Z_OK ? &zs : nullptr;
    ready = inflateInit2(&zs, kGzipWindowBits) == Z_OK;
    return ready ? &zs : nullptr;
  }
};

thread_local Deflater tDeflater;
thread_local Inflater tInflater;

}  // namespace

void ZipUtility::ZipStream(std::vector<uint8_t>& stream, std::size_t bufferSize) {
  const std::vector<uint8_t> input = std::move(stream);
  stream.clear();

  std::string comment = SerializationUtility::GetMD5asBase64(input);
  z_stream* compressor = tDeflater.Begin();
  if (compressor == nullptr) throw std::runtime_error("GZip compressor could not be created");
  z_stream& zs = *compressor;
  gz_header header{};
  header.os = 255;  // unknown, so that the bytes do not depend on the machine
  header.comment = reinterpret_cast<Bytef*>(comment.data());
  if (deflateSetHeader(&zs, &header) != Z_OK)
    throw std::runtime_error("GZip header could not be set");

  // One call over the whole input: feeding zlib in small slices gives the same bytes but costs
  // time.
  (void)bufferSize;
  stream.resize(deflateBound(&zs, static_cast<uLong>(input.size())) + comment.size() + 64);
  zs.next_in = const_cast<Bytef*>(input.data());
  zs.avail_in = static_cast<uInt>(input.size());
  std::size_t written = 0;
  int status = Z_OK;
  while (status != Z_STREAM_END) {
    if (written == stream.size()) stream.resize(stream.size() * 2 + 64);
    zs.next_out = stream.data() + written;
    zs.avail_out = static_cast<uInt>(stream.size() - written);
    status = deflate(&zs, Z_FINISH);
    written = stream.size() - zs.avail_out;
    if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
      throw std::runtime_error("GZip compression failed");
    }
  }
  stream.resize(written);
}

void ZipUtility::HandleCompression(bool compress, std::vector<uint8_t>& inout) {
  if (compress) ZipStream(inout, 2048);
}

bool ZipUtility::HandleDecompression(bool compressed, std::span<const uint8_t> data,
                                     std::vector<uint8_t>& output) {
  if (compressed) return UnzipBytes(output, data);
  output.assign(data.begin(), data.end());
  return true;
}

std::size_t ZipUtility::InflationLimit(std::size_t compressedSize, std::size_t maxBytes) {
  const std::size_t ceiling = std::min(maxBytes, kMaxUnzippedBytes);
  const std::size_t byRatio = compressedSize > ceiling / kMaxInflationRatio
                                  ? ceiling
                                  : compressedSize * kMaxInflationRatio;
  return std::min(ceiling, std::max(kInflationFloor, byRatio));
}

bool ZipUtility::UnzipBytes(std::vector<uint8_t>& output, std::span<const uint8_t> data,
                            std::size_t maxBytes) {
  output.clear();
  const std::size_t limit = std::min(maxBytes, kMaxUnzippedBytes);
  z_stream* decompressor = tInflater.Begin();
  if (decompressor == nullptr) return false;
  z_stream& zs = *decompressor;
  zs.next_in = const_cast<Bytef*>(data.data());
  zs.avail_in = static_cast<uInt>(data.size());
  // Read straight into the output, sized from the trailer's length field when it is plausible
  // (deflate expands at most about 1032 times), and grown by doubling otherwise.
  std::size_t expected = data.size() * 4;
  if (data.size() >= 18) {
    const uint8_t* t = data.data() + data.size() - 4;
    const std::size_t isize = std::size_t{t[0]} | (std::size_t{t[1]} << 8) |
                              (std::size_t{t[2]} << 16) | (std::size_t{t[3]} << 24);
    if (isize <= data.size() * 1032 && isize <= limit) expected = isize + 1;
  }
  output.resize(std::min(std::max(kReadChunk, expected), std::max<std::size_t>(limit, 1)));
  std::size_t written = 0;
  bool ok = false;
  while (true) {
    if (written == output.size()) {
      if (output.size() >= limit) break;
      output.resize(std::min(limit, output.size() * 2));
    }
    zs.next_out = output.data() + written;
    zs.avail_out = static_cast<uInt>(output.size() - written);
    const int status = inflate(&zs, Z_NO_FLUSH);
    written = output.size() - zs.avail_out;
    if (status == Z_STREAM_END) {
      ok = true;
      break;
    }
    if (status != Z_OK && status != Z_BUF_ERROR) break;  // data, memory or stream error
    // Output space is left, so inflate stopped for want of input: the stream is truncated.
    if (zs.avail_out > 0) break;
  }
  // Only ever shrinks: `written` never exceeds the size.
  output.erase(ok ? output.begin() + static_cast<std::ptrdiff_t>(written) : output.begin(),
               output.end());
  return ok;
}

std::optional<std::size_t> ZipUtility::InflatedSize(std::span<const uint8_t> data,
                                                    std::size_t stopAfter) {
  z_stream* decompressor = tInflater.Begin();
  if (decompressor == nullptr) return std::nullopt;
  z_stream& zs = *decompressor;
  zs.next_in = const_cast<Bytef*>(data.data());
  zs.avail_in = static_cast<uInt>(data.size());
  uint8_t scratch[kReadChunk];
  std::size_t total = 0;
  while (total <= stopAfter) {
    zs.next_out = scratch;
    zs.avail_out = sizeof scratch;
    const int status = inflate(&zs, Z_NO_FLUSH);
    total += sizeof scratch - zs.avail_out;
    if (status == Z_STREAM_END) return total;
    if (status != Z_OK && status != Z_BUF_ERROR) return std::nullopt;
    if (zs.avail_out > 0) return std::nullopt;  // truncated
  }
  return total;
}

}  // namespace velmora
