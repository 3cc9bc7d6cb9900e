/*
 * Drives the UI widgets from outside, through injected touches, scene files on disk and a
 * recording painter, and checks what comes back. A touch test places elements by screen pixel,
 * injects a press and a release with a frame step after each, then reads counters, tints or toggle
 * values. Paint tests hand an image or the whole UI system to a painter that stores its draw
 * calls, so kind, order and rectangle can be compared without a window. Content tests write JSON
 * below the build directory before they create the world that reads it, because the files must be
 * complete when loading starts.
 */
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/packages/joystick/fixed_joystick.h"
#include "engine/render/image.h"
#include "engine/ui/button.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_image.h"
#include "tests/engine/ui/ui_test_support.h"

namespace velmora::engine {
namespace {

// Counts the clicks that reach its object and keeps the position of the last one. It draws nothing
// and so cannot be hit by itself: the object, or a child whose clicks bubble up, needs an image or
// a text to catch the press.
class ClickCounter : public Behaviour, public IPointerClickHandler {
 public:
  int clicks = 0;
  glm::vec2 last{0};
  void OnPointerClick(const PointerEventData& data) override {
    ++clicks;
    last = data.position;
  }
};

// The button covers x 200 to 400 and y 250 to 350, from its centre and half its size. The tap
// positions below are chosen against those edges.
TEST(Button, ClickRaisesOnClickOnlyWhenPressedAndReleasedOverIt) {
  uitest::UiWorld ui;
  GameObject& go = ui.Element("Button", {300, 300}, {200, 100});
  go.AddComponent<UiImage>();
  auto& button = go.AddComponent<Button>();
  int clicks = 0;
  button.onClick.AddListener([&] { ++clicks; });

  // Tap steps the world after the press and again after the release, so the click has been
  // delivered by the time it returns and the count can be read at once.
  ui.Tap({300, 300});
  EXPECT_EQ(clicks, 1);
  ui.Tap({300, 300}, {900, 900});  // dragged off before release
  EXPECT_EQ(clicks, 1);
  ui.Tap({900, 900}, {300, 300});  // pressed elsewhere, released over it
  EXPECT_EQ(clicks, 1);
  // One pixel short of the right edge at 400 and of the bottom edge at 350, which shows that the
  // hit area is the full rectangle and not just its middle.
  ui.Tap({399, 349});  // inside, near the corner
  EXPECT_EQ(clicks, 2);

  button.SetInteractable(false);
  ui.Tap({300, 300});
  EXPECT_EQ(clicks, 2);
  // Made interactable again first, so that the inactive object is the sole reason the next tap
  // does not count.
  button.SetInteractable(true);
  go.SetActive(false);
  ui.Tap({300, 300});
  EXPECT_EQ(clicks, 2);
}

TEST(Button, TintShowsPressedAndDisabledStates) {
  uitest::UiWorld ui;
  GameObject& go = ui.Element("Button", {300, 300}, {200, 100});
  auto& image = go.AddComponent<UiImage>();
  auto& button = go.AddComponent<Button>();
  ui.world().Step();
  EXPECT_EQ(image.tint, button.normalColor);
  // The finger is held down across the step instead of using Tap, which would have released it
  // before the pressed tint could be read.
  Touch::InjectDown(3, {300, 300});
  ui.world().Step();
  EXPECT_EQ(image.tint, button.pressedColor);
  Touch::InjectUp(3);
  ui.world().Step();
  EXPECT_EQ(image.tint, button.normalColor);
  // No step follows this call: the tint has to change within SetInteractable itself, not on the
  // next frame.
  button.SetInteractable(false);
  EXPECT_EQ(image.tint, button.disabledColor);
  EXPECT_FLOAT_EQ(image.DrawColor().a, button.disabledColor.a);
}

// The back panel spans 300 to 700 on both axes and the front one 450 to 550. That leaves (350,
// 350) as a point only the panel covers, while (500, 500) lies in both.
TEST(PointerClicks, TopmostRaycastTargetTakesThePressAndEventsBubbleToParents) {
  uitest::UiWorld ui;
  GameObject& back = ui.Element("Back", {500, 500}, {400, 400});
  back.AddComponent<UiImage>();
  auto& backClicks = back.AddComponent<ClickCounter>();
  GameObject& front = ui.Element("Front", {500, 500}, {100, 100});  // drawn later: on top
  front.AddComponent<UiImage>();
  auto& frontClicks = front.AddComponent<ClickCounter>();
  // A label inside the back panel that is hit but has no handler: the click bubbles to the panel.
  GameObject& label = ui.Element("Label", {0, 0}, {100, 50}, &back.transform());
  auto& labelRect = *label.GetComponent<RectTransform>();
  // Element anchors to the parent's top left corner, so the label is anchored again to the panel's
  // middle. Anchored y points up, so an offset of 150 puts its centre at screen y 500 - 150 = 350,
  // clear of the front element.
  labelRect.anchorMin = labelRect.anchorMax = {0.5f, 0.5f};
  labelRect.anchoredPosition = {0, 150};
  label.AddComponent<Text>().text = "label";

  ui.Tap({500, 500});
  EXPECT_EQ(frontClicks.clicks, 1);
  EXPECT_EQ(backClicks.clicks, 0) << "the front element blocks the one behind it";
  ui.Tap({350, 350});
  EXPECT_EQ(backClicks.clicks, 1);
  // The position arrives in screen pixels, the same ones given to Tap, and is not relative to the
  // panel.
  EXPECT_EQ(backClicks.last, glm::vec2(350, 350));
  ui.Tap({500, 350});  // over the label
  EXPECT_EQ(backClicks.clicks, 2);

  // The front element keeps its image and its click handler. Only the raycast flag changes, so a
  // handler alone does not hold a press back.
  front.GetComponent<UiImage>()->raycastTarget = false;  // the front one lets presses through
  ui.Tap({500, 500});
  EXPECT_EQ(frontClicks.clicks, 1);
  EXPECT_EQ(backClicks.clicks, 3);
}

TEST(PointerClicks, ReleaseAfterThePressedElementWasDestroyedClicksNothing) {
  uitest::UiWorld ui;
  GameObject& go = ui.Element("Doomed", {200, 200}, {100, 100});
  go.AddComponent<UiImage>();
  go.AddComponent<ClickCounter>();
  // The step lets the UI tie this press to the element before it is destroyed. Injecting the
  // release without it would test a press that never had a target.
  Touch::InjectDown(1, {200, 200});
  ui.world().Step();
  // Destroyed at once and not at the end of a frame, so the release is handled when the pressed
  // element is already gone.
  Object::DestroyImmediate(go);
  // Something new under the finger did not see the press begin: no click for it either.
  GameObject& replacement = ui.Element("Replacement", {200, 200}, {100, 100});
  replacement.AddComponent<UiImage>();
  auto& counter = replacement.AddComponent<ClickCounter>();
  Touch::InjectUp(1);
  ui.world().Step();
  EXPECT_EQ(counter.clicks, 0);
  // A full tap on the same spot does count, which shows that the zero above came from the missing
  // press and not from a replacement that cannot be hit.
  ui.Tap({200, 200});
  EXPECT_EQ(counter.clicks, 1);
}

TEST(Toggle, ClickFlipsTheValueAndNotifiesWithIt) {
  uitest::UiWorld ui;
  GameObject& go = ui.Element("Toggle", {300, 300}, {100, 100});
  go.AddComponent<UiImage>();
  GameObject& check = ui.Element("Check", {300, 300}, {60, 60}, &go.transform());
  // Centres the mark in the toggle, in place of the top left anchor that Element sets.
  check.GetComponent<RectTransform>()->anchorMin =
      check.GetComponent<RectTransform>()->anchorMax = {0.5f, 0.5f};
  check.GetComponent<RectTransform>()->anchoredPosition = {0, 0};
  auto& mark = check.AddComponent<UiImage>();
  // The mark covers 270 to 330 around the tap point. With its raycast off, the press lands on the
  // toggle's own image whether the mark is showing or not.
  mark.raycastTarget = false;
  auto& toggle = go.AddComponent<Toggle>();
  toggle.graphic = &mark;
  std::vector<bool> changes;
  toggle.onValueChanged.AddListener([&](bool on) { changes.push_back(on); });

  // Puts the toggle in a known off state before the first tap. The graphic must follow even though
  // the listener is not called.
  toggle.SetIsOnWithoutNotify(false);
  EXPECT_FALSE(mark.enabled()) << "the check mark shows the value";
  EXPECT_TRUE(changes.empty());
  ui.Tap({300, 300});
  EXPECT_TRUE(toggle.isOn);
  EXPECT_TRUE(mark.enabled());
  ui.Tap({300, 300});
  EXPECT_FALSE(toggle.isOn);
  toggle.SetIsOn(false);  // no change, no notification
  toggle.SetInteractable(false);
  ui.Tap({300, 300});
  EXPECT_FALSE(toggle.isOn);
  // One entry for each of the first two taps. The silent set, the set to the value it already had
  // and the tap while disabled add nothing.
  EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

TEST(ContentBoundUi, ButtonCallsWhatTheSceneBinds) {
  const std::filesystem::path root = std::filesystem::path(VELMORA_BINARY_DIR) / "ui_content_test";
  std::filesystem::create_directories(root / "scenes");
  // Each stream is a temporary that closes at the end of its statement, so both files are fully
  // written before the world opens them.
  std::ofstream(root / "build.json") << R"({ "scenes": ["scenes/menu.json"] })";
  std::ofstream(root / "scenes/menu.json") << R"({ "name": "Menu", "objects": [
    { "id": "canvas", "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
      { "id": "panel", "name": "Panel", "components": [
          { "type": "RectTransform", "fields": { "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] } },
          { "type": "Image", "fields": { "color": "#00000080", "raycastTarget": false } } ] },
      { "id": "close", "name": "Close", "components": [
          { "type": "RectTransform", "fields": { "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5],
                                                "sizeDelta": [300, 120] } },
          { "type": "Image", "fields": { "color": [1, 1, 1, 1] } },
          { "type": "Button", "fields": { "onClick": { "calls": [
              { "target": { "ref": "panel" }, "method": "SetActive", "argument": false } ] } } } ] },
      { "id": "label", "name": "Label", "components": [
          { "type": "RectTransform" },
          { "type": "Text", "fields": { "text": "<link=\"https://example.com\">site</link>",
                                       "alignment": "MiddleCenter", "fontSize": 40, "raycastTarget": false } } ] }
    ] } ] })";
  // The world is built by hand because it needs a content root. Screen size, touch and UI systems
  // are in place before the scene loads, as UiWorld would have them.
  testing::TestWorld world({.contentRoot = root, .registerTypes = {&RegisterUiTypes}});
  Screen::SetSize(1080, 1920);
  TouchSystem::Of(world.runtime());
  UiSystem::Of(world.runtime());
  const platform::Result<void> loaded = world.LoadScene(0);
  ASSERT_TRUE(loaded) << loaded.error();
  GameObject* panel = GameObject::Find("Panel");
  ASSERT_NE(panel, nullptr);
  // The middle of the 1080 x 1920 screen, where the 300 x 120 Close button is anchored. The panel
  // and the label have their raycast off, so neither can take the press from it.
  Touch::InjectDown(1, {540, 960});
  world.Step();
  Touch::InjectUp(1);
  world.Step();
  // Nothing in the test adds a listener: the panel goes inactive purely through the target, method
  // and argument written in the scene file.
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_EQ(GameObject::Find("Label")->GetComponent<Text>()->linkInfo().at(0).GetLinkID(),
            "https://example.com");
}

TEST(ContentBoundUi, AMisspeltEnumerationMemberIsAContentError) {
  const std::filesystem::path root = std::filesystem::path(VELMORA_BINARY_DIR) / "ui_content_bad";
  std::filesystem::create_directories(root / "scenes");
  std::ofstream(root / "build.json") << R"({ "scenes": ["scenes/bad.json"] })";
  std::ofstream(root / "scenes/bad.json") << R"({ "name": "Bad", "objects": [
    { "id": "t", "name": "Title", "components": [ { "type": "Text", "fields": { "alignment": "Centre" } } ] } ] })";
  testing::TestWorld world({.contentRoot = root, .registerTypes = {&RegisterUiTypes}});
  // The failure comes back as a result whose message names the field, so whoever wrote the content
  // can find the wrong value.
  const platform::Result<void> failed = world.LoadScene(0);
  ASSERT_FALSE(failed);
  EXPECT_NE(failed.error().find("alignment"), std::string::npos) << failed.error();
}

