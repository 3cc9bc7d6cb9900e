#include "engine/ui/ui_font.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include <imgui.h>

#include "engine/log.h"
#include "engine/ui/internal/ui_font_set.h"
#include "engine/ui/ui_glyphs.h"

namespace velmora::engine {
namespace detail {
namespace {

static_assert(sizeof(ImWchar) == sizeof(unsigned short), "UiTextGlyphRanges is in ImWchar");

// DejaVu Sans is under a megabyte; a file far larger is no font the UI could use.
constexpr std::size_t kMaxFontBytes = std::size_t{64} << 20;

void Warn(const std::filesystem::path& path, const std::string& why) {
  Debug::Write(LogType::Warning, "UI",
               "the font " + path.string() + " " + why + "; using the built-in font");
}

std::uint32_t BigEndian32(const unsigned char* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// Whether the bytes start as a TrueType or OpenType font whose table directory lies within
// them: the font library reads the tables it looks up without checking, and asserts on a file
// that is no font at all.
bool LooksLikeAFont(const std::vector<unsigned char>& data) {
  if (data.size() < 12) return false;
  const std::uint32_t tag = BigEndian32(data.data());
  if (tag != 0x00010000u && tag != 0x74727565u /* true */ && tag != 0x4F54544Fu /* OTTO */)
    return false;
  const std::size_t tables = std::size_t{data[4]} << 8 | data[5];
  if (tables == 0 || 12 + 16 * tables > data.size()) return false;
  for (std::size_t i = 0; i < tables; ++i) {
    const unsigned char* entry = data.data() + 12 + 16 * i;
    const std::uint64_t offset = BigEndian32(entry + 8);
    const std::uint64_t length = BigEndian32(entry + 12);
    if (offset + length > data.size()) return false;
  }
  return true;
}

}  // namespace

std::vector<unsigned char> ReadFontFile(const std::filesystem::path& path) {
  // Without blocking: a FIFO in the font's place must not hang the start.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT) Warn(path, std::string("cannot be opened: ") + std::strerror(errno));
    return {};
  }
  std::vector<unsigned char> data;
  std::string problem;
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    problem = std::string("cannot be read: ") + std::strerror(errno);
  } else if (!S_ISREG(info.st_mode)) {
    problem = "is not a regular file";
  } else if (static_cast<std::uint64_t>(info.st_size) > kMaxFontBytes) {
    problem = "is larger than 64 MiB";
  } else {
    data.resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (done < data.size()) {
      const ssize_t n = ::read(fd, data.data() + done, data.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        problem = std::string("cannot be read: ") + std::strerror(errno);
        break;
      }
      if (n == 0) {
        problem = "cannot be read: it ended early";
        break;
      }
      done += static_cast<std::size_t>(n);
    }
    if (problem.empty() && !LooksLikeAFont(data)) problem = "is not a TrueType or OpenType font";
  }
  ::close(fd);
  if (problem.empty()) return data;
  Warn(path, problem);
  return {};
}

UiFontSet::UiFontSet(const UiFontFiles& files)
    : regularData(ReadFontFile(files.regular)), boldData(ReadFontFile(files.bold)) {
  AddFonts();
  if (atlas.Build()) return;
  // Bytes that passed the checks and still held no usable font: the built-in one for both.
  Debug::Write(LogType::Warning, "UI", "the fonts could not be built; using the built-in font");
  atlas.Clear();
  regularData.clear();
  boldData.clear();
  AddFonts();
  atlas.Build();
}

void UiFontSet::AddFonts() {
  // The atlas reads the bytes where they are: this set owns them and keeps them for its life.
  ImFontConfig borrowed;
  borrowed.FontDataOwnedByAtlas = false;
  // The console font comes first: it is the default font of the debug console's windows.
  console = regularData.empty()
                ? atlas.AddFontDefault()
                : atlas.AddFontFromMemoryTTF(regularData.data(), static_cast<int>(regularData.size()),
                                             16.0f, &borrowed);
  if (!boldData.empty()) {
    text = atlas.AddFontFromMemoryTTF(boldData.data(), static_cast<int>(boldData.size()), 48.0f,
                                      &borrowed, UiTextGlyphRanges());
  } else {
    ImFontConfig config;
    config.SizePixels = 26.0f;
    text = atlas.AddFontDefault(&config);
  }
}

}  // namespace detail

namespace {

detail::UiFontSet& Shared() {
  static detail::UiFontSet fonts({.regular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                  .bold = UiTextFontFile()});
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
