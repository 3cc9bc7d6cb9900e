// Every screen of every shipped level as it is drawn on the phone sizes the game meets: the level
// itself, pause, the menu with its level list, settings and the reset question, the lost screen,
// the victory with its coins, the shop and the daily challenge. What is painted is recorded (the
// painter the UI system paints with) and held to three rules: nothing is drawn outside the screen,
// no text spills out of its own box, and nothing overlaps anything else unless it sits on it as on
// a panel or an opaque panel drawn between the two hides the one below. The texts of an overlay stand on an opaque backing, so neither the
// level's texts nor the arena read through.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/game_object.h"
#include "engine/instantiate.h"
#include "engine/screen.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/screen_element.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_font.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_system.h"
#include "game/combo_popup.h"
#include "game/gameloop.h"
#include "game/loader/game_loader.h"
#include "game/loader/text_link_opener.h"
#include "game/progress/game_progress.h"
#include "game/economy/game_economy.h"
#include "game/progress/game_settings.h"
#include "game/screens/game_menu.h"
#include "game/screens/pause_controller.h"
#include "game/screens/register_screen_types.h"
#include "game/screens/daily_screen.h"
#include "game/screens/settings_panel.h"
#include "game/screens/shop_screen.h"
#include "game/screens/victory_coins.h"
#include "tests/core/core_test_support.h"
#include "tests/game/progress/game_core.h"

namespace velmora::game {
namespace {

struct Size {
  int width, height;
};
constexpr Size kSizes[] = {{360, 640}, {390, 844}, {412, 915}, {540, 960}, {768, 1024}};

// A panel hides what lies under it only when fully opaque: on a dark panel even 3% of a white text
// beneath (8 levels of 255 over a background of about 20) still reads.
constexpr float kOpaque = 0.999f;

// One thing painted: its box on screen in drawing order, and what painted it.
struct Drawn {
  std::string name;
  const engine::GameObject* object = nullptr;
  engine::UiRect box;
  engine::UiRect own;  // the element's rectangle (a text's glyphs keep inside it)
  bool text = false;
  bool opaque = false;   // an image that hides what it covers
  float cornerRadius = 0;  // pixels; its rounded corners do not hide
};

class BoundsPainter final : public engine::UiPainter {
 public:
  void FillRect(const engine::UiRect& r, engine::Color c, float) override { Add(r, c); }
  void Texture(const engine::UiRect& r, const engine::Image&, glm::vec2, glm::vec2,
               engine::Color c) override {
    Add(r, c);
  }
  void FillPie(glm::vec2 centre, float radius, float, float, engine::Color c) override {
    Add({centre.x - radius, centre.y - radius, radius * 2, radius * 2}, c);
  }
  void Circle(glm::vec2 centre, float radius, engine::Color c, bool, float) override {
    Add({centre.x - radius, centre.y - radius, radius * 2, radius * 2}, c);
  }
  void Text(glm::vec2 p, float size, engine::Color c, const char* begin,
            const char* end) override {
    Add({p.x, p.y, engine::UiTextWidth(begin, end, size), size}, c);
  }
  bool painted = false;
  engine::UiRect bounds;

