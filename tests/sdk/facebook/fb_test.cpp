// The SDK stand-in: asynchronous initialisation on a later frame, and the JSON-lines record of
// app events and auto-logging switches.

#include "sdk/facebook/fb.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/application.h"
#include "engine/behaviour.h"
#include "engine/game_object.h"
#include "engine/testing/test_world.h"
#include "platform/registry/type_registry.h"
#include "sdk/facebook/json_value.h"

namespace velmora::facebook {
namespace {

using ::testing::ElementsAre;

// Gives each test its own temporary directory as the persistent data path, and clears the static
// `FB` state before and after, so no events or pending initialisation leak between tests.
class FbTest : public ::testing::Test {
 protected:
  FbTest() : previousDataPath_(engine::Application::persistentDataPath()) {
    // `mkdtemp` replaces the six X characters in place, so it needs a writable string, and
    // `pattern` then holds the real path.
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-fb-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    dataPath_ = pattern;
    engine::Application::SetPersistentDataPath(dataPath_);
    FB::ResetForTests();
  }
  ~FbTest() override {
    FB::ResetForTests();
    // The old path is put back before the directory is deleted, so the application is not left
    // pointing at a removed one.
    engine::Application::SetPersistentDataPath(previousDataPath_);
    std::filesystem::remove_all(dataPath_);
  }

  // Parses the event file one line at a time. A file that does not exist gives an empty list,
  // while a malformed line throws and fails the test.
  std::vector<nlohmann::json> Lines() const {
    std::vector<nlohmann::json> lines;
    std::ifstream in(dataPath_ / "fb-events.jsonl");
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
  }

  // Saved in the constructor's initialiser list, before the body replaces the path.
  std::filesystem::path previousDataPath_;
  std::filesystem::path dataPath_;
};

TEST_F(FbTest, InitCompletesOnceOnTheNextFrame) {
  engine::testing::TestWorld world;
  // Runs a frame first, so `Init` is called between frames of a running world and not before its
  // first one.
  world.Step();
  int completions = 0;
  FB::Init([&] {
    ++completions;
    EXPECT_TRUE(FB::IsInitialized()) << "initialised when the callback runs";
  });
  EXPECT_FALSE(FB::IsInitialized());
  EXPECT_TRUE(FB::IsInitPending());
  EXPECT_EQ(completions, 0);
  world.Step();
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(FB::IsInitialized());
  // Further frames must not run the callback again.
  world.Step(3);
  EXPECT_EQ(completions, 1);
}

// Calls Init from its Update, as a service started inside a frame does.
class InitInUpdate : public engine::Behaviour {
 public:
  // Points at the test's counter and must be set before the first step, because the callback
  // dereferences it.
  int* completions = nullptr;
  bool started = false;

 protected:
  void Update() override {
    // `Update` runs every frame; without this guard each one would call `Init` again.
    if (started) return;
    started = true;
    FB::Init([this] { ++*completions; });
  }
};

TEST_F(FbTest, InitInsideAFrameCompletesWithTheFollowingFrame) {
  engine::testing::TestWorld world;
  int completions = 0;
  world.Create("Starter").AddComponent<InitInUpdate>().completions = &completions;
  world.Step();
  // The frame that called `Init` has ended, yet the request is still pending: completion belongs
  // to the next frame.
  EXPECT_TRUE(FB::IsInitPending());
  EXPECT_EQ(completions, 0);
  world.Step();
  EXPECT_EQ(completions, 1);
}

TEST_F(FbTest, InitBeforeTheFirstFrameCompletesInTheFirstFrame) {
  engine::testing::TestWorld world;
  bool done = false;
  FB::Init([&] { done = true; });
  EXPECT_FALSE(done);
  world.Step();
  EXPECT_TRUE(done);
}

TEST_F(FbTest, RecordsAppEventsAndSwitchesAsJsonLines) {
  FB::Mobile::SetAutoLogAppEventsEnabled(true);
  FB::LogAppEvent("minutesPlayed", std::nullopt, {{"minutes", platform::Value(int32_t{3})}});
  FB::LogAppEvent("purchase", 0.99f, {});
  FB::Mobile::SetAutoLogAppEventsEnabled(false);
  EXPECT_EQ(FB::AutoLogAppEventsEnabled(), false);

  const auto lines = Lines();
  // Four calls give four lines in call order, switches and events together.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0],
            nlohmann::json::parse(R"({"op":"setAutoLogAppEventsEnabled","enabled":true})"));
  EXPECT_EQ(
      lines[1],
      nlohmann::json::parse(
          R"({"op":"logAppEvent","logEvent":"minutesPlayed","valueToSum":null,"parameters":{"minutes":3}})"));
  // The float 0.99f widened to double is about 0.9900000095, so equality with 0.99 shows that the
  // short decimal was written, not the widened value.
  EXPECT_EQ(lines[2]["valueToSum"], 0.99);
  EXPECT_EQ(lines[2]["parameters"], nlohmann::json::object());
  EXPECT_EQ(lines[3]["enabled"], false);
}

TEST(ValueToJson, KeepsKindsAndWrittenDecimals) {
  platform::ValueRecord record;
  record.Add("level", platform::Value(int32_t{-4}));
  record.Add("name", platform::Value("arena"));
  const platform::Value list(platform::ValueList{platform::Value(true), platform::Value()});
  EXPECT_EQ(ValueToJson(platform::Value(0.1f)).dump(), "0.1");
  EXPECT_EQ(ValueToJson(platform::Value(uint32_t{4000000000u})).dump(), "4000000000");
  EXPECT_EQ(ValueToJson(platform::Value(record)).dump(), R"({"level":-4,"name":"arena"})");
  // A default-constructed `Value` becomes null and keeps its place in the list.
  EXPECT_EQ(ValueToJson(list).dump(), "[true,null]");
  EXPECT_EQ(ValueToJson(platform::Value(glm::vec3(1, 0.5f, 0))).dump(), "[1.0,0.5,0.0]");
}

}  // namespace
}  // namespace velmora::facebook
