#pragma once
// TestWorld: a runtime for tests that builds objects and scenes in code and steps frames with
// controlled clocks (every frame advances game, unscaled and real time by exactly `frameSeconds`
// unless a step says otherwise). Log lines are captured (and kept off stderr).
//
//   engine::testing::TestWorld world;                 // or TestWorld world({.contentRoot = dir})
//   auto& go = world.Create("Spinner");
//   auto& spin = go.AddComponent<Spinner>();         // Awake, OnEnable now
//   world.Step();                                    // Start, fixed steps, Update, ...
//   world.StepSeconds(2.0);                          // 120 frames of 1/60 s
//   EXPECT_TRUE(world.log().Contains(engine::LogType::Error, "boom"));

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace velmora::engine::testing {

struct TestWorldOptions {
  /// Content folder; empty: none (content root tests use their own temporary folder).
  std::filesystem::path contentRoot{};
  /// Register functions of further libraries (RegisterCoreTypes, ...); engine types are always
  /// registered.
  std::vector<std::function<void(platform::TypeRegistry&)>> registerTypes{};
  double frameSeconds = 1.0 / 60.0;
  /// Seed of the global Random generator.
  std::uint64_t seed = 12345;
};

class TestWorld {
 public:
  explicit TestWorld(TestWorldOptions options = {});
  ~TestWorld();

  Runtime& runtime() { return *runtime_; }
  /// A private registry per world.
  platform::TypeRegistry& registry() { return *registry_; }
  LogCapture& log() { return *log_; }

  /// A new root object in the active scene.
  GameObject& Create(std::string name = "GameObject");
  /// Runs `frames` frames of frameSeconds each.
  void Step(int frames = 1);
  /// Runs one frame of exactly `seconds` unscaled time.
  void StepFrame(double seconds);
  /// Runs frames of frameSeconds until at least `seconds` of unscaled time passed.
  void StepSeconds(double seconds);
  /// Loads build-index scene now (needs a content root); a failure carries the error line
  /// (`ASSERT_TRUE(r) << r.error()`).
  platform::Result<void> LoadScene(int buildIndex);

 private:
  std::unique_ptr<platform::TypeRegistry> registry_;
  std::unique_ptr<LogCapture> log_;
  std::unique_ptr<Runtime> runtime_;
  TestWorldOptions options_;
};

}  // namespace velmora::engine::testing
