/*
 * Answers floor questions through the "Floor" layer: whether a solid collider is on it, and
 * whether one lies below a point.
 */
#include "game/arena_floor.h"

#include "engine/layers.h"
#include "engine/game_object.h"
#include "engine/instantiate.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"

namespace velmora::game {

bool SceneHasArenaFloor() {
  const int floor = engine::LayerMask::NameToLayer("Floor");
  if (floor < 0) return false;
  for (engine::Collider* c : engine::FindObjectsOfType<engine::Collider>())
    if (c->gameObject().layer() == floor && !c->isTrigger()) return true;
  return false;
}

bool OverArenaFloor(engine::Vector3 position, float height) {
  const int floor = engine::LayerMask::NameToLayer("Floor");
  // With no such layer every position counts as over the floor; this also keeps a negative index
  // out of the shift below.
  if (floor < 0) return true;
  return engine::Physics::Raycast(position + engine::Vector3(0, 0.5f, 0), engine::Vector3(0, -1, 0),
                                  height + 0.5f, 1u << floor, engine::QueryTriggerInteraction::Ignore)
      .has_value();
}

}  // namespace velmora::game
