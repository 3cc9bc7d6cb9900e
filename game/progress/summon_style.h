#pragma once
// SummonStyle: the gesture that calls the blade back to an empty hand. The player character
// plays it (game/non_physics_character.h); it lives here because the player's settings keep the
// one chosen, and the kept data is built below the gameplay.

namespace velmora::platform {
class TypeRegistry;
}

namespace velmora::game {

enum class SummonStyle {
  Hold = 0,        ///< keep a finger down, stick still, with an empty hand
  TapAndHold = 1,  ///< one tap, then a finger held past the tap threshold
  DoubleTap = 2,   ///< a call of TapSummon (content detects the double tap)
  TapOrHold = 3,   ///< a finger going down when exactly one tap has been counted
  Release = 4,     ///< lifting a finger with an empty hand
};

/// Every style, in the order the settings offer them.
inline constexpr SummonStyle kSummonStyles[] = {SummonStyle::Hold, SummonStyle::TapAndHold,
                                                SummonStyle::TapOrHold, SummonStyle::Release,
                                                SummonStyle::DoubleTap};

/// Registers the enumeration's member names (content and the settings record spell them out).
/// Once per registry; later calls do nothing.
void RegisterSummonStyle(platform::TypeRegistry& registry);

}  // namespace velmora::game
