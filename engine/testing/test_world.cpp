/*
 * Builds a private registry, a log capture and a fixed-clock runtime, then drives that runtime
 * frame by frame. Types are registered before the runtime is constructed, and teardown runs the
 * other way round.
 */
#include "engine/testing/test_world.h"

namespace velmora::engine::testing {

TestWorld::TestWorld(TestWorldOptions options)
    : registry_(std::make_unique<platform::TypeRegistry>()),
      log_(std::make_unique<LogCapture>(true)),
      options_(std::move(options)) {
  RegisterEngineTypes(*registry_);
  for (auto& f : options_.registerTypes) f(*registry_);
  Random::InitState(options_.seed);
  RuntimeOptions ro;
  ro.registry = registry_.get();
  ro.contentRoot = options_.contentRoot;
  ro.clock = ClockMode::Fixed;
  ro.frameSeconds = options_.frameSeconds;
  runtime_ = std::make_unique<Runtime>(ro);
}

TestWorld::~TestWorld() {
  // The runtime goes first: destroying it runs OnDisable and OnDestroy, whose log lines the
  // capture should still receive.
  runtime_.reset();
  log_.reset();
}

GameObject& TestWorld::Create(std::string name) {
  return GameObject::Create(std::move(name));
}

void TestWorld::Step(int frames) {
  for (int i = 0; i < frames; ++i) runtime_->Frame(options_.frameSeconds);
}

void TestWorld::StepFrame(double seconds) {
  runtime_->Frame(seconds);
}

void TestWorld::StepSeconds(double seconds) {
  // The tiny margin absorbs rounding in the summed clock: 2.0 s at 1/60 s stays 120 frames, where
  // a sum just below 2.0 would otherwise cost one more.
  double target = runtime_->time().unscaledTime + seconds - 1e-9;
  while (runtime_->time().unscaledTime < target) runtime_->Frame(options_.frameSeconds);
}

platform::Result<void> TestWorld::LoadScene(int buildIndex) {
  return runtime_->LoadSceneNow(buildIndex);
}

}  // namespace velmora::engine::testing