 private:
  void Add(const engine::UiRect& r, engine::Color c) {
    if (c.a <= 0.01f || r.width <= 0 || r.height <= 0) return;
    if (!painted) {
      bounds = r;
    } else {
      const float x0 = std::min(bounds.x, r.x), y0 = std::min(bounds.y, r.y);
      const float x1 = std::max(bounds.x + bounds.width, r.x + r.width);
      const float y1 = std::max(bounds.y + bounds.height, r.y + r.height);
      bounds = {x0, y0, x1 - x0, y1 - y0};
    }
    painted = true;
  }
};

std::vector<Drawn> WhatIsDrawn() {
  std::vector<Drawn> out;
  for (const engine::ScreenElement* element : engine::ScreenElement::Enabled()) {
    BoundsPainter p;
    element->PaintScreen(p);
    if (p.painted)
      out.push_back({.name = element->gameObject().name(),
                     .object = &element->gameObject(),
                     .box = p.bounds,
                     .own = p.bounds});
  }
  std::vector<engine::UiSystem::Element> elements;
  engine::UiSystem::CollectElements(elements);
  for (const auto& e : elements) {
    // The combo pop-ups stand over the cut they count for a moment: they belong to the arena.
    if (e.graphic->GetComponentInParent<ComboPopup>()) continue;
    BoundsPainter p;
    e.graphic->Paint(p, e.rect, e.scale);
    if (!p.painted) continue;
    Drawn d{.name = e.graphic->gameObject().name(),
            .object = &e.graphic->gameObject(),
            .box = p.bounds,
            .own = e.rect};
    d.text = dynamic_cast<const engine::Text*>(e.graphic) != nullptr;
    if (const auto* image = dynamic_cast<const engine::UiImage*>(e.graphic)) {
      d.opaque = !image->sprite && image->DrawColor().a >= kOpaque &&
                 image->ClampedFill() >= 1.0f;
      d.cornerRadius = image->cornerRadius * e.scale;
    }
    out.push_back(d);
  }
  return out;
}

std::string Path(const engine::GameObject* go) {
  std::string path = go->name();
  for (const engine::Transform* t = go->transform().parent(); t; t = t->parent())
    path = t->gameObject().name() + "/" + path;
  return path;
}

std::string Box(const engine::UiRect& r) {
  std::ostringstream s;
  s << "[" << r.x << ".." << r.x + r.width << " x " << r.y << ".." << r.y + r.height << "]";
  return s.str();
}

bool Inside(const engine::UiRect& inner, const engine::UiRect& outer, float slack) {
  return inner.x >= outer.x - slack && inner.y >= outer.y - slack &&
         inner.x + inner.width <= outer.x + outer.width + slack &&
         inner.y + inner.height <= outer.y + outer.height + slack;
}

// The overlap of two boxes, or an empty box.
engine::UiRect Overlap(const engine::UiRect& a, const engine::UiRect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.width, b.x + b.width);
  const float y1 = std::min(a.y + a.height, b.y + b.height);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Whether opaque `panel` hides all of `area`: inside it, and clear of its rounded corners.
bool Hides(const Drawn& panel, const engine::UiRect& area) {
  if (!panel.opaque || !Inside(area, panel.box, 0.5f)) return false;
  const float r = panel.cornerRadius;
  const engine::UiRect& b = panel.box;
  const engine::UiRect corners[] = {{b.x, b.y, r, r},
                                    {b.x + b.width - r, b.y, r, r},
                                    {b.x, b.y + b.height - r, r, r},
                                    {b.x + b.width - r, b.y + b.height - r, r, r}};
  for (const engine::UiRect& c : corners) {
    const engine::UiRect o = Overlap(c, area);
    if (o.width > 1.0f && o.height > 1.0f) return false;
  }
  return true;
}

bool IsUnder(const engine::GameObject* go, const engine::GameObject* root) {
  for (const engine::Transform* t = &go->transform(); t; t = t->parent())
    if (&t->gameObject() == root) return true;
  return false;
}

// The rules of the top of this file, for what is on screen now. `overlay` (may be null): the
// screen whose texts must stand on an opaque backing.
void ExpectNothingCoversOrClips(const std::string& where, const engine::GameObject* overlay) {
  const std::vector<Drawn> drawn = WhatIsDrawn();
  ASSERT_FALSE(drawn.empty()) << where;
  const engine::UiRect screen{0, 0, static_cast<float>(engine::Screen::width()),
                              static_cast<float>(engine::Screen::height())};
  for (std::size_t j = 0; j < drawn.size(); ++j) {
    const Drawn& b = drawn[j];
    EXPECT_TRUE(Inside(b.box, screen, 0.5f))
        << where << ": " << Path(b.object) << " " << Box(b.box) << " leaves the screen";
    if (b.text) {
      EXPECT_TRUE(Inside(b.box, b.own, 1.0f)) << where << ": the text of " << Path(b.object) << " "
                                              << Box(b.box) << " spills out of its box "
                                              << Box(b.own);
    }
    bool backed = !b.text || !overlay || !IsUnder(b.object, overlay);
    for (std::size_t i = 0; i < j; ++i) {
      const Drawn& a = drawn[i];
      const engine::UiRect o = Overlap(a.box, b.box);
      if (Hides(a, b.box)) backed = true;
      if (o.width <= 1.0f || o.height <= 1.0f) continue;
      // Sitting on a panel or a button (a label, a check mark, a row on its screen).
      if (!a.text && Inside(b.box, a.box, 0.5f)) continue;
      // Hidden: an opaque panel drawn over the lower one covers the overlap.
      bool hidden = Hides(b, o);
      for (std::size_t k = i + 1; k < j && !hidden; ++k)
        hidden = Hides(drawn[k], o);
      EXPECT_TRUE(hidden) << where << ": " << Path(b.object) << " " << Box(b.box) << " overlaps "
                          << Path(a.object) << " " << Box(a.box);
    }
    EXPECT_TRUE(backed) << where << ": the text of " << Path(b.object)
                        << " has no opaque backing: what is under it reads through";
  }
}

class HudLayoutTest : public ::testing::TestWithParam<int> {
 protected:
  HudLayoutTest() {
    GameLoader::menuDue = false;
    // The shipped economy, so that the shop shows its real rows and prices.
    GameEconomy* economy =
        world.runtime().content().Asset<GameEconomy>("assets/game/economy/game_economy.json");
    core = std::make_unique<Core>();
    core->saveSettings.secure.encrypted = false;
    core->SetPreferenceStore(&store);
    core->serviceCreators = {&settingsAsset, &progressAsset, economy};
    core->Initialize();
    // Won levels show their bests in the list, the others what is still to do.
    GameProgress& progress = *GameProgress::Running();
    progress.RecordWin({.level = "level_1", .time = 128.25f, .throws = 14, .bestCombo = 12, .stars = 1});
    progress.RecordWin({.level = "level_3", .time = 9.5f, .throws = 1, .bestCombo = 3, .stars = 3});
    progress.RecordWin({.level = "level_4", .time = 19, .throws = 6, .bestCombo = 2, .stars = 2});
  }
  ~HudLayoutTest() override {
    core->Shutdown();
    GameLoader::menuDue = false;
    engine::Time::SetTimeScale(1);
    engine::Screen::SetSize(540, 960);
  }