TEST(UiImage, FillAmountShowsThatShareFromTheFillOrigin) {
  const UiRect rect{100, 100, 200, 80};
  // Expected rectangles follow from 200 x 80 at (100, 100). A quarter horizontally is 0.25 * 200 =
  // 50 wide; half vertically is 40 high and, since y points down, starts at 100 + 40 = 140 to stay
  // at the bottom.
  struct Case {
    FillMethod method;
    float amount;
    UiRect expected;  // width 0: nothing drawn
  } cases[] = {
      {FillMethod::Horizontal, 0.25f, {100, 100, 50, 80}},
      {FillMethod::Horizontal, 1.7f, {100, 100, 200, 80}},  // clamped
      {FillMethod::Horizontal, -1.0f, {0, 0, 0, 0}},
      {FillMethod::Vertical, 0.5f, {100, 140, 200, 40}},  // from the bottom
  };
  for (const Case& c : cases) {
    UiImage image;
    image.type = ImageType::Filled;
    image.fillMethod = c.method;
    image.fillAmount = c.amount;
    uitest::RecordingPainter painter;
    image.Paint(painter, rect, 1);
    if (c.expected.width == 0) {
      EXPECT_TRUE(painter.ops.empty()) << c.amount;
      continue;
    }
    ASSERT_EQ(painter.ops.size(), 1u);
    const UiRect r = painter.ops[0].rect;
    EXPECT_FLOAT_EQ(r.x, c.expected.x);
    EXPECT_FLOAT_EQ(r.y, c.expected.y);
    EXPECT_FLOAT_EQ(r.width, c.expected.width);
    EXPECT_FLOAT_EQ(r.height, c.expected.height);
  }
  UiImage radial;
  radial.type = ImageType::Filled;
  radial.fillMethod = FillMethod::Radial360;
  radial.fillAmount = 0.5f;
  uitest::RecordingPainter painter;
  radial.Paint(painter, rect, 1);
  ASSERT_EQ(painter.ops.size(), 1u);
  EXPECT_EQ(painter.ops[0].kind, "pie");
  // Half of a full turn, in degrees: 0.5 * 360.
  EXPECT_FLOAT_EQ(painter.ops[0].sweep, 180);
  // A simple image ignores the fill amount.
  UiImage simple;
  simple.fillAmount = 0.1f;
  uitest::RecordingPainter whole;
  simple.Paint(whole, rect, 1);
  EXPECT_FLOAT_EQ(whole.ops.at(0).rect.width, 200);
}

