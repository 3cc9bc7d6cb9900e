#pragma once
// Text: a user-interface text laid out in its RectTransform's rectangle, with word wrapping,
// alignment and rich-text tags:
//   <link="id">label</link>   a link; its identifier (often a URL) is looked up under a point
//   <color=#RRGGBB(AA)>...</color>
//   <b>, </b>, <i>, </i>     accepted and ignored (one weight of font)
// Any other '<' is shown as it is. `fontSize` is in reference pixels (scaled by the canvas).

#include <string>
#include <vector>

#include "engine/ui/graphic.h"

namespace velmora::engine {

class Camera;

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

struct TextLinkInfo {
  std::string linkId;
  std::string linkText;
  const std::string& GetLinkID() const { return linkId; }
  const std::string& GetLinkText() const { return linkText; }
};

// A text laid out in a rectangle: glyph boxes in screen pixels.
struct TextLayout {
  struct Glyph {
    UiRect box;         // advance width by line height
    std::size_t begin;  // byte range of the character in `plain`
    std::size_t end;
    Color color;
    int link;  // index into `links`, -1 outside links
    int line;
  };
  std::string plain;  // the text without tags
  std::vector<Glyph> glyphs;
  std::vector<TextLinkInfo> links;
  float lineHeight = 0;
  int lineCount = 0;
};

// Parses tags and lays `text` out in `rect` at `size` pixels (the engine's text font).
TextLayout LayoutText(const std::string& text, const UiRect& rect, float size, TextAnchor alignment,
                      bool wrap, bool richText, Color baseColor);

class Text : public Graphic {
 public:
  std::string text;
  float fontSize = 36;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrap = true;
  bool richText = true;

  void SetText(std::string value) { text = std::move(value); }
  // The links of the text, in order of appearance.
  std::vector<TextLinkInfo> linkInfo() const;
  // Index of the link under `screenPoint` (pixels, z ignored), or -1. The camera is that of a
  // world-space canvas; null for the screen-space overlay (the only kind drawn here).
  int FindIntersectingLink(Vector3 screenPoint, const Camera* camera = nullptr) const;
  // The layout on the current screen.
  TextLayout Layout() const;

  void Paint(UiPainter& painter, const UiRect& rect, float scale) const override;
  static void Reflect(platform::TypeBuilder<Text>& type);
};

}  // namespace velmora::engine