  void SetUp() override {
    engine::Screen::SetSize(540, 960);
    if (GetParam() >= world.runtime().content().sceneCount()) GTEST_SKIP();
  }

  static engine::testing::TestWorldOptions Options() {
    engine::testing::TestWorldOptions o = testing::CoreWorldOptions(VELMORA_SOURCE_DIR "/content");
    o.registerTypes = {&RegisterScreenTypes};
    return o;
  }

  void Open() {
    ASSERT_TRUE(world.LoadScene(GetParam()));
    world.Step(3);
  }

  // The rules at every size, for the screen shown now.
  void ExpectAtEverySize(const std::string& screen, const char* overlayName) {
    const engine::GameObject* overlay =
        overlayName ? engine::GameObject::Find(overlayName) : nullptr;
    if (overlayName) {
      ASSERT_TRUE(overlay && overlay->activeInHierarchy()) << overlayName;
    }
    for (const Size& s : kSizes) {
      engine::Screen::SetSize(s.width, s.height);
      ExpectNothingCoversOrClips("level " + std::to_string(GetParam()) + ", " + screen + " at " +
                                     std::to_string(s.width) + "x" + std::to_string(s.height),
                                 overlay);
    }
    engine::Screen::SetSize(540, 960);
  }

  Gameloop& loop() { return *engine::FindObjectOfType<Gameloop>(); }

