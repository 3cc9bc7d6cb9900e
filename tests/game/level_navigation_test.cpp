// Every shipped level's navigation grid against the physics world itself: the bake answers from
// the shapes in closed form, and each cell must be what a ray and two sphere overlaps against the
// world's colliders say it is. The world's ray against a convex shape counts anything within
// about a centimetre as a hit (its convex cast stops at that distance), so floors agree to a
// centimetre, and a ray passing that close to a box's side hits it in the world only: a few
// cells in a thousand may differ, no more.

#include <array>
#include <filesystem>
#include <optional>
#include <sstream>

#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/types/register_all_types.h"
#include "engine/engine.h"
#include "engine/packages/navigation/nav_mesh_agent.h"
#include "engine/packages/navigation/nav_mesh_surface.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/testing/test_world.h"

namespace velmora::game {
namespace {

bool IsStatic(const engine::Collider* c) {
  return c && !c->isTrigger() && !c->attachedRigidbody() &&
         !dynamic_cast<const engine::CharacterController*>(c) &&
         !c->GetComponentInParent<engine::NavMeshAgent>(true);
}

int LevelCount() {
  std::ifstream build(std::filesystem::path(VELMORA_SOURCE_DIR) / "content" / "build.json");
  return static_cast<int>(nlohmann::json::parse(build).at("scenes").size());
}

TEST(LevelNavigation, EveryCellAgreesWithThePhysicsWorld) {
  for (int level = 1; level < LevelCount(); ++level) {
    SCOPED_TRACE("build index " + std::to_string(level));
    engine::testing::TestWorldOptions options;
    options.contentRoot = std::filesystem::path(VELMORA_SOURCE_DIR) / "content";
    options.registerTypes = {&app::RegisterAllTypes};
    engine::testing::TestWorld world(options);
    ASSERT_TRUE(world.LoadScene(level));
    auto* surface = engine::FindObjectOfType<engine::NavMeshSurface>();
    if (!surface) continue;
    const engine::NavGrid& grid = surface->grid();
    engine::Physics::SyncTransforms();

    const float radius = std::max(surface->agentRadius, 0.01f);
    const engine::Vector3 half = glm::abs(surface->size) * 0.5f;
    const float top = surface->transform().position().y + surface->center.y + half.y;
    int walkable = 0, mismatches = 0;
    std::ostringstream differing;
    for (int z = 0; z < grid.depth(); ++z)
      for (int x = 0; x < grid.width(); ++x) {
        const engine::Vector3 c = grid.CenterOf({x, z});
        std::optional<float> floor;
        for (const auto& hit : engine::Physics::RaycastAll(
                 {c.x, top, c.z}, {0, -1, 0}, 2.0f * half.y, surface->walkableLayers.value,
                 engine::QueryTriggerInteraction::Ignore))
          if (IsStatic(hit.collider)) {
            floor = hit.point.y;
            break;
          }
        bool open = floor.has_value();
        if (floor) {
          const std::array<float, 2> heights{
              *floor + radius + 0.02f,
              *floor + std::max(surface->agentHeight - radius, radius + 0.02f)};
          for (float y : heights)
            for (engine::Collider* other : engine::Physics::OverlapSphere(
                     {c.x, y, c.z}, radius, surface->obstacleLayers,
                     engine::QueryTriggerInteraction::Ignore))
              if (IsStatic(other)) open = false;
        }
        walkable += open;
        const bool bothOpen = open && grid.IsBakedWalkable({x, z});
        if (bothOpen) {
          EXPECT_NEAR(*floor, grid.HeightOf({x, z}), 0.01f) << x << ", " << z;
        }
        if (open != grid.IsBakedWalkable({x, z}) && ++mismatches <= 5)
          differing << "\n  cell (" << x << ", " << z << "): the world says "
                    << (open ? "walkable" : "blocked") << " at " << floor.value_or(-1)
                    << ", the grid " << (grid.IsBakedWalkable({x, z}) ? "walkable" : "blocked");
      }
    EXPECT_LE(mismatches, grid.width() * grid.depth() / 1000) << differing.str();
    EXPECT_GT(walkable, grid.width() * grid.depth() / 4);  // an arena, not an empty grid
  }
}

}  // namespace
}  // namespace velmora::game
