#pragma once
// The level rig's contract: what a scene that extends scenes/rig/level_rig.json must hold for the
// game to play it, checked on the built scene (its objects are built, never awoken). The rig
// brings the cameras, the arena (floor, four walls, navigation), the canvas and the Gameloop with
// its LevelGoals; the level fills them in. The content checker runs it over every level; it
// needs the game's types registered in the running Runtime.
//
// A level breaks the contract when it has
//   - no active Gameloop, more than one, or no LevelGoals beside it; goals of 0 (the rig's own
//     values: the level sets parTime and parThrows),
//   - no active player (an object tagged "Player" with a NonPhysicsCharacter) or more than one,
//     no blade (Slicer) or more than one, no target to cut (a Sliceable that is no exploding prop),
//   - a player, blade or target outside the floor,
//   - walls or a navigation area that no longer fit the floor (an arena resized in part),
//   - an empty title ('Canvas/Level Title').
// Threads: the main thread, with the Runtime the content belongs to.

#include <string>
#include <string_view>
#include <vector>

namespace velmora::engine {
class Runtime;
}

namespace velmora::content_check {

/// The scene every level extends (directly or through another rig).
inline constexpr std::string_view kLevelRig = "scenes/rig/level_rig.json";

/// The faults of the scene file `path` against the rig's contract, one line each
/// ("scenes/level_2.json: ..."); empty when it keeps it or extends no level rig. A scene that does
/// not load at all is the loader's to report (CheckAll): one line with its error.
std::vector<std::string> CheckLevel(engine::Runtime& runtime, std::string_view path);

/// CheckLevel for every scene of the build list and every scene file under scenes/ that extends
/// the level rig, in path order.
std::vector<std::string> CheckLevels(engine::Runtime& runtime);

}  // namespace velmora::content_check
