/*
 * Redraws the predicted throw every LateUpdate as a line of two or three points, and hides it once
 * the character stops charging or no longer holds the blade.
 */
#include "game/throw_preview.h"

#include "engine/render/line_renderer.h"
#include "engine/transform.h"
#include "game/non_physics_character.h"
#include "game/slice_catcher.h"
#include "game/slice_thrower.h"
#include "game/slicer.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

void ThrowPreview::Start() {
  // Turns off a line renderer that the content left enabled.
  Show(false);
}

void ThrowPreview::Show(bool on) {
  shown_ = on;
  if (!on) path_ = {};
  if (engine::LineRenderer* l = line.Get()) l->SetEnabled(on);
}

void ThrowPreview::LateUpdate() {
  NonPhysicsCharacter* c = character.Get();
  engine::LineRenderer* l = line.Get();
  if (!c || !l || !c->enabled() || !c->charging() || !c->IsHoldingSlicer()) {
    if (shown_) Show(false);
    return;
  }
  const Slicer& blade = *c->catcher->currentSlicer;
  path_ = PredictThrowPath(blade, c->thrower->PlanThrow(blade, c->ChargeRatio()), limits);
  const float floorY = c->transform().position().y + lift;
  auto onFloor = [floorY](engine::Vector3 p) { return engine::Vector3(p.x, floorY, p.z); };
  l->useWorldSpace = true;
  l->positions.clear();
  // The centres always begin with the launch point, so front and back exist; seen from above the
  // flight is straight, so its ends are enough.
  l->positions.push_back(onFloor(path_.centres.front()));
  l->positions.push_back(onFloor(path_.centres.back()));
  // `after` is empty or two points, the first being the contact centre just added.
  if (path_.after.size() == 2) l->positions.push_back(onFloor(path_.after.back()));
  if (!shown_) Show(true);
}

void ThrowPreview::Reflect(platform::TypeBuilder<ThrowPreview>& t) {
  t.Base<engine::Behaviour>()
      .Field("character", &ThrowPreview::character)
      .Field("line", &ThrowPreview::line)
      .Field("lift", &ThrowPreview::lift);
}

}  // namespace velmora::game
