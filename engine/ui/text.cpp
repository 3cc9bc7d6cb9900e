/*
 * Turns a tagged string into placed glyphs, then draws them or tests points against them. Parse
 * strips the tags and gives each character a colour and a link index; LayoutText breaks these
 * characters into lines, first at positions relative to the line's start, then shifts each line
 * into the rectangle by its alignment. Text::Layout, Paint, linkInfo and FindIntersectingLink each
 * run this from scratch, so nothing is cached and a changed field shows at the next call.
 */
#include "engine/ui/text.h"

#include <algorithm>
#include <optional>

#include <imgui.h>
#include <imgui_internal.h>

#include "engine/game_object.h"
#include "engine/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_font.h"
#include "platform/registry/type_registry.h"

namespace velmora::engine {
namespace {

// Two hex digits make one channel, scaled from 0..255 to 0..1: "80" is 8 * 16 + 0 = 128, so about
// 0.502. With six digits alpha stays 1; a length other than 6 or 8, or a character that is not
// hex, gives no colour.
std::optional<Color> ParseHexColor(std::string_view hex) {
  if (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
  if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
  float channels[4] = {1, 1, 1, 1};
  for (std::size_t i = 0; i < hex.size() / 2; ++i) {
    int value = 0;
    for (char ch : hex.substr(i * 2, 2)) {
      value *= 16;
      if (ch >= '0' && ch <= '9')
        value += ch - '0';
      else if (ch >= 'a' && ch <= 'f')
        value += ch - 'a' + 10;
      else if (ch >= 'A' && ch <= 'F')
        value += ch - 'A' + 10;
      else
        return std::nullopt;
    }
    channels[i] = value / 255.0f;
  }
  return Color{channels[0], channels[1], channels[2], channels[3]};
}

std::string Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    v = v.substr(1, v.size() - 2);
  return std::string(v);
}

struct Styled {
  std::size_t begin, end;  // bytes in plain
  unsigned int codepoint;
  Color color;
  int link;
};

// Strips the tags it knows, recording each character's colour and link.
void Parse(const std::string& text, bool richText, Color base, std::string& plain,
           std::vector<Styled>& chars, std::vector<TextLinkInfo>& links) {
  // Stacks of open tags: the last entry applies to the next character. The base colour at the
  // bottom is never popped, so colors.back() is valid even after surplus closing tags.
  std::vector<Color> colors{base};
  std::vector<int> openLinks;
  std::size_t i = 0;
  while (i < text.size()) {
    if (richText && text[i] == '<') {
      const std::size_t close = text.find('>', i);
      if (close != std::string::npos) {
        const std::string_view tag(text.data() + i + 1, close - i - 1);
        bool known = true;
        if (tag.starts_with("link=")) {
          // linkText starts empty and grows as characters are read; the index kept in openLinks
          // stays valid because entries are only appended.
          links.push_back({Unquote(tag.substr(5)), {}});
          openLinks.push_back(static_cast<int>(links.size()) - 1);
        } else if (tag == "/link") {
          if (!openLinks.empty()) openLinks.pop_back();
        } else if (tag.starts_with("color=")) {
          const std::optional<Color> c = ParseHexColor(Unquote(tag.substr(6)));
          // The tag's alpha is multiplied by the base alpha, so a faded text fades its coloured
          // parts too.
          if (c)
            colors.push_back({c->r, c->g, c->b, c->a * base.a});
          else
            known = false;
        } else if (tag == "/color") {
          if (colors.size() > 1) colors.pop_back();
        } else if (tag == "b" || tag == "/b" || tag == "i" || tag == "/i") {
        } else {
          known = false;
        }
        if (known) {
          i = close + 1;
          continue;
        }
      }
    }
    unsigned int codepoint = 0;
    int bytes = ImTextCharFromUtf8(&codepoint, text.c_str() + i, text.c_str() + text.size());
    // At least one byte is consumed, or the loop would never end.
    if (bytes <= 0) bytes = 1;
    const std::size_t begin = plain.size();
    plain.append(text, i, static_cast<std::size_t>(bytes));
    const int link = openLinks.empty() ? -1 : openLinks.back();
    // Inside nested links the characters count for the innermost one only.
    if (link >= 0)
      links[static_cast<std::size_t>(link)].linkText.append(text, i,
                                                            static_cast<std::size_t>(bytes));
    chars.push_back({begin, plain.size(), codepoint, colors.back(), link});
    i += static_cast<std::size_t>(bytes);
  }
}

}  // namespace

// Glyph x is relative to the line's start and y is 0 until the last loop places the lines. Empty
// text gives no glyphs but a lineCount of 1.
TextLayout LayoutText(const std::string& text, const UiRect& rect, float size, TextAnchor alignment,
                      bool wrap, bool richText, Color baseColor) {
  TextLayout layout;
  std::vector<Styled> chars;
  Parse(text, richText, baseColor, layout.plain, chars, layout.links);
  layout.lineHeight = size;

  // Break into lines: at '\n', and with `wrap` before a word that would cross the right edge.
  std::vector<std::vector<TextLayout::Glyph>> lines(1);
  std::vector<float> widths(1, 0.0f);
  for (const Styled& ch : chars) {
    if (ch.codepoint == '\n') {
      lines.emplace_back();
      widths.push_back(0);
      continue;
    }
    const float advance = UiAdvance(ch.codepoint, size);
    auto& line = lines.back();
    // With advances of 10 in a width of 50, "ab cdef" overflows at 'e': cut is 3, "cd" is carried
    // over, the blank is dropped, and 'e' follows at x = 20 on the second line. A blank never
    // starts a break but may hang over the edge.
    if (wrap && !line.empty() && widths.back() + advance > rect.width + 0.01f &&
        ch.codepoint != ' ') {
      // Move the word being written to a new line (a word longer than the line breaks anywhere).
      std::size_t cut = line.size();
      while (cut > 0 && layout.plain[line[cut - 1].begin] != ' ') --cut;
      std::vector<TextLayout::Glyph> carried;
      if (cut > 0) {
        carried.assign(line.begin() + static_cast<std::ptrdiff_t>(cut), line.end());
        line.resize(cut);
        while (!line.empty() && layout.plain[line.back().begin] == ' ') line.pop_back();
      }
      // Measured again because the carried word and the trimmed blanks no longer count; centre and
      // right alignment use this width.
      float w = 0;
      for (const auto& g : line) w = std::max(w, g.box.x + g.box.width);
      widths.back() = w;
      lines.emplace_back();
      widths.push_back(0);
      for (auto g : carried) {
        g.box.x = widths.back();
        widths.back() += g.box.width;
        lines.back().push_back(g);
      }
    }
    auto& current = lines.back();
    // Also applies after '\n'; only the first line keeps its leading blanks.
    if (wrap && current.empty() && ch.codepoint == ' ' && lines.size() > 1)
      continue;  // no leading blank
    current.push_back({{widths.back(), 0, advance, size}, ch.begin, ch.end, ch.color, ch.link, 0});
    widths.back() += advance;
  }

  layout.lineCount = static_cast<int>(lines.size());
  const float total = size * static_cast<float>(lines.size());
  // TextAnchor lists three columns per row, so MiddleRight, 5, gives column 2 and row 1.
  // Reordering the enum would break this.
  const int column = static_cast<int>(alignment) % 3, row = static_cast<int>(alignment) / 3;
  const float top = row == 0   ? rect.y
                    : row == 1 ? rect.y + (rect.height - total) * 0.5f
                               : rect.y + rect.height - total;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    const float left = column == 0   ? rect.x
                       : column == 1 ? rect.x + (rect.width - widths[l]) * 0.5f
                                     : rect.x + rect.width - widths[l];
    for (TextLayout::Glyph g : lines[l]) {
      g.box.x += left;
      g.box.y = top + size * static_cast<float>(l);
      g.line = static_cast<int>(l);
      layout.glyphs.push_back(g);
    }
  }
  return layout;
}

