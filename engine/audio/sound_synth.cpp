#include "engine/audio/sound_synth.h"

#include "engine/audio/music_synth.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>

namespace velmora::engine {
namespace {

constexpr float kTau = 6.28318530718f;

struct Noise {
  std::uint32_t state;
  float Next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
  }
};

std::uint32_t Hash(std::string_view text) {
  std::uint32_t h = 2166136261u;
  for (char c : text) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return h;
}

// A tone gliding from f0 to f1 Hz with an exponential decay, plus `noise` share of noise.
void Tone(std::vector<float>& out, int rate, float seconds, float f0, float f1, float decay,
          float noise, Noise& random, float start = 0) {
  const std::size_t first = static_cast<std::size_t>(start * rate);
  const std::size_t n = static_cast<std::size_t>(seconds * rate);
  if (out.size() < first + n) out.resize(first + n, 0.0f);
  float phase = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / rate;
    const float f = f0 + (f1 - f0) * (t / seconds);
    phase += kTau * f / rate;
    const float attack = std::min(1.0f, t * 400.0f);  // no click at the start
    const float envelope = attack * std::exp(-decay * t);
    out[first + i] += envelope * ((1.0f - noise) * std::sin(phase) + noise * random.Next());
  }
}

}  // namespace

std::vector<float> SynthesizeSound(std::string_view clip, int sampleRate) {
  std::string name(clip);
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  auto has = [&](const char* word) { return name.find(word) != std::string::npos; };
  Noise random{Hash(name) | 1u};
  std::vector<float> out;
  const int r = sampleRate;
  // The loops first: "music_win" is music, not a win.
  if (has("music")) {
    int piece = 0;
    for (char c : name)
      if (c >= '0' && c <= '9') piece = piece * 10 + (c - '0');
    return SynthesizeMusic(std::max(piece, 1), r);
  }
  if (has("ambien")) return SynthesizeAmbience(r);
  // More specific words first: "charge_catch" is a catch into a charge, not a charge.
  if (has("click") || has("tap")) {
    // A short, soft tick with a little body: heard on every button without tiring.
    Tone(out, r, 0.03f, 2400, 1900, 140, 0.25f, random);
    Tone(out, r, 0.06f, 900, 700, 70, 0, random);
  } else if (has("defeat") || has("lose")) {
    const float notes[] = {392.0f, 349.23f, 311.13f, 261.63f};
    for (int i = 0; i < 4; ++i)
      Tone(out, r, 0.4f, notes[i], notes[i] * 0.99f, 6, 0.04f, random, 0.2f * i);
  } else if (has("fanfare") || has("celebrat")) {
    // Up a major arpeggio into a held chord, with a sparkle of noise over the top.
    const float notes[] = {523.25f, 659.25f, 783.99f, 1046.5f};
    for (int i = 0; i < 4; ++i) Tone(out, r, 0.18f, notes[i], notes[i], 10, 0, random, 0.09f * i);
    for (float f : {523.25f, 659.25f, 783.99f, 1046.5f})
      Tone(out, r, 1.1f, f, f, 2.5f, 0, random, 0.36f);
    Tone(out, r, 0.6f, 6000, 4000, 7, 0.9f, random, 0.36f);
  } else if (has("grab")) {
    // A catch that goes on as a charge: three quick rising notes and a low buzz under them.
    const float notes[] = {440.0f, 659.25f, 987.77f};
    for (int i = 0; i < 3; ++i) Tone(out, r, 0.1f, notes[i], notes[i], 22, 0, random, 0.045f * i);
    Tone(out, r, 0.3f, 110, 220, 8, 0.15f, random);
  } else if (has("throw") || has("whoosh")) {
    Tone(out, r, 0.28f, 500, 180, 9, 0.85f, random);
  } else if (has("hit") || has("cut") || has("slice")) {
    Tone(out, r, 0.05f, 2000, 1500, 60, 0.9f, random);
    Tone(out, r, 0.18f, 900, 300, 18, 0.2f, random);
  } else if (has("knock") || has("thud")) {
    Tone(out, r, 0.16f, 160, 70, 22, 0.3f, random);
  } else if (has("catch")) {
    Tone(out, r, 0.07f, 620, 620, 25, 0, random);
    Tone(out, r, 0.09f, 930, 930, 25, 0, random, 0.06f);
  } else if (has("bounce") || has("bump")) {
    Tone(out, r, 0.22f, 260, 150, 16, 0.1f, random);
  } else if (has("explo") || has("blast")) {
    Tone(out, r, 0.7f, 90, 40, 5, 0.75f, random);
  } else if (has("victory") || has("win")) {
    const float notes[] = {523.25f, 659.25f, 783.99f, 1046.5f};
    for (int i = 0; i < 4; ++i) Tone(out, r, 0.25f, notes[i], notes[i], 8, 0, random, 0.12f * i);
  } else if (has("combo")) {
    // A bright chime, a major third; the pitch of the request lifts it for bigger combos.
    Tone(out, r, 0.3f, 880, 880, 10, 0, random);
    Tone(out, r, 0.3f, 1108.7f, 1108.7f, 10, 0, random, 0.07f);
  } else if (has("full") || has("ding")) {
    Tone(out, r, 0.45f, 1318.5f, 1318.5f, 7, 0, random);
    Tone(out, r, 0.45f, 1975.5f, 1975.5f, 9, 0, random);
  } else if (has("hum")) {
    // A steady hum with an edge, meant to be layered at rising pitches while a charge builds.
    Tone(out, r, 1.1f, 150, 150, 0.6f, 0.08f, random);
    Tone(out, r, 1.1f, 300, 300, 1.5f, 0, random);
  } else if (has("summon") || has("call")) {
    Tone(out, r, 0.35f, 300, 900, 5, 0.05f, random);
  } else if (has("launch") || has("fire") || has("shot")) {
    Tone(out, r, 0.16f, 1300, 260, 14, 0.15f, random);
  } else if (has("charge") || has("spin")) {
    Tone(out, r, 0.4f, 200, 700, 2, 0.05f, random);
  } else {
    Tone(out, r, 0.1f, 440, 440, 30, 0, random);
  }
  float peak = 0;
  for (float s : out) peak = std::max(peak, std::abs(s));
  if (peak > 0) {
    for (float& s : out) s *= 0.9f / peak;
  }
  return out;
}

}  // namespace velmora::engine
