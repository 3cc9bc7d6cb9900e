#include "engine/audio/music_synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace velmora::engine {
namespace {

constexpr float kTau = 6.28318530718f;

// Every note of a piece is a handful of sines: a table keeps a piece's few million of them cheap
// enough to make while a level loads, in a debug build too.
class SineTable {
 public:
  static constexpr std::size_t kSize = 4096;
  SineTable() {
    for (std::size_t i = 0; i <= kSize; ++i)
      table_[i] = std::sin(kTau * static_cast<float>(i) / static_cast<float>(kSize));
  }
  // `phase` in turns (any value; only its fraction counts).
  float operator()(float phase) const { return Turn(phase - std::floor(phase)); }
  // `phase` in turns, from 0 up to 1.
  float Turn(float phase) const {
    const float x = phase * static_cast<float>(kSize);
    const auto i = static_cast<std::size_t>(x);
    const float t = x - static_cast<float>(i);
    return table_[i] + (table_[i + 1] - table_[i]) * t;
  }

 private:
  std::array<float, kSize + 1> table_{};
};

// A phase in turns (not negative) brought back from 0 up to 1.
float Wrap(float phase) {
  return phase - static_cast<float>(static_cast<int>(phase));
}

const SineTable& Sine() {
  static const SineTable table;
  return table;
}

struct Noise {
  std::uint32_t state;
  float Next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
  }
};

float Midi(float note) {
  return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f);
}

struct Chord {
  int root;  // semitones above the key's root
  bool minor;
};

struct Piece {
  float bpm;
  int key;  // MIDI note of the key's root, around middle C
  std::array<Chord, 4> chords;
  int arpPerBeat;  // arpeggio notes per beat
  bool hats, snare;
};

// Calm and bright first, then faster, in minor keys, with more drums: the chapters climb.
constexpr std::array<Piece, kMusicPieces> kPieces{{
    {96, 60, {{{0, false}, {7, false}, {9, true}, {5, false}}}, 2, false, false},
    {104, 62, {{{9, true}, {5, false}, {0, false}, {7, false}}}, 2, true, false},
    {112, 64, {{{0, true}, {8, false}, {3, false}, {10, false}}}, 4, true, true},
    {120, 66, {{{0, true}, {5, true}, {8, false}, {7, false}}}, 4, true, true},
}};

// Writes into a loop: whatever runs past the end comes in again at the start.
class LoopWriter {
 public:
  LoopWriter(std::vector<float>& out, int rate) : out_(out), rate_(rate) {}

  // A note of `seconds` from `start` (seconds) with harmonics 1..3 weighted `h2`, `h3`; it rises
  // over `attack` s, decays with `decay` per second and fades out over its last `release` s.
  // `detune` adds a second voice that far off in pitch (a share of the frequency).
  void Note(float start, float seconds, float freq, float volume, float attack, float decay,
            float release, float h2 = 0.0f, float h3 = 0.0f, float detune = 0.0f) {
    // Kept to additions and multiplications per sample: a piece is millions of samples, made
    // while a level loads, in a debug build too.
    const SineTable& sine = Sine();
    const float rate = static_cast<float>(rate_);
    const auto first = static_cast<std::size_t>(start * rate);
    const auto n = static_cast<std::size_t>(seconds * rate);
    const auto attackEnd = static_cast<std::size_t>(attack * rate);
    const auto releaseFrom = n - std::min(n, static_cast<std::size_t>(release * rate));
    const float step = freq / rate, step2 = freq * (1.0f + detune) / rate;
    const float fall = std::exp(-decay / rate);
    const float mix = detune != 0.0f ? 0.5f : 1.0f;
    // A harmonic at or over half the rate would fold back as a wrong, lower tone: leave it out.
    if (2.0f * step >= 0.5f) h2 = 0.0f;
    if (3.0f * step >= 0.5f) h3 = 0.0f;
    const std::size_t length = out_.size();
    float p1 = 0, p2 = 0, p3 = 0, pd = 0, env = volume;
    std::size_t at = first % length;
    for (std::size_t i = 0; i < n; ++i) {
      float shape = 1.0f;
      if (i < attackEnd) shape = static_cast<float>(i) / static_cast<float>(attackEnd);
      if (i >= releaseFrom)
        shape *= static_cast<float>(n - i) / static_cast<float>(n - releaseFrom);
      float s = sine.Turn(p1);
      if (h2 != 0.0f) s += h2 * sine.Turn(p2);
      if (h3 != 0.0f) s += h3 * sine.Turn(p3);
      if (detune != 0.0f) s += sine.Turn(pd);
      out_[at] += env * shape * mix * s;
      env *= fall;
      p1 = Wrap(p1 + step);
      p2 = Wrap(p2 + 2.0f * step);
      p3 = Wrap(p3 + 3.0f * step);
      pd = Wrap(pd + step2);
      if (++at == length) at = 0;
    }
  }

