#pragma once
// A test world on the shipped content, at one of its levels, with the touch input hooked up; and
// the level's one player and one blade.

#include <filesystem>

#include <gtest/gtest.h>

#include "app/types/register_all_types.h"
#include "engine/engine.h"
#include "engine/packages/touch/touch.h"
#include "engine/testing/test_world.h"
#include "game/gameloop.h"
#include "game/non_physics_character.h"
#include "game/slicer.h"
#include "game_test_support.h"

namespace velmora::game::test {

class ShippedLevel : public ::testing::Test {
 protected:
  explicit ShippedLevel(int scene) : world(Options()) {
    engine::TouchSystem::Of(world.runtime());
    engine::Touch::ReleaseAll();
    Gameloop::GameEnded = false;
    EXPECT_TRUE(world.LoadScene(scene));
    world.Step();
  }
  ~ShippedLevel() override {
    engine::Touch::ReleaseAll();
    Gameloop::GameEnded = false;
  }

  static engine::testing::TestWorldOptions Options() {
    engine::testing::TestWorldOptions options;
    options.contentRoot = std::filesystem::path(VELMORA_SOURCE_DIR) / "content";
    options.registerTypes = {&app::RegisterAllTypes};
    return options;
  }

  static NonPhysicsCharacter& player() { return *engine::FindObjectOfType<NonPhysicsCharacter>(); }
  static Slicer& blade() { return *engine::FindObjectOfType<Slicer>(); }

  // Puts the blade in the player's hand.
  void Hand() {
    SlicerTestAccess::Touch(blade(), player().gameObject());
    ASSERT_TRUE(player().IsHoldingSlicer());
  }

  engine::testing::TestWorld world;
};

}  // namespace velmora::game::test