  testing::OfflineClock clock;
  engine::testing::TestWorld world{Options()};
  testing::MemoryPreferenceStore store;
  GameSettings settingsAsset;
  GameProgress progressAsset;
  std::unique_ptr<Core> core;
};

TEST_P(HudLayoutTest, TheLevelPauseMenuListAndSettingsNeitherCoverNorClip) {
  Open();
  ExpectAtEverySize("the level", nullptr);

  PauseController& pause = *engine::FindObjectOfType<PauseController>();
  pause.Pause();
  ExpectAtEverySize("pause", "Pause Overlay");
  pause.Resume();

  GameMenu& menu = *engine::FindObjectOfType<GameMenu>();
  menu.Open();
  ExpectAtEverySize("the menu and its level list", "Menu");
  menu.OpenSettings();
  ExpectAtEverySize("settings", "Settings");
  SettingsPanel& settings = *engine::FindObjectOfType<SettingsPanel>();
  settings.AskReset();
  ExpectAtEverySize("the reset question", "Confirm");
  settings.CancelReset();
  GameSettings::Running()->SetSoundOn(false);
  ExpectAtEverySize("settings with the sound off", "Settings");
  menu.Back();
  menu.Play();
}

// The shop with its longest texts: a workshop payout, prices in big numbers, a failed purchase;
// the daily challenge with its note.
TEST_P(HudLayoutTest, TheShopAndTheDailyChallengeNeitherCoverNorClip) {
  Open();
  GameMenu& menu = *engine::FindObjectOfType<GameMenu>();
  menu.Open();
  GameEconomy& economy = *GameEconomy::Running();
  ShopScreen& shop = *engine::FindObjectOfType<ShopScreen>();
  shop.Open();
  ExpectAtEverySize("the shop", "Shop");
  shop.BuyRefused();
  EXPECT_NE(shop.status().find("PURCHASE FAILED"), std::string::npos) << shop.status();
  ExpectAtEverySize("the shop after a refused receipt", "Shop");
  economy.Earn(BigValue::FromCore(8.88, 93), "test");
  for (const char* id : {"bladeSize", "throwStrength", "extraHeart", "coinMultiplier"})
    while (economy.BuyUpgrade(id) && economy.Level(id) < 400) {
    }
  shop.Buy("coinMultiplier");
  ExpectAtEverySize("the shop with big numbers", "Shop");
  shop.Close();
  DailyScreen& daily = *engine::FindObjectOfType<DailyScreen>();
  daily.Open();
  ASSERT_TRUE(daily.challenge());
  ExpectAtEverySize("the daily challenge", "Daily");
  daily.Close();
  menu.Play();
}

TEST_P(HudLayoutTest, TheLostScreenNeitherCoversNorClips) {
  Open();
  loop().TriggerDefeat();
  world.StepSeconds(1.5);
  ExpectAtEverySize("the lost screen", "Lost Screen");
}

TEST_P(HudLayoutTest, TheVictoryNeitherCoversNorClips) {
  Open();
  loop().UpdateCombo(11);  // a long combo running when the level is won
  loop().TriggerVictory();
  world.StepSeconds(1.5);
  ExpectAtEverySize("the victory", "Result Panel");
  const VictoryCoins& coins = *engine::FindObjectOfType<VictoryCoins>();
  EXPECT_GT(coins.paid(), BigValue(0.0)) << "a win pays at least its bonus";
  EXPECT_EQ(coins.shown(), coins.paid()) << "counted up to the end";
}

INSTANTIATE_TEST_SUITE_P(Levels, HudLayoutTest, ::testing::Range(1, 9));

TEST(ConsentLayout, ThePopUpWithItsLinkNoteNeitherCoversNorClips) {
  engine::testing::TestWorld world{testing::CoreWorldOptions(VELMORA_SOURCE_DIR "/content")};
  RegisterScreenTypes(world.registry());
  const auto popup = world.runtime().content().LoadTemplate("templates/consent_popup.json");
  ASSERT_TRUE(popup) << popup.error;
  engine::Instantiate(*popup.value);
  world.Step();
  // The longer of the two notes a tapped link leaves.
  engine::GameObject::Find("Link Note")
      ->GetComponent<engine::Text>()
      ->SetText(TextLinkOpener::NoteText("https://velmora.example/spinslice/privacy", false));
  for (const Size& s : kSizes) {
    engine::Screen::SetSize(s.width, s.height);
    ExpectNothingCoversOrClips("the consent pop-up at " + std::to_string(s.width) + "x" +
                                   std::to_string(s.height),
                               engine::GameObject::Find("Panel"));
  }
  engine::Screen::SetSize(540, 960);
}

}  // namespace
}  // namespace velmora::game