  // A kick: a sine falling from 110 to 45 Hz.
  void Kick(float start, float volume) {
    const SineTable& sine = Sine();
    const auto first = static_cast<std::size_t>(start * static_cast<float>(rate_));
    const auto n = static_cast<std::size_t>(0.18f * static_cast<float>(rate_));
    float phase = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(rate_);
      phase += (45.0f + 65.0f * std::exp(-t * 30.0f)) / static_cast<float>(rate_);
      const float env = std::min(1.0f, t * 800.0f) * std::exp(-t * 16.0f);
      out_[(first + i) % out_.size()] += volume * env * sine(phase);
    }
  }

  // Noise with a decay (`bright`: differenced, so only its top end is left: a hat).
  void Hiss(float start, float seconds, float volume, float decay, bool bright, Noise& noise) {
    const auto first = static_cast<std::size_t>(start * static_cast<float>(rate_));
    const auto n = static_cast<std::size_t>(seconds * static_cast<float>(rate_));
    float previous = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(rate_);
      const float white = noise.Next();
      const float s = bright ? white - previous : white;
      previous = white;
      const float env = std::min(1.0f, t * 1000.0f) * std::exp(-t * decay);
      out_[(first + i) % out_.size()] += volume * env * s;
    }
  }

 private:
  std::vector<float>& out_;
  int rate_;
};

void Normalize(std::vector<float>& out, float to) {
  float peak = 0;
  for (float s : out) peak = std::max(peak, std::abs(s));
  if (peak > 0)
    for (float& s : out) s *= to / peak;
}

}  // namespace

std::vector<float> SynthesizeMusic(int piece, int sampleRate) {
  const Piece& p = kPieces[static_cast<std::size_t>(((std::max(piece, 1) - 1) % kMusicPieces))];
  constexpr int kBars = 8, kBeats = 4;
  const float beat = 60.0f / p.bpm;
  const float bar = beat * kBeats;
  std::vector<float> out(static_cast<std::size_t>(std::lround(bar * kBars * sampleRate)), 0.0f);
  LoopWriter w(out, sampleRate);
  Noise noise{0x9E3779B9u ^ static_cast<std::uint32_t>(piece)};
  for (int b = 0; b < kBars; ++b) {
    const Chord& c = p.chords[static_cast<std::size_t>(b % 4)];
    const float at = bar * static_cast<float>(b);
    const int root = p.key + c.root;
    const int tones[3] = {0, c.minor ? 3 : 4, 7};
    // Pad: the triad held through the bar, swelling in and letting go into the next.
    for (int tone : tones)
      w.Note(at, bar + 0.35f, Midi(static_cast<float>(root + tone)), 0.11f, 0.25f, 0.15f, 0.4f,
             0.35f, 0.12f, 0.003f);
    // Bass: the root an octave down, on the beat, with the fifth before the next bar.
    for (int i = 0; i < kBeats * 2; ++i) {
      const int low = root - 12 <= 55 ? root - 12 : root - 24;
      const int note = low + (i == kBeats * 2 - 1 ? 7 : 0);
      w.Note(at + beat * 0.5f * static_cast<float>(i), beat * 0.45f, Midi(static_cast<float>(note)),
             i % 2 == 0 ? 0.34f : 0.22f, 0.006f, 5.0f, 0.04f, 0.45f, 0.1f);
    }
    // Arpeggio up and down the chord, an octave higher in every other bar of the second half.
    const int pattern[4] = {0, 1, 2, 1};
    const int lift = b >= kBars / 2 && b % 2 == 1 ? 24 : 12;
    const int steps = kBeats * p.arpPerBeat;
    for (int i = 0; i < steps; ++i) {
      const int tone = tones[pattern[i % 4]] + (i % 8 >= 4 ? 12 : 0);
      w.Note(at + beat * static_cast<float>(i) / static_cast<float>(p.arpPerBeat), 0.3f,
             Midi(static_cast<float>(root + lift + tone)), 0.085f, 0.004f, 9.0f, 0.05f, 0.0f, 0.2f);
    }
    for (int i = 0; i < kBeats; ++i) {
      const float t = at + beat * static_cast<float>(i);
      if (i % 2 == 0) w.Kick(t, 0.42f);
      if (p.snare && i % 2 == 1) {
        w.Hiss(t, 0.16f, 0.12f, 24.0f, false, noise);
        w.Note(t, 0.1f, 190.0f, 0.12f, 0.002f, 30.0f, 0.02f);
      }
      if (p.hats) w.Hiss(t + beat * 0.5f, 0.05f, 0.05f, 70.0f, true, noise);
    }
  }
  Normalize(out, 0.9f);
  return out;
}

std::vector<float> SynthesizeAmbience(int sampleRate) {
  const auto length = static_cast<std::size_t>(8 * sampleRate);
  const auto overlap = static_cast<std::size_t>(sampleRate / 2);
  // Noise, softened twice (only its low end is left: air moving), made longer than the loop so
  // that its end can be faded over its beginning.
  std::vector<float> air(length + overlap);
  Noise noise{0xA5A5F00Du};
  const float a = 1.0f - std::exp(-kTau * 380.0f / static_cast<float>(sampleRate));
  float low = 0, lower = 0;
  for (float& s : air) {
    low += a * (noise.Next() - low);
    lower += a * (low - lower);
    s = lower;
  }
  std::vector<float> out(length);
  const SineTable& sine = Sine();
  for (std::size_t i = 0; i < length; ++i) {
    float s = air[i];
    if (i < overlap) {
      const float t = static_cast<float>(i) / static_cast<float>(overlap);
      s = air[i] * t + air[length + i] * (1.0f - t);
    }
    // Gusts: whole cycles per loop, so the swell also meets itself at the seam.
    const float turn = static_cast<float>(i) / static_cast<float>(length);
    const float gust = 0.65f + 0.25f * sine(turn) + 0.1f * sine(3.0f * turn + 0.3f);
    out[i] = s * gust;
  }
  Normalize(out, 0.9f);
  return out;
}

}  // namespace velmora::engine
