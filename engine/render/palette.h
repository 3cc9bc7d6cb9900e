#pragma once
// The game's colours, chosen to read at a glance on a small screen: a pale floor that every
// object stands out against, one hue per role, and a light, unlit colour for cut faces so a fresh
// cut flashes. Linear 0..1 RGB; the hex form is what content files use.

#include "engine/math.h"

namespace velmora::engine::palette {

inline constexpr Color kFloor{0.85f, 0.89f, 0.86f, 1};      // #D9E4DD
inline constexpr Color kPlayer{0.18f, 0.44f, 0.86f, 1};     // #2F6FDB
inline constexpr Color kBlade{1.00f, 0.54f, 0.00f, 1};      // #FF8A00
inline constexpr Color kTarget{0.18f, 0.75f, 0.38f, 1};     // #2DBE60
inline constexpr Color kEnemy{0.84f, 0.15f, 0.24f, 1};      // #D7263D
inline constexpr Color kBumper{0.96f, 0.83f, 0.37f, 1};     // #F4D35E
inline constexpr Color kCutFace{1.00f, 0.89f, 0.76f, 1};    // #FFE3C2, unlit
inline constexpr Color kWall{0.55f, 0.60f, 0.68f, 1};       // #8C99AD
inline constexpr Color kTrail{1.00f, 0.95f, 0.70f, 0.85f};  // #FFF2B3 at 85 %

}  // namespace velmora::engine::palette
