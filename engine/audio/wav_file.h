#pragma once
// Reading a WAV file into the mixer's form: mono float samples in -1..1 at a given rate. PCM of 8,
// 16, 24 or 32 bits and 32-bit float, plain or "extensible" headers, any number of channels
// (averaged into one). Another rate is resampled linearly. Our own reader rather than SDL's, so
// that a run without a window loads no SDL at all and both runs hear the same samples.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace velmora::engine {

/// The largest sound file read: ten minutes of 16-bit stereo at 48 kHz is 110 MB, a sound effect a
/// few hundred KB.
inline constexpr std::size_t kMaxWavBytes = std::size_t{64} << 20;

/// The file's samples, or empty and `error` when it cannot be read (a FIFO or device in its place
/// is refused at once, as is a file over kMaxWavBytes) or is not a WAV of those forms.
[[nodiscard]] std::optional<std::vector<float>> ReadWavMono(const std::filesystem::path& file,
                                                            int sampleRate, std::string& error);

}  // namespace velmora::engine
