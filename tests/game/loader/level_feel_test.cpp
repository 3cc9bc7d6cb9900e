// The shipped levels as a player sees and hears them: a HUD that keeps to its bands and reads on
// the arena, a far row not hidden under it, a victory that clears the controls away, a sound for
// every effect, cuts that part, actors that look their own, a throw that leans instead of
// toppling, and a level 5 whose spin throws can be aimed by a person.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/packages/animator/animator.h"
#include "engine/packages/feedback/feedback_player.h"
#include "engine/packages/joystick/fixed_joystick.h"
#include "engine/packages/squash_stretch/squash_and_stretch.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/screen.h"
#include "engine/testing/test_world.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_system.h"
#include "game/combo_popup.h"
#include "game/gameloop.h"
#include "app/types/register_all_types.h"
#include "game/non_physics_character.h"
#include "game/slice_thrower.h"
#include "game/sliceable.h"
#include "game/slicer.h"

namespace velmora::game {
namespace {

engine::testing::TestWorldOptions ContentOptions() {
  engine::testing::TestWorldOptions options;
  options.contentRoot = std::filesystem::path(VELMORA_SOURCE_DIR) / "content";
  options.registerTypes = {&app::RegisterAllTypes};
  return options;
}

// The portrait screen the content is laid out for, and its two HUD bands (pixels from the top).
constexpr int kWidth = 540, kHeight = 960;
constexpr float kTopBandEnd = 132, kBottomBandStart = 620;

class LevelFeelTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    engine::Screen::SetSize(kWidth, kHeight);
    if (GetParam() >= world.runtime().content().sceneCount()) GTEST_SKIP();
    ASSERT_TRUE(world.LoadScene(GetParam()));
    world.Step(3);
  }
  engine::testing::TestWorld world{ContentOptions()};
};

std::string Where(const engine::UiSystem::Element& e) {
  return e.graphic->gameObject().name() + " at y " + std::to_string(e.rect.y) + ".." +
         std::to_string(e.rect.y + e.rect.height);
}

// Every visible element of the HUD lies in a band, and every text stands on a backing drawn before
// it. The combo pop-ups are not HUD: they stand over the cut they count, for a moment.
void ExpectHudInBandsWithBackings(const char* moment) {
  std::vector<engine::UiSystem::Element> elements;
  engine::UiSystem::CollectElements(elements);
  ASSERT_FALSE(elements.empty());
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const auto& e = elements[i];
    if (e.graphic->GetComponentInParent<ComboPopup>()) continue;
    const float top = e.rect.y, bottom = e.rect.y + e.rect.height;
    EXPECT_TRUE(bottom <= kTopBandEnd + 0.5f || top >= kBottomBandStart - 0.5f)
        << moment << ": " << Where(e) << " covers the arena";
    if (!dynamic_cast<const engine::Text*>(e.graphic)) continue;
    const glm::vec2 centre{e.rect.x + e.rect.width / 2, e.rect.y + e.rect.height / 2};
    bool backed = false;
    for (std::size_t j = 0; j < i && !backed; ++j) {
      const auto* image = dynamic_cast<const engine::UiImage*>(elements[j].graphic);
      backed = image && image->color.a >= 0.6f && elements[j].rect.Contains(centre);
    }
    EXPECT_TRUE(backed) << moment << ": text " << Where(e) << " has no backing";
  }
}

TEST_P(LevelFeelTest, TheHudKeepsToItsBandsWithBackedTextAtStartAndVictory) {
  ExpectHudInBandsWithBackings("start");
  auto* loop = engine::FindObjectOfType<Gameloop>();
  ASSERT_NE(loop, nullptr);
  loop->UpdateCombo(4);  // a combo running when the level is won
  loop->TriggerVictory();
  world.StepSeconds(1.0);
  ExpectHudInBandsWithBackings("victory");
}

