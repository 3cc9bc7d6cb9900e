#pragma once
// The soundtrack's loops, made by our own code like the other sounds (sound_synth.h picks them by
// clip name): pieces of music, each eight bars of a chord progression with bass, a soft pad, an
// arpeggio and light drums, and a bed of air for under everything. Both end where they begin, so
// a voice that loops them has no seam. The same arguments always give the same samples.

#include <vector>

namespace velmora::engine {

/// Number of distinct pieces; piece n and n + kMusicPieces sound the same.
inline constexpr int kMusicPieces = 4;

/// Mono samples in -1..1 at `sampleRate` of piece `piece` (1 upwards: 1 the calmest, each next
/// one a little faster and darker), a whole number of bars long (about 16 to 20 s).
std::vector<float> SynthesizeMusic(int piece, int sampleRate);

/// Mono samples in -1..1 at `sampleRate`: eight seconds of soft, slowly moving air.
std::vector<float> SynthesizeAmbience(int sampleRate);

}  // namespace velmora::engine
