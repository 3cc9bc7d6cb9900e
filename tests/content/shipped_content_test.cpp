// The shipped content: every file loads with every type registered, the Core asset is configured
// as the game needs, and the loader scene boots the Core.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/core.h"
#include "core/core_behaviour.h"
#include "core/core_save_upgrade_listener.h"
#include "app/types/register_all_types.h"
#include "engine/game_object.h"
#include "engine/preferences.h"
#include "engine/runtime.h"
#include "tests/core/core_test_support.h"

namespace velmora {
namespace {

class ShippedContentTest : public ::testing::Test {
 protected:
  // Members are constructed before this body runs, so the shared preferences are reset after the
  // world is built but before the test starts. On teardown the destructor's body resets them while
  // the world still exists.
  ShippedContentTest() { engine::Preferences::ResetShared(); }
  ~ShippedContentTest() override { engine::Preferences::ResetShared(); }

  testing::OfflineClock clock;
  static engine::testing::TestWorldOptions AllTypes() {
    engine::testing::TestWorldOptions options = testing::CoreWorldOptions(VELMORA_SOURCE_DIR "/content");
    // Assignment replaces the registration list from CoreWorldOptions instead of adding to it.
    options.registerTypes = {&app::RegisterAllTypes};
    return options;
  }

  // Declared after clock, so the world is built later and destroyed first.
  engine::testing::TestWorld content{AllTypes()};
};

TEST_F(ShippedContentTest, EveryFileLoadsWithoutAnError) {
  const std::vector<std::string> errors = content.runtime().content().CheckAll();
  EXPECT_THAT(errors, ::testing::IsEmpty());
}

TEST_F(ShippedContentTest, TheCoreAssetLoadsWithTheSaveUpgradeAndEncryptedStorage) {
  Core* shipped = content.runtime().content().Asset<Core>("assets/core/core.json");
  ASSERT_NE(shipped, nullptr);
  EXPECT_EQ(shipped->restartTimeoutMinutes, 120);
  // An ASSERT, because the next line indexes element 0.
  ASSERT_EQ(shipped->onInitialize.size(), 1u);
  EXPECT_NE(dynamic_cast<CoreSaveUpgradeListener*>(shipped->onInitialize[0]), nullptr);
  EXPECT_FLOAT_EQ(shipped->saveSettings.autoSaveInterval, 120.0f);
  EXPECT_TRUE(shipped->saveSettings.secure.encrypted);
  EXPECT_TRUE(shipped->saveSettings.secure.compressed);
  EXPECT_FALSE(shipped->saveSettings.secure.key1.empty());
  EXPECT_FALSE(shipped->saveSettings.secure.key2.empty());
}

TEST_F(ShippedContentTest, TheLoaderSceneBootsTheCoreAndItSavesOnQuit) {
  ASSERT_TRUE(content.LoadScene(0));
  Core* running = Core::Instance();
  ASSERT_NE(running, nullptr);
  EXPECT_TRUE(running->IsInitialized());
  // Holds only with empty preferences, hence the reset in the fixture: a fresh start must write
  // its first save without waiting for the autosave interval.
  EXPECT_EQ(running->save().GetCoreVersion(), 1) << "a fresh install saves at once";
  EXPECT_TRUE(engine::Preferences::Shared().HasKey(running->save().PreferenceKey()));

  content.Step(5);
  content.runtime().Shutdown();
  // The pointer taken before the shutdown is still read here, so the Core object must outlive it,
  // even though Instance() no longer returns it.
  EXPECT_EQ(running->State(), InitializationState::ShutDown);
  EXPECT_EQ(Core::Instance(), nullptr);
  EXPECT_FALSE(content.log().Contains(engine::LogType::Error, ""));
  EXPECT_FALSE(content.log().Contains(engine::LogType::Exception, ""));
}

}  // namespace
}  // namespace velmora
