#include "engine/ui/ui_glyphs.h"

namespace velmora::engine {
namespace {

// Latin text and the few symbols the game's screens draw: dashes, quotes and the ellipsis,
// arrows, stars, hearts, a tick and a cross. Each range costs atlas space at the font's size
// (48 px), so the list stays short; tests/game/screens/glyph_coverage_test.cpp holds every text
// of the game against it.
constexpr unsigned short kTextGlyphs[] = {
    0x0020, 0x00FF,  // Basic Latin and Latin-1
    0x2013, 0x2026,  // en and em dash, quotes, bullet, ellipsis
    0x2190, 0x2193,  // arrows
    0x2605, 0x2606,  // filled and hollow star
    0x2661, 0x2661,  // hollow heart
    0x2665, 0x2665,  // filled heart
    0x2713, 0x2713,  // tick
    0x2717, 0x2717,  // cross
    0,
};

}  // namespace

const unsigned short* UiTextGlyphRanges() {
  return kTextGlyphs;
}

bool UiTextGlyphRangesCover(unsigned int codepoint) {
  for (const unsigned short* r = kTextGlyphs; r[0] != 0; r += 2)
    if (codepoint >= r[0] && codepoint <= r[1]) return true;
  return false;
}

const char* UiTextFontFile() {
  return VELMORA_UI_TEXT_FONT;
}

}  // namespace velmora::engine
