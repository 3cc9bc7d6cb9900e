#include "engine/ui/ui_font.h"

#include <filesystem>

#include <imgui.h>

namespace velmora::engine {
namespace {

struct Fonts {
  ImFontAtlas atlas;
  ImFont* console = nullptr;
  ImFont* text = nullptr;

  Fonts() {
    const char* regular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    const char* bold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    // The console font comes first: it is the default font of the debug console's windows.
    if (std::filesystem::exists(regular)) console = atlas.AddFontFromFileTTF(regular, 16.0f);
    if (!console) console = atlas.AddFontDefault();
    // Latin text plus the few symbols the game's screens use: stars and hearts.
    static const ImWchar kTextGlyphs[] = {0x0020, 0x00FF, 0x2605, 0x2606, 0x2661, 0x2661,
                                          0x2665, 0x2665, 0};
    if (std::filesystem::exists(bold))
      text = atlas.AddFontFromFileTTF(bold, 48.0f, nullptr, kTextGlyphs);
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
