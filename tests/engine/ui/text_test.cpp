/*
 * Tests text layout and the lookup of links under a screen point. LayoutText strips the rich text
 * tags it knows into plain text, colours and links, then places glyphs line by line inside a
 * rectangle. Each glyph keeps its line and its range in the plain text, which the tests use to
 * rebuild the lines. The link tests go through a Text component on a canvas, where positions also
 * depend on the screen size.
 */
#include "engine/ui/text.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/ui_font.h"
#include "tests/engine/ui/ui_test_support.h"

namespace velmora::engine {
namespace {

constexpr Color kWhite{1, 1, 1, 1};

// Joins the glyphs' text with a bar wherever the line number changes. The ranges are byte offsets
// into the plain text, so a character of several bytes is copied whole. An empty line between two
// others would not show, since a jump of two lines still adds one bar.
std::string Lines(const TextLayout& layout) {
  std::string out;
  int line = 0;
  for (const auto& g : layout.glyphs) {
    if (g.line != line) {
      out += '|';
      line = g.line;
    }
    out.append(layout.plain, g.begin, g.end - g.begin);
  }
  return out;
}

TEST(TextLayout, StripsKnownTagsAndKeepsOthersAsText) {
  struct Case {
    const char* source;
    const char* plain;
    std::size_t links;
  } cases[] = {
      {"plain", "plain", 0},
      {"<b>bold</b> and <i>it</i>", "bold and it", 0},
      {"<color=#FF0000>red</color>!", "red!", 0},
      {"a <link=\"x\">b</link> c", "a b c", 1},
      {"a <link=y>b</link>", "a b", 1},
      {"1 < 2 <unknown> <color=#XYZ>", "1 < 2 <unknown> <color=#XYZ>", 0},
      {"unclosed <link=\"u\">rest", "unclosed rest", 1},
      {"stray </link></color> end", "stray  end", 0},
      {"caf\xC3\xA9 <link=\"e\">\xC3\xA9t\xC3\xA9</link>", "caf\xC3\xA9 \xC3\xA9t\xC3\xA9", 1},
  };
  // A tag with an unknown name or a malformed colour stays as text. A closing tag without a
  // partner is still removed, which leaves two spaces in "stray  end", and a link that is never
  // closed still counts.
  for (const Case& c : cases) {
    const TextLayout layout =
        LayoutText(c.source, {0, 0, 5000, 100}, 30, TextAnchor::UpperLeft, false, true, kWhite);
    EXPECT_EQ(layout.plain, c.plain) << c.source;
    EXPECT_EQ(layout.links.size(), c.links) << c.source;
  }
  // With rich text off every tag is text.
  const TextLayout raw =
      LayoutText("<b>x</b>", {0, 0, 5000, 100}, 30, TextAnchor::UpperLeft, false, false, kWhite);
  EXPECT_EQ(raw.plain, "<b>x</b>");
}

TEST(TextLayout, ColourTagsColourTheirCharactersOnly) {
  const TextLayout layout = LayoutText("a<color=#00FF0080>b</color>c", {0, 0, 5000, 100}, 30,
                                       TextAnchor::UpperLeft, false, true, {1, 1, 1, 0.5f});
  // Three glyphs for a, b and c: the tags take up none.
  ASSERT_EQ(layout.glyphs.size(), 3u);
  EXPECT_EQ(layout.glyphs[0].color, (Color{1, 1, 1, 0.5f}));
  EXPECT_NEAR(layout.glyphs[1].color.g, 1.0f, 1e-6);
  EXPECT_NEAR(layout.glyphs[1].color.r, 0.0f, 1e-6);
  // The tag's alpha of hex 80 is 128, so the result is 0.5 * 128 / 255, about 0.251.
  EXPECT_NEAR(layout.glyphs[1].color.a, 0.5f * 128 / 255.0f,
              1e-4);  // the text's own alpha fades it too
  EXPECT_EQ(layout.glyphs[2].color, (Color{1, 1, 1, 0.5f}));
}

TEST(TextLayout, WrapsAtWordsInsideTheRectangle) {
  const std::string text = "abc abc abc abc abc abc abc";
  const float size = 40;
  // The extra pixel keeps rounding from pushing the third word onto the next line.
  const float width = UiTextWidth("abc abc abc", nullptr, size) + 1;  // room for three words a line
  const UiRect rect{20, 10, width, 1000};
  const TextLayout layout =
      LayoutText(text, rect, size, TextAnchor::UpperLeft, true, false, kWhite);
  // The space at which a line wraps does not appear in the rebuilt text, neither before nor after
  // the bar.
  EXPECT_EQ(Lines(layout), "abc abc abc|abc abc abc|abc");
  for (const auto& g : layout.glyphs) {
    EXPECT_LE(g.box.x + g.box.width, rect.x + rect.width + 0.01f);
    // Lines are exactly one font size apart, with no extra leading.
    EXPECT_FLOAT_EQ(g.box.y, rect.y + size * g.line);
  }
  // A word longer than the line breaks inside it rather than overflowing.
  const TextLayout longWord =
      LayoutText("abcdefghijklmnopqrstuvwxyz", {0, 0, UiTextWidth("abcdefgh", nullptr, size), 500},
                 size, TextAnchor::UpperLeft, true, false, kWhite);
  // A loose bound on purpose of the check: 26 letters at roughly eight a line need more than two
  // lines, but the exact number depends on the letter widths.
  EXPECT_GT(longWord.lineCount, 2);
  // Explicit line breaks always break; without wrapping a long line stays one line.
  EXPECT_EQ(Lines(LayoutText("a\nb", rect, size, TextAnchor::UpperLeft, false, false, kWhite)),
            "a|b");
  EXPECT_EQ(LayoutText(text, rect, size, TextAnchor::UpperLeft, false, false, kWhite).lineCount, 1);
}

// A single line forms a block w wide and 50 high, so the first glyph's box starts at the block's
// top left corner. For LowerRight the rectangle ends at (700, 500), which puts that corner at (700
// - w, 450).
TEST(TextLayout, AlignmentPlacesTheBlockInTheRectangle) {
  const UiRect rect{100, 200, 600, 300};
  const float size = 50;
  const float w = UiTextWidth("Hi", nullptr, size);
  struct Case {
    TextAnchor anchor;
    float x, y;
  } cases[] = {
      {TextAnchor::UpperLeft, 100, 200},
      {TextAnchor::MiddleCenter, 100 + (600 - w) / 2, 200 + (300 - size) / 2},
      {TextAnchor::LowerRight, 700 - w, 500 - size},
  };
  for (const Case& c : cases) {
    const TextLayout layout = LayoutText("Hi", rect, size, c.anchor, true, false, kWhite);
    ASSERT_FALSE(layout.glyphs.empty());
    EXPECT_NEAR(layout.glyphs.front().box.x, c.x, 0.01) << static_cast<int>(c.anchor);
    EXPECT_NEAR(layout.glyphs.front().box.y, c.y, 0.01) << static_cast<int>(c.anchor);
  }
}

TEST(TextLinks, LookupFindsTheLinkUnderAScreenPoint) {
  uitest::UiWorld ui;
  GameObject& go = ui.Element("Consent", {540, 500}, {1000, 100});
  auto& text = go.AddComponent<Text>();
  text.fontSize = 48;
  text.alignment = TextAnchor::MiddleLeft;
  text.text =
      "Read <link=\"https://example.com/terms\">terms</link> and "
      "<link=\"https://example.com/privacy\">privacy</link>";

  const std::vector<TextLinkInfo> links = text.linkInfo();
  // Must stop the test on a mismatch, because the lines below index both links.
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0].GetLinkID(), "https://example.com/terms");
  EXPECT_EQ(links[0].GetLinkText(), "terms");
  EXPECT_EQ(links[1].GetLinkID(), "https://example.com/privacy");

