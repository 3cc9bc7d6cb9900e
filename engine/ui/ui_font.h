#pragma once
// The user interface's fonts: one process-wide atlas holding a text font (for game texts, large
// and scaled down when drawn) and a console font (for the debug console). The atlas is built on
// the CPU on first use, so text can be measured and laid out without a GL context or a window.
// DejaVu Sans is used where the system has it and it reads as a font (the page packs the text
// font, ui_glyphs.h), otherwise the built-in pixel font (internal/ui_font_set.h), which has no
// stars or hearts.

struct ImFont;
struct ImFontAtlas;

namespace velmora::engine {

ImFontAtlas& UiFontAtlas();
ImFont& UiTextFont();
ImFont& UiConsoleFont();

// Horizontal advance of one character, in pixels at font size `size`.
float UiAdvance(unsigned int codepoint, float size);
// Width of a UTF-8 text on one line at font size `size`.
float UiTextWidth(const char* begin, const char* end, float size);

}  // namespace velmora::engine
