#pragma once
// Sounds made on the spot for the feedback player's clips, so the game has audio without sound
// files: each clip name picks a recipe by the word it contains ("throw", "hit"/"cut"/"slice",
// "catch", "bounce"/"bump", "explo", "victory"/"win", "charge"/"spin"); any other name gets a short
// blip. The same name always gives the same samples.

#include <string_view>
#include <vector>

namespace velmora::engine {

// Mono samples in -1..1 at `sampleRate` per second.
std::vector<float> SynthesizeSound(std::string_view clip, int sampleRate);

}  // namespace velmora::engine
