#include "engine/ui/ui_font.h"

#include <filesystem>

#include <imgui.h>

#include "engine/ui/ui_glyphs.h"

namespace velmora::engine {
namespace {

static_assert(sizeof(ImWchar) == sizeof(unsigned short), "UiTextGlyphRanges is in ImWchar");

struct Fonts {
  ImFontAtlas atlas;
  ImFont* console = nullptr;
  ImFont* text = nullptr;

  Fonts() {
    const char* regular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    // The console font comes first: it is the default font of the debug console's windows.
    if (std::filesystem::exists(regular)) console = atlas.AddFontFromFileTTF(regular, 16.0f);
    if (!console) console = atlas.AddFontDefault();
    const char* bold = UiTextFontFile();
    if (std::filesystem::exists(bold))
      text = atlas.AddFontFromFileTTF(bold, 48.0f, nullptr, UiTextGlyphRanges());
    if (!text) {
      ImFontConfig config;
      config.SizePixels = 26.0f;
      text = atlas.AddFontDefault(&config);
    }
    atlas.Build();
  }
};

Fonts& Shared() {
  static Fonts fonts;
  return fonts;
}

}  // namespace

ImFontAtlas& UiFontAtlas() {
  return Shared().atlas;
}
ImFont& UiTextFont() {
  return *Shared().text;
}
ImFont& UiConsoleFont() {
  return *Shared().console;
}

float UiAdvance(unsigned int codepoint, float size) {
  ImFont& font = UiTextFont();
  return font.GetCharAdvance(static_cast<ImWchar>(codepoint)) * size / font.FontSize;
}

float UiTextWidth(const char* begin, const char* end, float size) {
  return UiTextFont().CalcTextSizeA(size, 1e30f, 0.0f, begin, end).x;
}

}  // namespace velmora::engine
