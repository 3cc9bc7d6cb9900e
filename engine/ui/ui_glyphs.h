#pragma once
// The characters the user interface's text font is loaded with, and the file it is read from. The
// same in every build: the desktop reads the system's file, and the page packs that file at the
// same path into its data (app/CMakeLists.txt), so a character drawn on one draws on the other. A
// character outside the ranges (or missing from the file) would draw as '?'. Main thread.

namespace velmora::engine {

/// Pairs of first and last code point, ending in 0: the form ImGui's font loader takes.
const unsigned short* UiTextGlyphRanges();
/// Whether `codepoint` is in UiTextGlyphRanges.
bool UiTextGlyphRangesCover(unsigned int codepoint);
/// The text font's file, where this build reads it.
const char* UiTextFontFile();

}  // namespace velmora::engine
