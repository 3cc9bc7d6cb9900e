/*
 * Checks how UI rectangles are worked out, from one RectTransform inside a given parent up to a
 * canvas that scales with the window. The first tests call Layout and ScaleFactor directly with
 * tables of inputs, so they need no world. The later ones build a UiWorld and read ScreenRect,
 * which brings together the window size, the canvas scale, the parent's rectangle and the local
 * scale. Anchors, pivots and offsets count y upwards while the resulting rectangles count y
 * downwards from the top left, so most expected y values involve a flip.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "tests/engine/ui/ui_test_support.h"

namespace velmora::engine {
namespace {

struct LayoutCase {
  const char* name;
  glm::vec2 anchorMin, anchorMax, pivot, position, size;
  float scale;
  UiRect expected;
};

// Take "bottom left pivot, offset up": the parent's bottom left corner is (100, 850), the offset
// moves the pivot to (110, 830), and a height of 30 above it puts the top at 800. When the anchors
// are apart, the size is added to the span between them: 400 - 40 gives the inset width 360.
TEST(RectTransformLayout, PlacesElementsByAnchorsPivotAndScale) {
  const UiRect parent{100, 50, 400, 800};  // screen pixels, y down
  const LayoutCase cases[] = {
      {"centred fixed size",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0, 0},
       {100, 60},
       1,
       {250, 420, 100, 60}},
      {"stretched to fill", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, 1, {100, 50, 400, 800}},
      {"stretched with inset",
       {0, 0},
       {1, 1},
       {0.5f, 0.5f},
       {0, 0},
       {-40, -20},
       1,
       {120, 60, 360, 780}},
      {"bottom left pivot, offset up",
       {0, 0},
       {0, 0},
       {0, 0},
       {10, 20},
       {50, 30},
       1,
       {110, 800, 50, 30}},
      {"top right corner", {1, 1}, {1, 1}, {1, 1}, {0, 0}, {80, 40}, 1, {420, 50, 80, 40}},
      {"scaled offset and size",
       {0.5f, 1},
       {0.5f, 1},
       {0.5f, 0.5f},
       {0, -100},
       {200, 50},
       0.5f,
       {250, 87.5f, 100, 25}},
      {"bottom strip", {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 100}, 2, {100, 650, 400, 200}},
  };
  for (const LayoutCase& c : cases) {
    RectTransform rect;
    rect.anchorMin = c.anchorMin;
    rect.anchorMax = c.anchorMax;
    rect.pivot = c.pivot;
    rect.anchoredPosition = c.position;
    rect.sizeDelta = c.size;
    // The scale multiplies the offset and size but not the anchor span. In "bottom strip" a scale
    // of 2 turns height 100 into 200, while the width stays at the parent's 400.
    const UiRect r = rect.Layout(parent, c.scale);
    EXPECT_NEAR(r.x, c.expected.x, 1e-3) << c.name;
    EXPECT_NEAR(r.y, c.expected.y, 1e-3) << c.name;
    EXPECT_NEAR(r.width, c.expected.width, 1e-3) << c.name;
    EXPECT_NEAR(r.height, c.expected.height, 1e-3) << c.name;
  }
}

// The two ratios are blended by their logarithms, so halving and doubling cancel evenly. For
// 1080x960 the ratios are 1 and 0.5, and an even match gives sqrt(0.5), about 0.707, where a plain
// average would give 0.75.
TEST(CanvasScale, BlendsWidthAndHeightMatchLogarithmically) {
  Canvas canvas;
  canvas.referenceResolution = {1080, 1920};
  struct Case {
    int w, h;
    float match, expected;
  } cases[] = {
      {1080, 1920, 0.5f, 1.0f},
      {540, 960, 0.5f, 0.5f},
      {540, 960, 0.0f, 0.5f},
      {1080, 960, 0.0f, 1.0f},
      {1080, 960, 1.0f, 0.5f},
      {1080, 960, 0.5f, std::sqrt(0.5f)},
      {2160, 1920, 0.5f, std::sqrt(2.0f)},
  };
  for (const Case& c : cases) {
    canvas.matchWidthOrHeight = c.match;
    EXPECT_NEAR(canvas.ScaleFactor(c.w, c.h), c.expected, 1e-4)
        << c.w << "x" << c.h << " match " << c.match;
  }
}

// The smaller of the two ratios wins. For 390x844 they are 0.722 and 0.879, so the scale is
// 390/540; for 768x1024 they are 1.422 and 1.067, so the height decides.
TEST(CanvasScale, ExpandFitsTheWholeReferenceRectangleOnEveryScreen) {
  Canvas canvas;
  canvas.referenceResolution = {540, 960};
  canvas.screenMatchMode = ScreenMatchMode::Expand;
  canvas.matchWidthOrHeight = 0.5f;  // not read in this mode
  struct Case {
    int w, h;
    float expected;
  } cases[] = {
      {540, 960, 1.0f},         {360, 640, 2.0f / 3},      {390, 844, 390.0f / 540},
      {768, 1024, 1024.0f / 960}, {1080, 960, 1.0f},       {270, 1920, 0.5f},
  };
  for (const Case& c : cases) {
    const float scale = canvas.ScaleFactor(c.w, c.h);
    EXPECT_NEAR(scale, c.expected, 1e-4) << c.w << "x" << c.h;
    // The scaled reference must not stick out on either axis; the small allowance only absorbs
    // float rounding.
    EXPECT_LE(540 * scale, c.w + 1e-3f) << c.w << "x" << c.h;
    EXPECT_LE(960 * scale, c.h + 1e-3f) << c.w << "x" << c.h;
  }
}

TEST(RectTransformLayout, NestedElementsFollowTheWindowSize) {
  uitest::UiWorld ui;
  GameObject& panel = ui.world().Create("Panel");
  panel.transform().SetParent(&ui.root());
  auto& panelRect = panel.AddComponent<RectTransform>();
  panelRect.anchorMin = {0, 0};
  panelRect.anchorMax = {1, 0};
  panelRect.pivot = {0.5f, 0};
  panelRect.sizeDelta = {0, 400};  // a bottom strip 400 reference pixels high
  GameObject& child = ui.world().Create("Child");
  child.transform().SetParent(&panel.transform());
  auto& childRect = child.AddComponent<RectTransform>();
  // Anchors and pivot keep their defaults, which the expected numbers below require to be the
  // centre.
  childRect.sizeDelta = {200, 100};  // centred in the strip

  const UiRect full = childRect.ScreenRect();
  // The strip covers y 1520 to 1920, so its centre is (540, 1720). Half the child's size back from
  // there gives (440, 1670).
  EXPECT_FLOAT_EQ(full.x, 440);
  EXPECT_FLOAT_EQ(full.y, 1920 - 200 - 50);
  Screen::SetSize(540, 960);  // the window halves: everything halves with it
  const UiRect half = childRect.ScreenRect();
  EXPECT_FLOAT_EQ(half.x, 220);
  EXPECT_FLOAT_EQ(half.y, (1920 - 250) / 2.0f);
  EXPECT_FLOAT_EQ(half.width, 100);
  // The size is set through a static call and not through this world, so it is put back before the
  // test ends.
  Screen::SetSize(1080, 1920);
}

TEST(RectTransformLayout, LocalScaleGrowsTheElementAboutItsPivotWithItsText) {
  uitest::UiWorld ui;
  GameObject& combo = ui.Element("Combo", {500, 400}, {200, 100});
  auto& rect = *combo.GetComponent<RectTransform>();
  auto& text = combo.AddComponent<Text>();
  text.text = "COMBO: 2";
  text.fontSize = 40;
  // Element anchors to the parent's top left, so the anchors and offset it sets are replaced
  // below.
  GameObject& child = ui.Element("Badge", {0, 0}, {20, 20}, &combo.transform());
  auto& badge = *child.GetComponent<RectTransform>();
  badge.anchorMin = badge.anchorMax = {1, 1};  // pinned to the parent's top right corner
  badge.anchoredPosition = {0, 0};

  combo.transform().SetLocalScale({1.5f, 1.5f, 1});  // mid-punch
  // No frame is stepped after the scale change: the rectangle has to reflect it at once.
  const UiRect r = rect.ScreenRect();
  EXPECT_FLOAT_EQ(r.width, 300);
  EXPECT_FLOAT_EQ(r.height, 150);
  EXPECT_EQ(r.center(), glm::vec2(500, 400)) << "the centre pivot stays put";
  float scale = 0;
  const UiRect b = badge.ScreenRect(&scale);
  EXPECT_FLOAT_EQ(b.width, 30) << "children scale with it";
  // The grown parent spans 350 to 650 across and 325 to 475 down, so its top right corner is (650,
  // 325), and the badge's centre pivot sits on it.
  EXPECT_EQ(b.center(), glm::vec2(650, 325));
  EXPECT_FLOAT_EQ(scale, 1.5f);

  std::vector<UiSystem::Element> elements;
  UiSystem::CollectElements(elements);
  // Two elements have rectangles but only Combo carries something to draw, the Text. The assertion
  // stops the test before an empty list is indexed.
  ASSERT_EQ(elements.size(), 1u);
  EXPECT_FLOAT_EQ(elements[0].rect.width, 300);
  EXPECT_FLOAT_EQ(elements[0].scale, 1.5f);
  EXPECT_FLOAT_EQ(text.Layout().lineHeight, 60) << "the text grows too";
}

}  // namespace
}  // namespace velmora::engine