TEST(UiImage, DrawsItsSpriteOrItsColourWhenThePictureIsMissing) {
  const std::filesystem::path root = std::filesystem::path(VELMORA_BINARY_DIR) / "ui_sprite_test";
  std::filesystem::create_directories(root / "sprites");
  Image picture;
  picture.width = picture.height = 2;
  // Two by two pixels of four bytes each make 16 bytes, all at full value: opaque white.
  picture.rgba.assign(16, 255);
  ASSERT_TRUE(picture.WritePng((root / "sprites/on.png").string()));
  testing::TestWorld world({.contentRoot = root, .registerTypes = {&RegisterUiTypes}});
  Sprite good, missing;
  good.texture = "sprites/on.png";
  missing.texture = "sprites/off.png";
  UiImage image;
  const UiRect rect{0, 0, 10, 10};
  struct Case {
    Sprite* sprite;
    const char* drawn;
  } cases[] = {{&good, "texture"}, {&missing, "rect"}, {nullptr, "rect"}};
  // One image is reused for the three sprites, so each SetSprite also has to replace what the
  // previous case left behind.
  for (const Case& c : cases) {
    image.SetSprite(c.sprite);
    uitest::RecordingPainter painter;
    image.Paint(painter, rect, 1);
    ASSERT_EQ(painter.ops.size(), 1u);
    EXPECT_EQ(painter.ops[0].kind, c.drawn);
  }
  EXPECT_EQ(good.image()->width, 2);
  EXPECT_TRUE(world.log().Contains(LogType::Error, "sprites/off.png"));
  // This counts every error in the world's log, so it also shows that the good sprite and the null
  // one report nothing.
  EXPECT_EQ(world.log().messages(LogType::Error).size(), 1u)
      << "a missing picture is reported once";
}

