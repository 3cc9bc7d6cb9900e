// The WAV reader against SDL's own decoder and converter, which the window build used before it:
// the same files must give the same samples at the device's rate.

#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/audio/wav_file.h"
#include "engine/testing/bounded_call.h"

namespace velmora::engine {
namespace {

namespace fs = std::filesystem;

// Appends the low `bytes` bytes of v, lowest first, as RIFF files need: 0x1234 with 2 bytes
// becomes 0x34, 0x12. At most 4 bytes may be asked for, or the shift would reach the width of v.
void Put(std::vector<unsigned char>& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// A WAV file of `frames` frames of a few tones, in the given encoding.
fs::path Write(const std::string& name, int format, int bits, int channels, int rate, int frames,
               bool extensible = false) {
  std::vector<unsigned char> pcm;
  for (int f = 0; f < frames; ++f) {
    for (int c = 0; c < channels; ++c) {
      // The second channel has twice the frequency, half the level and the opposite sign, so a
      // reader that drops a channel or weighs the two differently gets other samples.
      const double s = 0.8 * std::sin(0.05 * f * (c + 1)) * (c % 2 ? -0.5 : 1.0);
      if (format == 3) {
        float v = static_cast<float>(s);
        std::uint32_t raw;
        std::memcpy(&raw, &v, 4);
        Put(pcm, raw, 4);
      } else if (bits == 8) {
        // 8-bit samples are unsigned around 128: a peak of 0.8 gives 128 + 101.6, stored as 230.
        Put(pcm, static_cast<std::uint32_t>(std::lround(128 + 127 * s)), 1);
      } else {
        // Full scale is 32767 for 16 bits and 8388607 for 24. Going through int32_t keeps negative
        // values in two's complement, so their low bytes are already the right narrower sample.
        const double scale = std::ldexp(1.0, bits - 1) - 1;
        Put(pcm, static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(s * scale))),
            bits / 8);
      }
    }
  }
  std::vector<unsigned char> fmt;
  // The extensible form puts 0xFFFE here and moves the real format to the start of the sub-format
  // identifier below.
  Put(fmt, extensible ? 0xFFFE : format, 2);
  Put(fmt, channels, 2);
  Put(fmt, rate, 4);
  Put(fmt, rate * channels * bits / 8, 4);
  Put(fmt, channels * bits / 8, 2);
  Put(fmt, bits, 2);
  if (extensible) {
    // Size of the extension: 2 bytes of valid bits, 4 of channel mask and 16 of identifier, the
    // latter being the 2-byte format and its 14-byte tail.
    Put(fmt, 22, 2);
    Put(fmt, bits, 2);
    Put(fmt, 0, 4);  // channel mask
    Put(fmt, format, 2);
    const unsigned char guidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    fmt.insert(fmt.end(), guidTail, guidTail + 14);
  }
  std::vector<unsigned char> file = {'R', 'I', 'F', 'F'};
  // Counts what follows this field: "WAVE", the two chunks with their 8-byte headers, and 10 bytes
  // for the LIST chunk. For 300 frames of plain 16-bit stereo that is 4 + 8 + 16 + 8 + 1200 + 10 =
  // 1246.
  Put(file, static_cast<std::uint32_t>(4 + 8 + fmt.size() + 8 + pcm.size() + 10), 4);
  for (char ch : std::string("WAVE")) file.push_back(static_cast<unsigned char>(ch));
  // An odd-sized chunk before the format: readers must skip it with its padding byte.
  for (char ch : std::string("LIST")) file.push_back(static_cast<unsigned char>(ch));
  // The size leaves the padding byte out, so a reader advancing by 1 instead of 2 would look for
  // "fmt " one byte early.
  Put(file, 1, 4);
  file.push_back('x');
  file.push_back(0);
  for (char ch : std::string("fmt ")) file.push_back(static_cast<unsigned char>(ch));
  Put(file, static_cast<std::uint32_t>(fmt.size()), 4);
  file.insert(file.end(), fmt.begin(), fmt.end());
  for (char ch : std::string("data")) file.push_back(static_cast<unsigned char>(ch));
  Put(file, static_cast<std::uint32_t>(pcm.size()), 4);
  file.insert(file.end(), pcm.begin(), pcm.end());
  const fs::path path = fs::path(::testing::TempDir()) / name;
  // The stream is a temporary, closed at the end of this statement, so the file is complete when
  // its path is returned.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  return path;
}

// Gives SDL's mono float samples at `rate`, or an empty vector if loading or converting fails,
// which the size comparison in the caller then reports.
std::vector<float> WithSdl(const fs::path& file, int rate) {
  SDL_AudioSpec spec{};
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  if (!SDL_LoadWAV(file.string().c_str(), &spec, &buffer, &length)) return {};
  std::vector<float> samples;
  SDL_AudioCVT cvt;
  // 0 means that no conversion is needed and 1 that one is; only a negative result is an error.
  if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_F32SYS, 1, rate) >= 0) {
    // SDL converts in place, so the buffer must have room for the largest intermediate form, len *
    // len_mult bytes. 300 bytes of 8-bit mono, for instance, end as 1200 bytes of float, and
    // len_cvt holds that final size in bytes.
    std::vector<Uint8> work(static_cast<std::size_t>(length) *
                            static_cast<std::size_t>(std::max(cvt.len_mult, 1)));
    std::copy_n(buffer, length, work.begin());
    cvt.buf = work.data();
    cvt.len = static_cast<int>(length);
    if (SDL_ConvertAudio(&cvt) == 0) {
      const float* f = reinterpret_cast<const float*>(work.data());
      samples.assign(f, f + cvt.len_cvt / static_cast<int>(sizeof(float)));
    }
  }
  SDL_FreeWAV(buffer);
  return samples;
}

