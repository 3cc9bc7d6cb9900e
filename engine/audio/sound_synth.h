#pragma once
// Sounds made on the spot for the feedback player's clips, so the game has audio without sound
// files: each clip name picks a recipe by the word it contains, the first of: "music" (a loop of
// music; a number in the name, "music_chapter_3", picks one of several pieces, each a little
// faster and darker than the one before), "ambience"/"ambient" (a soft bed of air that loops),
// "click"/"tap" (a button), "defeat"/"lose", "fanfare"/"celebrat" (a win's flourish), "grab" (a
// catch that goes on as a charge), "throw"/"whoosh", "hit"/"cut"/"slice", "knock"/"thud", "catch",
// "bounce"/"bump", "explo"/"blast", "victory"/"win", "combo", "full"/"ding" (full charge), "hum"
// (a charge building), "summon"/"call", "launch"/"fire"/"shot", "charge"/"spin"; any other name
// gets a short blip. The same name always gives the same samples. All made here, by our own code.
// The loops (music, ambience) end where they begin: played on repeat they have no seam.

#include <string_view>
#include <vector>

namespace velmora::engine {

// Mono samples in -1..1 at `sampleRate` per second.
std::vector<float> SynthesizeSound(std::string_view clip, int sampleRate);

}  // namespace velmora::engine
