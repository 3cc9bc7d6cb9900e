#pragma once
// The 3D renderer: lit meshes with several material slots, a directional light with soft shadows,
// ribbons (trails and lines) and camera-facing particles, into the window or an offscreen target.
//
// Frame protocol (main thread, GL context current):
//   BeginFrame(target size, camera, light) -> Draw* calls in any order -> EndFrame().
// Draw calls only record; EndFrame runs the shadow pass, the lit pass, then ribbons and particles
// (blended, depth-tested, not depth-written). Meshes are uploaded on first use and kept while they are
// drawn; a mesh not drawn for a few seconds' worth of frames is released.
//
// World space is the engine's: x right, y up, z forward (left-handed), metres, angles in degrees.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/mesh/mesh.h"
#include "engine/render/image.h"
#include "platform/errors/result.h"

namespace velmora::engine {

struct RenderMaterial {
  glm::vec4 color{1.0f};      // linear 0..1; alpha below 1 blends
  const Image* texture = nullptr;  // multiplied with the colour when set (kept alive by the caller)
  bool unlit = false;         // ignores light and shadow
};

struct CameraView {
  glm::vec3 position{0.0f, 10.0f, -10.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // turns forward (+z) to the viewing direction
  float fieldOfView = 60.0f;                   // vertical, degrees
  float nearPlane = 0.1f;
  float farPlane = 300.0f;
  glm::vec4 clearColor{0.55f, 0.75f, 0.95f, 1.0f};
};

struct DirectionalLight {
  glm::vec3 direction{-0.4f, -1.0f, 0.6f};  // the way the light travels
  glm::vec3 color{1.0f, 0.97f, 0.9f};
  float intensity = 1.0f;
  float ambient = 0.45f;        // share of light that reaches surfaces in shadow
  float shadowStrength = 0.7f;  // 0 no shadows .. 1 black shadows
  // The shadowed volume: a sphere around this centre (usually the arena's middle).
  glm::vec3 shadowCenter{0.0f};
  float shadowRadius = 25.0f;
};

struct DrawStats {
  int meshDraws = 0;
  int triangles = 0;
  int ribbons = 0;
  int particles = 0;
};

// Camera matrices in the engine's frame, for picking and UI placement too.
glm::mat4 ViewMatrix(const CameraView& camera);
glm::mat4 ProjectionMatrix(const CameraView& camera, float aspect);
// World point to screen pixels (origin top left); z is the view depth (negative behind the camera).
glm::vec3 WorldToScreen(const CameraView& camera, int width, int height, const glm::vec3& world);

class Renderer {
 public:
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Needs a current GL 3.3 context; a failure, with the compiler's log, when the shaders do not
  // build.
  [[nodiscard]] platform::Result<void> Initialize();

  // Starts a frame drawn into an offscreen target of the given size when `offscreen`, else into the
  // window's framebuffer.
  void BeginFrame(int width, int height, const CameraView& camera, const DirectionalLight& light,
                  bool offscreen);
  // `materials[i]` is used for sub-mesh i; a missing or null entry draws that sub-mesh in magenta
  // so that content faults show.
  void DrawMesh(const Mesh& mesh, const glm::mat4& model, std::span<const RenderMaterial* const> materials,
                bool castShadows = true);
  // A ribbon through the points, `width` metres wide, turned towards the camera; colour and width
  // fade from the first point (head) to the last when `fade` is set.
  void DrawRibbon(std::span<const glm::vec3> points, glm::vec4 color, float width, bool fade);
  void DrawParticle(const glm::vec3& position, glm::vec4 color, float size);
  void EndFrame();
  // Binds the framebuffer the last frame ended in (the offscreen target, or the window) with a
  // viewport of its size, so overlays (the UI) can draw on top before it is read or presented.
  void BindOutput();

  // The last offscreen frame as an image (top row first).
  Image ReadPixels() const;
  const DrawStats& stats() const { return stats_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  DrawStats stats_;
};

}  // namespace velmora::engine