TEST(WavFile, ReadsWhatSdlReadsAtTheDevicesRate) {
  struct Case {
    const char* name;
    int format, bits, channels;
    bool extensible;
  } cases[] = {
      {"pcm16_stereo.wav", 1, 16, 2, false}, {"pcm8_mono.wav", 1, 8, 1, false},
      {"pcm24_stereo.wav", 1, 24, 2, false}, {"pcm32_mono.wav", 1, 32, 1, false},
      {"float_stereo.wav", 3, 32, 2, false}, {"pcm16_ext.wav", 1, 16, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = Write(c.name, c.format, c.bits, c.channels, 48000, 300, c.extensible);
    std::string error;
    const auto ours = ReadWavMono(file, 48000, error);
    ASSERT_TRUE(ours) << error;
    const std::vector<float> sdl = WithSdl(file, 48000);
    ASSERT_EQ(ours->size(), sdl.size()) << SDL_GetError();
    // The tolerance is just above one 16-bit step (about 0.00003) but far below an 8-bit one
    // (1/128), so even the coarse form must be decoded with SDL's own offset and scale.
    for (std::size_t i = 0; i < sdl.size(); ++i) ASSERT_NEAR((*ours)[i], sdl[i], 1e-4f) << i;
  }
}

TEST(WavFile, AnotherRateKeepsTheDurationAndTheTone) {
  const fs::path file = Write("pcm16_24k.wav", 1, 16, 1, 24000, 2400);
  std::string error;
  const auto samples = ReadWavMono(file, 48000, error);
  ASSERT_TRUE(samples) << error;
  // 2400 frames at 24 kHz last 0.1 s, which is 4800 samples at 48 kHz; the margin of 2 leaves room
  // for rounding at the ends.
  EXPECT_NEAR(static_cast<double>(samples->size()), 4800.0, 2.0);
  // Sample 2k at 48 kHz lies where sample k was at 24 kHz.
  for (int k : {10, 333, 1200}) EXPECT_NEAR((*samples)[2 * k], 0.8 * std::sin(0.05 * k), 1e-3);
}

TEST(WavFile, RefusesWhatIsNotAWavOfThoseForms) {
  const fs::path dir = fs::path(::testing::TempDir());
  std::ofstream(dir / "text.wav") << "not a sound";
  // With 4 bits, bits / 8 is 0 and no sample bytes are written: the chunks are well formed but the
  // data is empty.
  const fs::path adpcm = Write("adpcm.wav", 2, 4, 1, 48000, 10);
  for (const fs::path& file : {dir / "text.wav", adpcm, dir / "missing.wav"}) {
    std::string error;
    EXPECT_FALSE(ReadWavMono(file, 48000, error)) << file;
    EXPECT_FALSE(error.empty()) << file;
  }
}

// A FIFO used to hold the sound's first play in its open for ever; a huge file was read whole.
TEST(WavFile, AFifoOrAFileOverTheCapIsRefusedAtOnce) {
  const fs::path dir = fs::path(::testing::TempDir()) / "wav_special";
  // A failed ASSERT returns before the clean-up at the end, and mkfifo fails on a path that
  // already exists, so leftovers go first.
  fs::remove_all(dir);
  fs::create_directories(dir);
  ASSERT_EQ(::mkfifo((dir / "fifo.wav").c_str(), 0600), 0);
  std::ofstream(dir / "huge.wav") << "RIFF";
  // One byte past the cap tests the exact limit without having to write the content.
  fs::resize_file(dir / "huge.wav", kMaxWavBytes + 1);
  const struct {
    fs::path file;
    std::string expected;
  } cases[] = {
      {dir / "fifo.wav", "cannot be read: a FIFO, not a regular file"},
      {dir / "huge.wav", "cannot be read: " + std::to_string(kMaxWavBytes + 1) + " bytes, more than"},
  };
  for (const auto& c : cases) {
    // Opening a FIFO for reading normally blocks until a writer appears, and none does here; the
    // time limit turns such a hang into a failure.
    const auto call = velmora::engine::testing::CallWithin(std::chrono::seconds(10), [&] {
      std::string error;
      return ReadWavMono(c.file, 48000, error) ? std::string("read") : error;
    });
    ASSERT_TRUE(call.finished) << c.file << ": still reading after 10 s";
    // rfind from position 0 is a prefix test, as the size message goes on after "more than".
    EXPECT_EQ(call.result.rfind(c.expected, 0), 0u) << call.result;
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace velmora::engine
