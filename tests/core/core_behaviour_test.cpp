/*
 * Drives a Core through the engine component that hosts it, using a simulated world instead of
 * calling the Core's frame, pause and quit methods directly. Boot creates an object whose
 * component points at a Core, and activating that object runs the start; the tests then step,
 * pause or shut down the runtime. Results are read from the journal that the services write to,
 * the store's write counter and the runtime's fatal error. Journal and counter keep growing, so a
 * test clears or samples them just before the action it measures.
 */
#include "core/core_behaviour.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/core.h"
#include "engine/game_object.h"
#include "engine/runtime.h"
#include "engine/transform.h"
#include "tests/core/core_test_support.h"
#include "tests/core/dev_log_capture.h"

namespace velmora {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::UpdatableRestartableService;

class CoreBehaviourTest : public testing::CoreWorld {
 protected:
  // A boot object, optionally under a parent, whose component points at `target` (set before the
  // component is created, as content would).
  // Empty once the boot has destroyed its own object.
  engine::Handle<CoreBehaviour> Boot(Core* target, engine::GameObject* parent = nullptr) {
    engine::GameObject& object = world.Create("Boot");
    if (parent) object.transform().SetParent(&parent->transform());
    // Kept inactive while the component is added, so that `core` can still be assigned before the
    // boot reads it.
    object.SetActive(false);
    CoreBehaviour& boot = object.AddComponent<CoreBehaviour>();
    boot.core = target;
    // Taken before activation because the boot may destroy the object. The reference `boot` would
    // then dangle, while the handle simply tests false.
    engine::Handle<CoreBehaviour> handle(boot);
    object.SetActive(true);  // created now: the boot runs
    return handle;
  }
};

TEST_F(CoreBehaviourTest, StartsTheCoreAsASurvivingRootAndForwardsFrames) {
  UpdatableRestartableService service(journal, "s");
  core->serviceCreators = {&service};
  engine::GameObject& parent = world.Create("Parent");

  engine::Handle<CoreBehaviour> handle = Boot(core.get(), &parent);
  ASSERT_TRUE(handle);
  CoreBehaviour& boot = *handle;
  EXPECT_TRUE(core->IsInitialized());
  EXPECT_TRUE(boot.forwarding());
  // The object began under Parent, so a null parent shows that the boot detached it before moving
  // it among the survivors.
  EXPECT_EQ(boot.transform().parent(), nullptr);
  EXPECT_EQ(boot.gameObject().scene(), &world.runtime().survivorsScene());

  journal.clear();
  world.Step(3);
  EXPECT_THAT(journal, ElementsAre("s.Update", "s.Update", "s.Update"));

  const int beforePause = store.stringWrites;
  // False means resuming, which must not write; true means pausing, which must save.
  world.runtime().SendPause(false);
  EXPECT_EQ(store.stringWrites, beforePause);
  world.runtime().SendPause(true);
  EXPECT_GT(store.stringWrites, beforePause);

  journal.clear();
  world.runtime().Shutdown();  // the window-close path: pause, then quit
  EXPECT_THAT(journal, ElementsAre("s.Disable"));
  EXPECT_EQ(core->State(), InitializationState::ShutDown);
  EXPECT_EQ(world.runtime().fatalError(), "");
}

TEST_F(CoreBehaviourTest, AFailedFinalSaveEndsTheRunAsFailed) {
  ASSERT_TRUE(Boot(core.get()));
  ASSERT_TRUE(core->IsInitialized());
  core->save().Secure().SetInt("progress", 1);
  // Switched on only after the start, so that the start's own writes go through and the refusal
  // meets the final save with a changed value pending.
  store.failSetString = true;
  world.runtime().Shutdown();
  EXPECT_THAT(world.runtime().fatalError(), ::testing::HasSubstr("the final save failed"));
}

TEST_F(CoreBehaviourTest, FramesDriveTheAutoSaveOnRealTime) {
  Boot(core.get());
  const int afterStart = store.stringWrites;
  world.runtime().time().timeScale = 0;  // game time stands still; the auto-save runs on real time
  // No write may happen by 119 seconds and at least one must by 119 + 2 = 121, which places the
  // first auto-save between the two.
  world.StepSeconds(119);
  EXPECT_EQ(store.stringWrites, afterStart);
  world.StepSeconds(2);
  EXPECT_GT(store.stringWrites, afterStart);
}

TEST_F(CoreBehaviourTest, WithoutACoreNothingStarts) {
  testing::DevLogCapture log;
  engine::Handle<CoreBehaviour> boot = Boot(nullptr);
  EXPECT_THAT(log.Messages(), ElementsAre("No Core scriptable object has been set!"));
  // Unlike a second boot on an initialized Core, a boot without a Core leaves its object in place.
  ASSERT_TRUE(boot);
  EXPECT_FALSE(boot->forwarding());
  world.Step(2);
  world.runtime().Shutdown();
  EXPECT_EQ(Core::Instance(), nullptr);
}

TEST_F(CoreBehaviourTest, ASecondBootWhileInitializedRemovesItsObject) {
  UpdatableRestartableService service(journal, "s");
  core->serviceCreators = {&service};
  Boot(core.get());
  journal.clear();

  testing::DevLogCapture log;
  engine::Handle<CoreBehaviour> second = Boot(core.get());
  EXPECT_FALSE(second) << "destroyed at once";
  EXPECT_THAT(log.lines, IsEmpty());
  world.Step();
  // One step gives one entry; a second forwarder would have added another "s.Update".
  EXPECT_THAT(journal, ElementsAre("s.Update")) << "only the first boot forwards";
}

class FailingService : public testing::JournalService {
 public:
  using JournalService::JournalService;
  void Initialize() override { throw std::runtime_error("no disk"); }
};

TEST_F(CoreBehaviourTest, AFailedStartIsLoggedWithItsCauseAndABootLaterAddsNoForwarder) {
  FailingService failing(journal, "failing");
  core->serviceCreators = {&failing};
  engine::LogCapture platformLog;

  engine::Handle<CoreBehaviour> first = Boot(core.get());
  EXPECT_TRUE(platformLog.Contains(engine::LogType::Exception,
                                   "Core Service failed to initialize: FailingService"));
  EXPECT_TRUE(platformLog.Contains(engine::LogType::Exception, "no disk"));
  // The run ends, and fails, with the one line of the failed start.
  EXPECT_TRUE(world.runtime().quitRequested());
  EXPECT_THAT(world.runtime().fatalError(),
              ::testing::HasSubstr("Core Service failed to initialize: FailingService"));
  EXPECT_EQ(core->State(), InitializationState::Initializing);
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->forwarding()) << "so that quitting still shuts the Core down";

  // The Core is not Initialized, so a second boot stays, but it must not forward a second time.
  engine::Handle<CoreBehaviour> second = Boot(core.get());
  ASSERT_TRUE(second);
  EXPECT_FALSE(second->forwarding());

  // Only the first component forwards, so the quit reaches the half-started Core through it.
  world.runtime().Shutdown();
  EXPECT_EQ(core->State(), InitializationState::ShutDown);
}

}  // namespace
}  // namespace velmora
