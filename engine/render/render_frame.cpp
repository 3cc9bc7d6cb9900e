/*
 * Splits drawing a frame into two steps. `GatherFrame` reads the camera, the light and the lists
 * of enabled components into flat arrays, and `SubmitFrame` replays those arrays to a renderer
 * without touching the scene's components. Items refer to shared arrays by start and count, but
 * meshes and materials by plain pointer, so their owners must outlive the submission.
 */
#include "engine/render/render_frame.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/trail_renderer.h"
#include "engine/transform.h"

namespace velmora::engine {
namespace {

glm::vec4 Rgba(const Color& c) {
  return {c.r, c.g, c.b, c.a};
}

CameraView DefaultView() {
  CameraView view;
  view.position = {0, 14, -12};
  // Looks from the position back to the origin: the direction (0, -14, 12) is the position
  // negated.
  view.rotation = glm::quatLookAtLH(glm::normalize(glm::vec3(0, -14, 12)), glm::vec3(0, 1, 0));
  return view;
}

}  // namespace

// Clearing the vectors keeps their capacity, so a frame object reused each time settles into few
// allocations. Camera and light are not reset here because `GatherFrame` overwrites both.
void RenderFrame::Clear() {
  hasCamera = false;
  meshes.clear();
  materials.clear();
  ribbons.clear();
  points.clear();
  particles.clear();
}

void GatherFrame(RenderFrame& frame) {
  frame.Clear();
  if (Camera* camera = Camera::main()) {
    frame.camera = camera->view();
    frame.hasCamera = true;
  } else {
    frame.camera = DefaultView();
  }
  frame.light = Light::Enabled().empty() ? DirectionalLight{} : Light::Enabled().front()->view();

  for (const MeshRenderer* renderer : MeshRenderer::Enabled()) {
    const MeshFilter* filter = renderer->filter();
    const Mesh* mesh = filter ? filter->mesh() : nullptr;
    if (!mesh || mesh->submeshes.empty()) continue;
    // `firstMaterial` is the array's size before this item's materials are added. With 5 already
    // stored and 3 sub-meshes, the item covers entries 5 to 7.
    RenderFrame::MeshItem item{mesh, renderer->transform().localToWorldMatrix(),
                               frame.materials.size(), mesh->submeshes.size(),
                               renderer->castShadows};
    // Pushes exactly one entry per sub-mesh, null where no material is set, so that the range
    // stays aligned; surplus materials are ignored.
    for (std::size_t i = 0; i < item.materialCount; ++i) {
      const Material* m = i < renderer->materials.size() ? renderer->materials[i] : nullptr;
      frame.materials.push_back(m ? &m->render() : nullptr);
    }
    frame.meshes.push_back(item);
  }

  std::vector<Vector3> scratch;
  auto addRibbon = [&](const std::vector<Vector3>& pts, const Color& color, float width,
                       bool fade) {
    // A ribbon needs at least one segment.
    if (pts.size() < 2) return;
    // The start index must be taken before the points are appended on the next line.
    frame.ribbons.push_back({frame.points.size(), pts.size(), Rgba(color), width, fade});
    frame.points.insert(frame.points.end(), pts.begin(), pts.end());
  };
  for (const TrailRenderer* trail : TrailRenderer::Enabled()) {
    trail->Points(scratch);
    addRibbon(scratch, trail->color, trail->width, true);
  }
  for (const LineRenderer* line : LineRenderer::Enabled()) {
    line->WorldPoints(scratch);
    addRibbon(scratch, line->color, line->width, false);
  }
  for (const ParticleSystem* system : ParticleSystem::Enabled()) {
    for (const ParticleSystem::Particle& p : system->particles()) {
      // Falls from 1 at birth to 0 at the end of life; a lifetime of 0 counts as ended instead of
      // dividing by zero.
      const float life = p.lifetime > 0 ? 1.0f - p.age / p.lifetime : 0.0f;
      glm::vec4 c = Rgba(system->color);
      c.a *= life;
      // Particles shrink to 40 % of their start size as they fade: half way through life the
      // factor is 0.4 + 0.6 * 0.5 = 0.7.
      frame.particles.push_back({p.position, c, system->startSize * (0.4f + 0.6f * life)});
    }
  }
}

void SubmitFrame(const RenderFrame& frame, Renderer& renderer) {
  for (const RenderFrame::MeshItem& item : frame.meshes) {
    // Spans are formed only now, when the arrays have stopped growing; pointers taken during
    // gathering could dangle after a reallocation.
    renderer.DrawMesh(*item.mesh, item.model,
                      std::span<const RenderMaterial* const>(
                          frame.materials.data() + item.firstMaterial, item.materialCount),
                      item.castShadows);
  }
  for (const RenderFrame::RibbonItem& ribbon : frame.ribbons) {
    renderer.DrawRibbon(
        std::span<const glm::vec3>(frame.points.data() + ribbon.firstPoint, ribbon.pointCount),
        ribbon.color, ribbon.width, ribbon.fade);
  }
  for (const RenderFrame::ParticleItem& p : frame.particles)
    renderer.DrawParticle(p.position, p.color, p.size);
}

}  // namespace velmora::engine
