// A headless frame of the runtime: an empty scene, and a scene of 300 objects of which 10 carry
// an active behaviour (the rest are plain objects, some nested), as a small level is.

#include <benchmark/benchmark.h>

#include "engine/testing/test_world.h"

namespace velmora::engine {
namespace {

class Spinner : public Behaviour {
 public:
  float speed = 90;

 protected:
  void Update() override { transform().Rotate({0, speed * Time::deltaTime(), 0}); }
  void FixedUpdate() override { transform().Translate({0, 0, 0.01f}); }
};

void BM_EmptySceneFrame(benchmark::State& state) {
  testing::TestWorld world;
  world.Step();
  for (auto _ : state) world.Step();
}
BENCHMARK(BM_EmptySceneFrame);

void BM_Frame300Objects10Behaviours(benchmark::State& state) {
  testing::TestWorld world;
  std::vector<GameObject*> roots;
  for (int i = 0; i < 300; ++i) {
    GameObject& go = world.Create("Object " + std::to_string(i));
    go.transform().SetPosition({static_cast<float>(i % 20), 0, static_cast<float>(i / 20)});
    if (i % 3 == 2)
      go.transform().SetParent(&roots.back()->transform());
    else
      roots.push_back(&go);
    if (i % 30 == 0) go.AddComponent<Spinner>();
  }
  world.Step();
  for (auto _ : state) world.Step();
  state.counters["objects"] = static_cast<double>(world.runtime().allObjects().size());
}
BENCHMARK(BM_Frame300Objects10Behaviours);

}  // namespace
}  // namespace velmora::engine
