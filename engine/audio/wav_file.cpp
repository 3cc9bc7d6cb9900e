/*
 * Decodes a WAV held in memory into one channel of floats. ReadWavMono loads the bytes, walks the
 * chunks to learn the format and where the samples lie, and decodes only after that walk, so the
 * two chunks may come in either order. Le assembles the numbers of headers and samples alike, and
 * Sample scales one value, relying on the format check made before it is called. Each failure
 * fills `error` and returns empty.
 */
#include "engine/audio/wav_file.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/storage/regular_files.h"

namespace velmora::engine {
namespace {

// Goes from the last byte down, so the first ends up lowest whatever the machine's byte order: 34
// 12 gives 0x1234. `bytes` is at most 4, or the top would be shifted out.
std::uint32_t Le(const unsigned char* p, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

float Sample(const unsigned char* p, int bits, bool isFloat) {
  if (isFloat) {
    float f;
    const std::uint32_t raw = Le(p, 4);
    std::memcpy(&f, &raw, sizeof f);
    return f;
  }
  switch (bits) {
    case 8:
      return (static_cast<float>(p[0]) - 128.0f) / 128.0f;  // 8-bit WAV is unsigned
    case 16:
      return static_cast<float>(static_cast<std::int16_t>(Le(p, 2))) / 32768.0f;
    case 24: {
      // Moves the 24-bit sign into bit 31, then shifts back to spread it: FF FF FF becomes
      // 0xFFFFFF00, then -1.
      std::int32_t v = static_cast<std::int32_t>(Le(p, 3) << 8) >> 8;
      return static_cast<float>(v) / 8388608.0f;
    }
    default:
      return static_cast<float>(static_cast<std::int32_t>(Le(p, 4))) / 2147483648.0f;
  }
}

}  // namespace

std::optional<std::vector<float>> ReadWavMono(const std::filesystem::path& file, int sampleRate,
                                              std::string& error) {
  // The checked read: a FIFO in a sound's place is not waited on, nor a huge file read whole.
  const platform::Result<std::string> bytes =
      platform::ReadRegularFile(file, kMaxWavBytes, platform::Links::Follow);
  if (!bytes) {
    error = "cannot be read: " + bytes.error();
    return std::nullopt;
  }
  const std::vector<unsigned char> data(bytes.value().begin(), bytes.value().end());
  if (data.size() < 12 || std::memcmp(data.data(), "RIFF", 4) != 0 ||
      std::memcmp(data.data() + 8, "WAVE", 4) != 0) {
    error = "not a RIFF WAVE file";
    return std::nullopt;
  }
  int format = 0, channels = 0, bits = 0;
  std::uint32_t rate = 0;
  const unsigned char* samples = nullptr;
  std::size_t sampleBytes = 0;
  for (std::size_t at = 12; at + 8 <= data.size();) {
    const std::uint32_t size = Le(&data[at + 4], 4);
    const std::size_t body = at + 8;
    // A chunk may claim more bytes than the file holds; only those present count, so a cut-off
    // data chunk still plays.
    const std::size_t available = std::min<std::size_t>(size, data.size() - body);
    if (std::memcmp(&data[at], "fmt ", 4) == 0 && available >= 16) {
      format = static_cast<int>(Le(&data[body], 2));
      channels = static_cast<int>(Le(&data[body + 2], 2));
      rate = Le(&data[body + 4], 4);
      bits = static_cast<int>(Le(&data[body + 14], 2));
      // WAVE_FORMAT_EXTENSIBLE names the real format in the first two bytes of its sub-format.
      if (format == 0xFFFE && available >= 26) format = static_cast<int>(Le(&data[body + 24], 2));
    } else if (std::memcmp(&data[at], "data", 4) == 0) {
      samples = &data[body];
      sampleBytes = available;
    }
    at = body + size + (size & 1);  // chunks are padded to an even length
  }
  const bool isFloat = format == 3 && bits == 32;
  const bool isPcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
  if (!samples || channels <= 0 || rate == 0 || !(isFloat || isPcm)) {
    error = "not a PCM or float WAV with a format and a data chunk";
    return std::nullopt;
  }
  const std::size_t frameBytes = static_cast<std::size_t>(channels) * (bits / 8);
  // Whole frames only: leftover bytes of a partial last frame are dropped.
  const std::size_t frames = sampleBytes / frameBytes;
  std::vector<float> mono(frames);
  for (std::size_t f = 0; f < frames; ++f) {
    float sum = 0;
    for (int c = 0; c < channels; ++c)
      sum += Sample(samples + f * frameBytes + static_cast<std::size_t>(c) * (bits / 8), bits,
                    isFloat);
    mono[f] = sum / static_cast<float>(channels);
  }
  // The empty case must leave here, since `frames - 1` below would wrap around.
  if (static_cast<int>(rate) == sampleRate || frames == 0) return mono;
  const double step = static_cast<double>(rate) / sampleRate;
  // The last output sample falls at or before the last input frame: 4 frames from 24000 to 48000
  // Hz give step 0.5 and floor(3 / 0.5) + 1 = 7 samples.
  const auto outFrames = static_cast<std::size_t>(std::floor((frames - 1) / step)) + 1;
  std::vector<float> out(outFrames);
  for (std::size_t i = 0; i < outFrames; ++i) {
    const double x = static_cast<double>(i) * step;
    const auto i0 = static_cast<std::size_t>(x);
    // On the last frame there is no right-hand neighbour, so it is blended with itself.
    const std::size_t i1 = std::min(i0 + 1, frames - 1);
    const float t = static_cast<float>(x - static_cast<double>(i0));
    out[i] = mono[i0] + (mono[i1] - mono[i0]) * t;
  }
  return out;
}

}  // namespace velmora::engine