TEST_P(LevelFeelTest, TheFarRowStandsBelowTheTopBand) {
  world.StepSeconds(1.5);  // the camera settles on the player
  const engine::Camera* camera = engine::Camera::main();
  ASSERT_NE(camera, nullptr);
  for (const Sliceable* s : engine::FindObjectsOfType<Sliceable>()) {
    // The top of the target, where the eye looks for it.
    const engine::Vector3 top = s->transform().position() + engine::Vector3(0, 0.5f, 0);
    const engine::Vector3 screen = camera->WorldToScreenPoint(top);
    EXPECT_GT(screen.y, kTopBandEnd) << s->gameObject().name() << " stands under the top band";
  }
}

TEST_P(LevelFeelTest, AtVictoryTheStickAndTheHintGoAway) {
  auto* stick = engine::FindObjectOfType<engine::FixedJoystick>();
  ASSERT_NE(stick, nullptr);
  engine::GameObject* hint = nullptr;
  for (engine::GameObject* go : engine::FindObjectsOfType<engine::GameObject>())
    if (go->name() == "Hint") hint = go;
  ASSERT_NE(hint, nullptr);
  EXPECT_TRUE(stick->isActiveAndEnabled());
  engine::FindObjectOfType<Gameloop>()->TriggerVictory();
  world.Step(2);
  EXPECT_FALSE(stick->isActiveAndEnabled());
  EXPECT_FALSE(hint->activeInHierarchy());
}

TEST_P(LevelFeelTest, EveryEffectBundleMakesASound) {
  for (const auto* f : engine::FindObjectsOfType<engine::FeedbackPlayer>(true))
    EXPECT_FALSE(f->sounds.empty()) << f->gameObject().name() << " plays silently";
}

// The runtime cut of a whole target by the level's own blade: 0.3 s later the pieces lie apart,
// and none of them wears the mark that whole targets wear on top.
TEST_P(LevelFeelTest, ACutTargetFallsApartAndNoPieceLooksWhole) {
  auto* blade = engine::FindObjectOfType<Slicer>();
  ASSERT_NE(blade, nullptr);
  Sliceable* target = nullptr;
  for (Sliceable* s : engine::FindObjectsOfType<Sliceable>())
    if (s->useRuntimeSlicing && s->hits <= 1 && s->gameObject().name().find("Target") == 0)
      target = s;
  if (!target) GTEST_SKIP() << "no plain runtime-cut target here";
  auto marked = [](const engine::GameObject& go) {
    for (const engine::Transform* c : go.transform().children())
      if (c->gameObject().name() == "Bullseye") return true;
    return false;
  };
  EXPECT_TRUE(marked(target->gameObject())) << "whole targets wear the mark";
  const engine::Vector3 at = target->transform().position();
  target->Slice(at + engine::Vector3(0, 0.1f, 0), {1, 0, 0}, blade->impactData);
  world.StepSeconds(0.3);
  std::vector<engine::Vector3> pieces;
  for (const auto* squash : engine::FindObjectsOfType<engine::SquashAndStretch>()) {
    pieces.push_back(squash->transform().position());
    EXPECT_FALSE(marked(squash->gameObject()));
  }
  ASSERT_EQ(pieces.size(), 2u);
  // Halves of a 1 m target start 0.5 m apart (centre to centre): a metre means a gap of about
  // half a metre between the cut faces, which reads as two pieces from the camera's height.
  EXPECT_GT(glm::length(pieces[0] - pieces[1]), 1.0f) << "the halves must part visibly";
}

TEST_P(LevelFeelTest, TheThrowLeansInsteadOfToppling) {
  auto* character = engine::FindObjectOfType<NonPhysicsCharacter>();
  ASSERT_NE(character, nullptr);
  auto* animator = character->GetComponentInChildren<engine::Animator>();
  ASSERT_NE(animator, nullptr);
  const engine::Transform* body = nullptr;
  for (const auto& a : animator->animations)
    if (a.motion == engine::ProceduralMotion::Throw) body = a.target.Get();
  ASSERT_NE(body, nullptr);
  animator->SetTrigger(character->throwAnimKey);
  float most = 0;
  for (int i = 0; i < 30; ++i) {
    world.Step();
    const engine::Vector3 e = body->localEulerAngles();
    auto lean = [](float a) { return std::abs(std::remainder(a, 360.0f)); };
    most = std::max({most, lean(e.x), lean(e.z)});
  }
  EXPECT_GT(most, 3.0f) << "the throw still shows";
  EXPECT_LE(most, 25.0f);
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelFeelTest, ::testing::Range(1, 9));

