// The UI's fonts when a font file cannot serve: a missing one, a folder, a FIFO, an empty,
// truncated or foreign file in its place. The UI library's own reading aborted the program on a
// read error; each case here falls back to the built-in font and the atlas is built.

#include "engine/ui/internal/ui_font_set.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/log.h"

namespace velmora::engine {
namespace {

namespace fs = std::filesystem;

const fs::path kRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const fs::path kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// The built-in font is 13 pixels (26 for the texts, as the set asks); DejaVu 16 and 48.
constexpr float kBuiltInConsole = 13.0f, kBuiltInText = 26.0f;

TEST(UiFontSet, AFontFileThatCannotBeReadFallsBackToTheBuiltInFont) {
  const fs::path dir = fs::path(::testing::TempDir()) / ("ui_fonts_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "a_folder.ttf");
  ASSERT_EQ(::mkfifo((dir / "a_fifo.ttf").c_str(), 0600), 0);
  std::ofstream(dir / "empty.ttf");
  std::ofstream(dir / "text.ttf") << "not a font, only some text that is long enough";
  if (fs::exists(kRegular)) {
    // The header and part of the table directory: the tables lie beyond the end.
    std::ifstream in(kRegular, std::ios::binary);
    std::string head(200, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    std::ofstream(dir / "truncated.ttf", std::ios::binary) << head;
  }
  const struct {
    const char* name;
    bool warned;  // a missing font is no news; anything else is said
  } cases[] = {
      {"missing.ttf", false}, {"a_folder.ttf", true}, {"a_fifo.ttf", true},
      {"empty.ttf", true},    {"text.ttf", true},     {"truncated.ttf", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (std::string(c.name) == "truncated.ttf" && !fs::exists(dir / c.name)) continue;
    LogCapture log;
    detail::UiFontSet fonts({.regular = dir / c.name, .bold = dir / c.name});
    EXPECT_TRUE(fonts.atlas.IsBuilt());
    ASSERT_NE(fonts.console, nullptr);
    ASSERT_NE(fonts.text, nullptr);
    EXPECT_EQ(fonts.console->FontSize, kBuiltInConsole);
    EXPECT_EQ(fonts.text->FontSize, kBuiltInText);
    EXPECT_GT(fonts.text->CalcTextSizeA(26.0f, 1e30f, 0.0f, "PLAY").x, 0.0f);
    EXPECT_EQ(log.Contains(LogType::Warning, "using the built-in font"), c.warned);
    if (c.warned) {
      EXPECT_TRUE(log.Contains(LogType::Warning, (dir / c.name).string())) << "names the file";
    }
  }
}

TEST(UiFontSet, TheSystemFontsAreReadWhenTheyServe) {
  if (!fs::exists(kRegular) || !fs::exists(kBold)) GTEST_SKIP() << "no DejaVu fonts here";
  LogCapture log;
  detail::UiFontSet fonts({.regular = kRegular, .bold = kBold});
  EXPECT_TRUE(fonts.atlas.IsBuilt());
  EXPECT_EQ(fonts.console->FontSize, 16.0f);
  EXPECT_EQ(fonts.text->FontSize, 48.0f);
  EXPECT_NE(fonts.text->FindGlyphNoFallback(0x2605), nullptr) << "the star of the level screens";
  EXPECT_FALSE(log.Contains(LogType::Warning, ""));
  // One readable file and one not: each font falls back on its own.
  detail::UiFontSet mixed({.regular = kRegular, .bold = "/nonexistent/font.ttf"});
  EXPECT_EQ(mixed.console->FontSize, 16.0f);
  EXPECT_EQ(mixed.text->FontSize, kBuiltInText);
}

}  // namespace
}  // namespace velmora::engine