  // Walk along the line: no link, the first link over the width of "terms", no link, the second.
  const float left = 40;
  std::vector<int> runs;
  float firstStart = -1, firstEnd = -1;
  // The element is 1000 wide about x = 540, so its left edge is at 40. The walk starts 20 pixels
  // before it and runs to its right edge, so that it begins and ends off the links.
  for (float x = left - 20; x < left + 1000; x += 1) {
    const int index = text.FindIntersectingLink({x, 500, 0});
    // Keeps an index only when it differs from the last one, which reduces a thousand samples to
    // the order of the regions crossed.
    if (runs.empty() || runs.back() != index) runs.push_back(index);
    if (index == 0 && firstStart < 0) firstStart = x;
    if (index == 0) firstEnd = x;
  }
  EXPECT_EQ(runs, (std::vector<int>{-1, 0, -1, 1, -1}));
  EXPECT_NEAR(firstStart - left, UiTextWidth("Read ", nullptr, 48), 1.5);
  EXPECT_NEAR(firstEnd - firstStart, UiTextWidth("terms", nullptr, 48),
              2.0);  // sampled every pixel
  // Above and below the line there is no link.
  EXPECT_EQ(text.FindIntersectingLink({firstStart + 5, 500 - 40, 0}), -1);
  // The 48 pixel line is centred on y = 500 and covers about 476 to 524. Both probes miss it while
  // still inside the element, which spans 450 to 550, so the glyph line is tested and not the
  // element's rectangle.
  EXPECT_EQ(text.FindIntersectingLink({firstStart + 5, 500 + 40, 0}), -1);
}

TEST(TextLinks, LookupFollowsTheTextWhenTheScreenResizes) {
  uitest::UiWorld ui;
  GameObject& go = ui.Element("Link", {540, 960}, {1000, 100});
  auto& text = go.AddComponent<Text>();
  text.fontSize = 60;
  text.alignment = TextAnchor::MiddleCenter;
  text.text = "<link=\"only\">LINK</link>";
  EXPECT_EQ(text.FindIntersectingLink({540, 960, 0}), 0);
  Screen::SetSize(540, 960);
  EXPECT_EQ(text.FindIntersectingLink({270, 480, 0}), 0);
  // At half size the link is centred on (270, 480), and the old point has become the bottom right
  // corner of the window.
  EXPECT_EQ(text.FindIntersectingLink({540, 960, 0}), -1);
  // Restores the shared static size for the tests that follow.
  Screen::SetSize(1080, 1920);
}

}  // namespace
}  // namespace velmora::engine
