#pragma once
// RenderFrame: what one frame draws, gathered from the enabled render components (main camera,
// first light, mesh renderers, trails, lines, particles) without touching the GPU, and handed to
// the Renderer. Reused from frame to frame so that gathering stops allocating once warm.

#include <cstddef>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/mesh/mesh.h"
#include "engine/render/renderer.h"

namespace velmora::engine {

struct RenderFrame {
  struct MeshItem {
    const Mesh* mesh;
    glm::mat4 model;
    std::size_t firstMaterial;  // index into `materials`, one per sub-mesh
    std::size_t materialCount;
    bool castShadows;
  };
  struct RibbonItem {
    std::size_t firstPoint;  // index into `points`
    std::size_t pointCount;
    glm::vec4 color;
    float width;
    bool fade;
  };
  struct ParticleItem {
    glm::vec3 position;
    glm::vec4 color;
    float size;
  };

  CameraView camera;
  bool hasCamera = false;  // false: the default view, looking at the origin from behind and above
  DirectionalLight light;
  std::vector<MeshItem> meshes;
  std::vector<const RenderMaterial*> materials;
  std::vector<RibbonItem> ribbons;
  std::vector<glm::vec3> points;
  std::vector<ParticleItem> particles;

  void Clear();
};

// Fills `frame` from the components enabled now.
void GatherFrame(RenderFrame& frame);
// Records the gathered frame into `renderer` (between its BeginFrame and EndFrame).
void SubmitFrame(const RenderFrame& frame, Renderer& renderer);

}  // namespace velmora::engine
