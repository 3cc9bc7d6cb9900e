// A headless frame of a scene with 300 dynamic convex-hull pieces (a fresh pile, as after a chain
// of cuts) and 10 active behaviours that query the physics every frame and fixed step. Each
// benchmark iteration is one frame of 1/60 s; the counters give the median, 95th percentile and
// worst frame over 10 s of game time (milliseconds).

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/frame_times.h"
#include "engine/engine.h"
#include "engine/mesh/mesh.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/register_physics_types.h"
#include "engine/physics/rigidbody.h"
#include "engine/testing/test_world.h"

namespace velmora::engine {
namespace {

// Turns, casts a ray down every fixed step and looks around itself every frame.
class Scanner : public Behaviour {
 public:
  int hits = 0;

 protected:
  void FixedUpdate() override {
    if (Physics::Raycast(transform().position(), {0, -1, 0}, 20.0f)) ++hits;
  }
  void Update() override {
    transform().Rotate({0, 90 * Time::deltaTime(), 0});
    hits += static_cast<int>(Physics::OverlapSphere(transform().position(), 1.0f).size());
  }
};

// Half of a squashed sphere: a closed mesh of a few hundred vertices, like a cut piece.
std::shared_ptr<Mesh> PieceMesh(std::mt19937& rng) {
  std::uniform_real_distribution<float> size(0.4f, 0.7f);
  auto mesh = std::make_shared<Mesh>(MakeUvSphere(0.5f, 16, 12));
  const glm::vec3 scale(size(rng), size(rng), size(rng));
  for (glm::vec3& p : mesh->positions) p = glm::vec3(p.x, std::max(p.y, 0.0f), p.z) * scale;
  return mesh;
}

void AddBox(testing::TestWorld& world, Vector3 position, Vector3 size) {
  GameObject& box = world.Create("Wall");
  box.transform().SetPosition(position);
  box.AddComponent<BoxCollider>().SetSize(size);
}

void BM_HeadlessFrameWithPile(benchmark::State& state) {
  testing::TestWorldOptions options;
  options.registerTypes = {&RegisterPhysicsTypes};
  testing::TestWorld world(options);
  AddBox(world, {0, -0.5f, 0}, {20, 1, 20});
  AddBox(world, {0, 1.5f, 2.1f}, {4.4f, 3, 0.2f});
  AddBox(world, {0, 1.5f, -2.1f}, {4.4f, 3, 0.2f});
  AddBox(world, {2.1f, 1.5f, 0}, {0.2f, 3, 4.4f});
  AddBox(world, {-2.1f, 1.5f, 0}, {0.2f, 3, 4.4f});
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> angle(0.0f, 360.0f);
  for (int i = 0; i < 300; ++i) {
    const int layer = i / 36, cell = i % 36;
    GameObject& piece = world.Create("Piece");
    piece.transform().SetPosition(
        {-1.6f + 0.65f * (cell % 6), 0.5f + 0.6f * layer, -1.6f + 0.65f * (cell / 6)});
    piece.transform().SetEulerAngles({0, angle(rng), 0});
    piece.AddComponent<Rigidbody>();
    auto& collider = piece.AddComponent<MeshCollider>();
    collider.SetSharedMesh(PieceMesh(rng));
    collider.SetConvex(true);
  }
  std::vector<Scanner*> scanners;
  for (int i = 0; i < 10; ++i) {
    GameObject& go = world.Create("Scanner");
    go.transform().SetPosition({-4.0f + i, 3.0f, 3.0f});
    scanners.push_back(&go.AddComponent<Scanner>());
  }
  bench::FrameTimes frames(state);
  for (auto _ : state) frames.Time([&] { world.Step(); });
  frames.Report();
  int hits = 0;
  for (Scanner* s : scanners) hits += s->hits;
  benchmark::DoNotOptimize(hits);
}
// 600 frames: 10 s at 60 frames per second, from the drop to a resting pile.
BENCHMARK(BM_HeadlessFrameWithPile)
    ->Iterations(600)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora::engine