void Text::Reflect(platform::TypeBuilder<Text>& type) {
  type.Base<Graphic>()
      .Field("text", &Text::text)
      .Field("fontSize", &Text::fontSize)
      .Field("alignment", &Text::alignment)
      .Field("wrap", &Text::wrap)
      .Field("richText", &Text::richText)
      .Method("SetText", &Text::SetText);
}

TextLayout Text::Layout() const {
  const RectTransform* rt = GetComponent<RectTransform>();
  const Canvas* canvas = GetComponentInParent<Canvas>(true);
  float scale = canvas ? canvas->ScaleFactor(Screen::width(), Screen::height()) : 1.0f;
  // ScreenRect gets the scale by address and may change it, so the font size is multiplied only
  // after this call.
  const UiRect rect =
      rt ? rt->ScreenRect(&scale) : Canvas::ScreenRect(Screen::width(), Screen::height());
  return LayoutText(text, rect, fontSize * scale, alignment, wrap, richText, DrawColor());
}

std::vector<TextLinkInfo> Text::linkInfo() const {
  // Links depend on the tags alone, so a huge rectangle without wrapping will do and neither
  // canvas nor screen is consulted.
  return LayoutText(text, {0, 0, 1e9f, 1e9f}, fontSize, alignment, false, richText, color).links;
}

int Text::FindIntersectingLink(Vector3 screenPoint, const Camera*) const {
  const TextLayout layout = Layout();
  const glm::vec2 p{screenPoint.x, screenPoint.y};
  for (const TextLayout::Glyph& g : layout.glyphs)
    if (g.link >= 0 && g.box.Contains(p)) return g.link;
  return -1;
}

void Text::Paint(UiPainter& painter, const UiRect& rect, float scale) const {
  const TextLayout layout =
      LayoutText(text, rect, fontSize * scale, alignment, wrap, richText, DrawColor());
  // Runs of neighbouring glyphs on one line with one colour go out as one piece of text.
  std::size_t i = 0;
  while (i < layout.glyphs.size()) {
    std::size_t j = i + 1;
    const TextLayout::Glyph& first = layout.glyphs[i];
    while (j < layout.glyphs.size() && layout.glyphs[j].line == first.line &&
           layout.glyphs[j].begin == layout.glyphs[j - 1].end &&
           layout.glyphs[j].color == first.color)
      ++j;
    const char* base = layout.plain.c_str();
    // The pointers reach into the local layout, so the painter must use the text before Paint
    // returns.
    painter.Text(first.box.min(), layout.lineHeight, first.color, base + first.begin,
                 base + layout.glyphs[j - 1].end);
    i = j;
  }
}

}  // namespace velmora::engine
