// Every character the game can put on screen has a glyph in the text font of every build: each
// string of the content (texts, hints, titles, and every other string, which costs nothing to
// include) and each string literal of the game's code (the texts it builds: hearts, stars, star
// rules, results, the level list). The desktop's check is the font the UI loaded; the page's is the
// file it packs, loaded with the same ranges. A character the font lacks draws as '?'.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <imgui.h>
#include <nlohmann/json.hpp>

#include "engine/ui/ui_font.h"
#include "engine/ui/ui_glyphs.h"

namespace velmora::engine {
namespace {

namespace fs = std::filesystem;
const fs::path kRoot = VELMORA_SOURCE_DIR;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The code points of a UTF-8 text; a broken sequence is a fault of its own (it draws as '?').
std::vector<unsigned int> CodePoints(const std::string& text, bool& broken) {
  std::vector<unsigned int> out;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + static_cast<std::size_t>(length) > text.size()) {
      broken = true;
      return out;
    }
    unsigned int cp = length == 1 ? c : c & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((next & 0xC0) != 0x80) {
        broken = true;
        return out;
      }
      cp = (cp << 6) | (next & 0x3F);
    }
    out.push_back(cp);
    i += static_cast<std::size_t>(length);
  }
  return out;
}

void StringsOf(const nlohmann::json& j, std::vector<std::string>& out) {
  if (j.is_string()) {
    out.push_back(j.get<std::string>());
  } else if (j.is_structured()) {
    for (const auto& item : j) StringsOf(item, out);
  }
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void AppendUtf8(std::string& s, unsigned int cp) {
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (cp >> 18));
    s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The string literals of a C++ source, their escapes decoded; comments and character literals
// are passed over.
std::vector<std::string> StringLiterals(const std::string& src) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < src.size()) {
    if (src.compare(i, 2, "//") == 0) {
      i = src.find('\n', i);
      if (i == std::string::npos) break;
    } else if (src.compare(i, 2, "/*") == 0) {
      i = src.find("*/", i + 2);
      if (i == std::string::npos) break;
      i += 2;
    } else if (src[i] == '\'') {
      for (++i; i < src.size() && src[i] != '\''; ++i)
        if (src[i] == '\\') ++i;
      ++i;
    } else if (src.compare(i, 3, "R\"(") == 0) {
      const std::size_t end = src.find(")\"", i + 3);
      if (end == std::string::npos) break;
      out.push_back(src.substr(i + 3, end - i - 3));
      i = end + 2;
    } else if (src[i] == '"') {
      std::string s;
      for (++i; i < src.size() && src[i] != '"'; ++i) {
        if (src[i] != '\\') {
          s += src[i];
          continue;
        }
        const char e = src[++i];
        if (e == 'x') {
          int v = 0;
          while (i + 1 < src.size() && HexValue(src[i + 1]) >= 0) v = v * 16 + HexValue(src[++i]);
          s += static_cast<char>(v);
        } else if (e == 'u' || e == 'U') {
          unsigned int cp = 0;
          for (int k = 0; k < (e == 'u' ? 4 : 8); ++k) cp = cp * 16 + HexValue(src[++i]);
          AppendUtf8(s, cp);
        } else {
          s += e == 'n' ? '\n' : e == 't' ? '\t' : e;
        }
      }
      ++i;
      out.push_back(std::move(s));
    } else {
      ++i;
    }
  }
  return out;
}

// Each text the game can show, with where it comes from.
std::vector<std::pair<std::string, std::string>> EveryText() {
  std::vector<std::pair<std::string, std::string>> texts;
  for (const auto& entry : fs::recursive_directory_iterator(kRoot / "content")) {
    if (entry.path().extension() != ".json") continue;
    std::vector<std::string> strings;
    StringsOf(nlohmann::json::parse(ReadFile(entry.path())), strings);
    for (auto& s : strings) texts.emplace_back(fs::relative(entry.path(), kRoot).string(), s);
  }
  for (const auto& entry : fs::recursive_directory_iterator(kRoot / "game")) {
    const auto ext = entry.path().extension();
    if (ext != ".cpp" && ext != ".h") continue;
    for (auto& s : StringLiterals(ReadFile(entry.path())))
      texts.emplace_back(fs::relative(entry.path(), kRoot).string(), s);
  }
  return texts;
}

TEST(GlyphCoverage, TheLiteralReaderDecodesEscapesAndSkipsComments) {
  const std::string src =
      "// \"not this\"\n"
      "char q = '\"'; auto a = \"\\xE2\\x99\\xA5 x\\n\"; /* \"nor this\" */ auto b = \"\\u2605\";";
  const std::vector<std::string> literals = StringLiterals(src);
  ASSERT_EQ(literals.size(), 2u);
  EXPECT_EQ(literals[0], "\xE2\x99\xA5 x\n");
  EXPECT_EQ(literals[1], "\xE2\x98\x85");
}

TEST(GlyphCoverage, TheScanFindsTheGameSymbols) {
  // The hearts, stars, tick and cross the screens build in code; a scan that missed them would
  // prove nothing.
  std::set<unsigned int> seen;
  for (const auto& [where, text] : EveryText()) {
    bool broken = false;
    for (unsigned int cp : CodePoints(text, broken)) seen.insert(cp);
  }
  for (unsigned int cp : {0x2665u, 0x2661u, 0x2605u, 0x2606u, 0x2713u, 0x2717u})
    EXPECT_TRUE(seen.count(cp)) << std::hex << cp;
}

// The fonts the builds draw with: the desktop's as the UI loaded it, the page's from the file it
// packs, loaded with the same ranges.
struct BuildFont {
  const char* build;
  ImFont* font;
};

TEST(GlyphCoverage, EveryCharacterTheGameShowsHasAGlyphInEveryBuildsFont) {
  ASSERT_TRUE(fs::exists(UiTextFontFile()))
      << UiTextFontFile() << " is missing: the built-in pixel font has no hearts or stars";
  // The page reads the font where the desktop does: app/CMakeLists.txt packs it at that path.
  const std::string app = ReadFile(kRoot / "app/CMakeLists.txt");
  EXPECT_NE(app.find("--preload-file ${VELMORA_UI_TEXT_FONT}@${VELMORA_UI_TEXT_FONT}"),
            std::string::npos)
      << "the page does not pack the text font where the loader reads it";

  ImFontAtlas pageAtlas;
  ImFont* page = pageAtlas.AddFontFromFileTTF(UiTextFontFile(), 48.0f, nullptr,
                                              UiTextGlyphRanges());
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(pageAtlas.Build());
  const BuildFont builds[] = {{"desktop", &UiTextFont()}, {"browser", page}};

  std::map<unsigned int, std::string> missing;  // code point -> first text that shows it
  for (const auto& [where, text] : EveryText()) {
    bool broken = false;
    for (unsigned int cp : CodePoints(text, broken)) {
      if (cp < 0x20 || missing.count(cp)) continue;
      for (const BuildFont& b : builds) {
        if (cp <= 0xFFFF && UiTextGlyphRangesCover(cp) &&
            b.font->FindGlyphNoFallback(static_cast<ImWchar>(cp)))
          continue;
        std::ostringstream s;
        s << b.build << ": U+" << std::hex << std::uppercase << cp << " in " << where << ": \""
          << text << "\"";
        missing.emplace(cp, s.str());
        break;
      }
    }
    EXPECT_FALSE(broken) << where << ": broken UTF-8 in \"" << text << "\"";
  }
  for (const auto& [cp, what] : missing) ADD_FAILURE() << "no glyph for " << what;
}

}  // namespace
}  // namespace velmora::engine