// Level 5 throws leave along the spinning hand. With aim assist ticked, a release at full spin
// (360 degrees a second) finds a target for a fair share of each turn: at least 300 ms of each
// second-long turn, a window a person releasing to the rhythm of the spin can hit (unassisted it
// is about 50 ms; the 45 degree cone gave about 240).
TEST(LevelFiveFeel, WithAimAssistAFullSpinThrowFindsATargetOverAFairWindow) {
  engine::Screen::SetSize(kWidth, kHeight);
  engine::testing::TestWorld world(ContentOptions());
  if (world.runtime().content().sceneCount() <= 5) GTEST_SKIP();
  ASSERT_TRUE(world.LoadScene(5));
  world.Step(3);
  auto* character = engine::FindObjectOfType<NonPhysicsCharacter>();
  ASSERT_NE(character, nullptr);
  SliceThrower& thrower = *character->thrower;
  ASSERT_EQ(thrower.throwMode, ThrowMode::RotationForward);
  int hitting = 0;
  for (int degree = 0; degree < 360; ++degree) {
    const float a = glm::radians(static_cast<float>(degree));
    const engine::Vector3 heading(std::sin(a), 0, std::cos(a));
    hitting += SliceThrower::AimAssist(heading, thrower.maxAimAssistAngleRotMode,
                                       thrower.AimCenter()) != nullptr;
  }
  const float windowMs = hitting / 360.0f * 1000.0f * 360.0f / character->maxRotationSpeed;
  EXPECT_GE(windowMs, 300.0f);
}

// Each kind of actor has its own colour and its own shape (the set of primitives it is built of).
TEST(ActorLooks, EachKindHasItsOwnColourAndSilhouette) {
  engine::testing::TestWorld world(ContentOptions());
  const char* kinds[] = {"templates/player.json",
                         "templates/blade.json",
                         "templates/target.json",
                         "templates/target_tough.json",
                         "templates/bumper.json",
                         "templates/enemy.json",
                         "templates/combat/turret.json",
                         "templates/combat/shooter.json",
                         "templates/combat/follower.json",
                         "templates/combat/barrel.json",
                         "templates/combat/projectile_homing.json",
                         "templates/combat/projectile_straight.json"};
  struct Look {
    std::string kind;
    engine::Color color;
    std::multiset<int> shape;
  };
  std::vector<Look> looks;
  for (const char* kind : kinds) {
    const auto loaded = world.runtime().content().LoadTemplate(kind);
    ASSERT_TRUE(loaded) << loaded.error;
    engine::GameObject* go = &engine::Instantiate(*loaded.value);
    Look look{kind, {}, {}};
    float biggest = -1;
    for (const auto* r : go->GetComponentsInChildren<engine::MeshRenderer>(true)) {
      const auto* filter = r->GetComponent<engine::MeshFilter>();
      if (!filter || !r->material()) continue;
      look.shape.insert(static_cast<int>(filter->primitive));
      const engine::Vector3 s = r->transform().lossyScale();
      const float size = std::abs(s.x * s.y * s.z);
      if (size > biggest) biggest = size, look.color = r->material()->color;
    }
    looks.push_back(look);
  }
  for (std::size_t i = 0; i < looks.size(); ++i) {
    for (std::size_t j = i + 1; j < looks.size(); ++j) {
      const auto& a = looks[i].color;
      const auto& b = looks[j].color;
      const float distance = std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) +
                                       (a.b - b.b) * (a.b - b.b));
      EXPECT_GT(distance, 0.2f) << looks[i].kind << " and " << looks[j].kind << " share a colour";
      EXPECT_NE(looks[i].shape, looks[j].shape)
          << looks[i].kind << " and " << looks[j].kind << " share a silhouette";
    }
  }
}

}  // namespace
}  // namespace velmora::game
