/*
 * Stores a line's points and hands them out in world space. Scripts size the list first and then
 * set points by index; the frame gathering walks the enabled list and calls `WorldPoints` on each
 * line.
 */
#include "engine/render/line_renderer.h"

#include <algorithm>

#include "engine/transform.h"
#include "platform/registry/type_registry.h"
#include "platform/errors/assert.h"

namespace velmora::engine {

void LineRenderer::Reflect(platform::TypeBuilder<LineRenderer>& type) {
  type.Base<Behaviour>()
      .Field("positions", &LineRenderer::positions)
      .Field("useWorldSpace", &LineRenderer::useWorldSpace)
      .Field("width", &LineRenderer::width)
      .Field("color", &LineRenderer::color);
}

void LineRenderer::SetPositionCount(int count) {
  // A negative count is treated as 0 and empties the list.
  positions.resize(static_cast<std::size_t>(std::max(count, 0)));
}

void LineRenderer::SetPosition(int index, Vector3 position) {
  VELMORA_ASSERT(index >= 0 && index < positionCount(), "LineRenderer::SetPosition: index out of range");
  positions[static_cast<std::size_t>(index)] = position;
}

void LineRenderer::WorldPoints(std::vector<Vector3>& out) const {
  // The caller may reuse one buffer for many lines, so old points must go before the local-space
  // branch appends.
  out.clear();
  if (useWorldSpace) {
    out.assign(positions.begin(), positions.end());
    return;
  }
  const Transform& t = transform();
  for (const Vector3& p : positions) out.push_back(t.TransformPoint(p));
}

void LineRenderer::OnEnable() {
  EnabledList<LineRenderer>::Add(this, enabledSlot_);
}
void LineRenderer::OnDisable() {
  EnabledList<LineRenderer>::Remove(this, enabledSlot_);
}

}  // namespace velmora::engine
