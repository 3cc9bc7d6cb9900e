#pragma once
// The font atlas behind ui_font.h, built from font files that may be missing, unreadable or
// damaged: the files are read here (without blocking on a special file, every error checked) and
// handed to Dear ImGui as bytes, which stay owned by this set for the atlas's whole life. A file
// that cannot serve is replaced by ImGui's built-in font: silently when it is missing, with one
// warning line otherwise. ImGui's own file reading would abort the program on a read error.
// Main thread only, like the UI.

#include <filesystem>
#include <vector>

#include <imgui.h>

namespace velmora::engine::detail {

struct UiFontFiles {
  std::filesystem::path regular;  ///< the console font
  std::filesystem::path bold;     ///< the game's texts
};

class UiFontSet {
 public:
  /// Reads the files and builds the atlas (on the CPU; no GL context needed).
  explicit UiFontSet(const UiFontFiles& files);
  UiFontSet(const UiFontSet&) = delete;
  UiFontSet& operator=(const UiFontSet&) = delete;

  /// The font bytes, declared before the atlas so that they outlive it (the atlas reads them
  /// without owning them).
  std::vector<unsigned char> regularData;
  std::vector<unsigned char> boldData;
  ImFontAtlas atlas;
  ImFont* console = nullptr;
  ImFont* text = nullptr;

 private:
  void AddFonts();
};

/// The bytes of a font file, or empty: a missing file silently, any other failure (not a regular
/// file, a read error, beyond 64 MiB, not a TrueType or OpenType font) with a warning line.
std::vector<unsigned char> ReadFontFile(const std::filesystem::path& path);

}  // namespace velmora::engine::detail