TEST(UiPaint, DrawsTheJoystickWhereItsLayoutSaysThenTheCanvasInHierarchyOrder) {
  uitest::UiWorld ui;
  GameObject& stickObject = ui.world().Create("Joystick");
  auto& stick = stickObject.AddComponent<FixedJoystick>();
  stick.center = {0.25f, 0.75f};
  // Gives the stick a full deflection to the right without a finger on it, so the knob's place is
  // known in advance.
  stick.SetExternalInput({1, 0});
  GameObject& a = ui.Element("A", {100, 100}, {50, 50});
  a.AddComponent<UiImage>();
  GameObject& b = ui.Element("B", {200, 100}, {50, 50});
  b.AddComponent<Text>().text = "hi";
  GameObject& hidden = ui.Element("Hidden", {300, 100}, {50, 50});
  hidden.AddComponent<UiImage>();
  hidden.SetActive(false);

  uitest::RecordingPainter painter;
  ui.ui().Paint(painter);
  std::vector<std::string> kinds;
  for (const auto& op : painter.ops) kinds.push_back(op.kind);
  // Three circles for the joystick, then A's rectangle and B's text in the order they were
  // created. The inactive element leaves no entry.
  EXPECT_EQ(kinds, (std::vector<std::string>{"circle", "circle", "circle", "rect", "text"}));
  EXPECT_EQ(painter.ops[0].center, glm::vec2(0.25f * 1080, 0.75f * 1920));
  EXPECT_FLOAT_EQ(painter.ops[0].radius, stick.RadiusPixels());
  // The knob sits pushed to the right by the stick's deflection.
  EXPECT_NEAR(painter.ops[2].center.x, 0.25f * 1080 + stick.RadiusPixels(), 1e-3);
  EXPECT_NEAR(painter.ops[2].center.y, 0.75f * 1920, 1e-3);
  EXPECT_EQ(painter.ops[4].text, "hi");
}

}  // namespace
}  // namespace velmora::engine
