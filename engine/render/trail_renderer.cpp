#include "engine/render/trail_renderer.h"

#include <glm/geometric.hpp>

#include "engine/time.h"
#include "engine/transform.h"
#include "platform/registry/type_registry.h"

namespace velmora::engine {

void TrailRenderer::Reflect(platform::TypeBuilder<TrailRenderer>& type) {
  type.Base<Behaviour>()
      .Field("time", &TrailRenderer::time)
      .Field("width", &TrailRenderer::width)
      .Field("color", &TrailRenderer::color)
      .Field("emitting", &TrailRenderer::emitting)
      .Field("minVertexDistance", &TrailRenderer::minVertexDistance)
      .Method("Clear", &TrailRenderer::Clear);
}

void TrailRenderer::Clear() {
  points_.clear();
}

void TrailRenderer::LateUpdate() {
  // Time::time() is the frame's start; add the frame so a point born now has age 0 at draw time.
  now_ = Time::time() + Time::deltaTime();
  while (!points_.empty() && now_ - points_.back().born > time) points_.pop_back();
  if (!emitting) return;
  // Unmoved since the last frame: the head is still within reach of here, and only follows.
  const std::uint64_t stamp = transform().poseStamp();
  if (stamp == stamp_ && !points_.empty() && minVertexDistance > 0.0f) {
    points_.front().born = now_;
    return;
  }
  stamp_ = stamp;
  const Vector3 here = transform().position();
  if (points_.empty() || glm::distance(points_.front().position, here) >= minVertexDistance) {
    points_.push_front({here, now_});
  } else {
    points_.front().born = now_;  // the head follows the object while it rests
  }
}

void TrailRenderer::Points(std::vector<Vector3>& out) const {
  out.clear();
  if (emitting && !points_.empty()) {
    const Vector3 here = transform().position();
    if (glm::distance(points_.front().position, here) > 1e-4f) out.push_back(here);
  }
  for (const Point& p : points_) out.push_back(p.position);
}

void TrailRenderer::OnEnable() {
  EnabledList<TrailRenderer>::Add(this, enabledSlot_);
}
void TrailRenderer::OnDisable() {
  EnabledList<TrailRenderer>::Remove(this, enabledSlot_);
  points_.clear();
}

}  // namespace velmora::engine
