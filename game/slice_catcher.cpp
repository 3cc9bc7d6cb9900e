/*
 * Completes the hand-over of a blade that has touched this catcher. The blade first leaves its
 * flying state, then moves to the hand, and only then do the owner and the listeners hear of it.
 */
#include "game/slice_catcher.h"

#include "engine/game_object.h"
#include "engine/transform.h"
#include "game/enemy.h"
#include "game/non_physics_character.h"
#include "game/slicer.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

void SliceCatcher::CollectSlicer(Slicer& slicer) {
  currentSlicer = &slicer;
  slicer.HandlePickup();
  engine::Transform& hand = *rotateTransform;
  // The world pose is kept on attaching and only the position is then snapped, so the blade stays
  // at the angle it arrived with.
  slicer.transform().SetParent(&hand, true);
  slicer.transform().SetPosition(hand.position());
  if (rotateRoot) rotateRoot->gameObject().SetActive(true);
  if (NonPhysicsCharacter* owner = character.Get()) owner->ListenToSlicer(slicer);
  if (Enemy* owner = enemy.Get()) owner->CaughtSlicer();
  Caught.Raise();
}

void SliceCatcher::Reflect(platform::TypeBuilder<SliceCatcher>& t) {
  t.Base<engine::Behaviour>()
      .Field("character", &SliceCatcher::character)
      .Field("enemy", &SliceCatcher::enemy)
      .Field("currentSlicer", &SliceCatcher::currentSlicer)
      .Field("rotateTransform", &SliceCatcher::rotateTransform)
      .Field("rotateRoot", &SliceCatcher::rotateRoot);
}

}  // namespace velmora::game
