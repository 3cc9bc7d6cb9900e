#pragma once
// RenderSystem: the frame hook that draws the scene. In the runtime's render step it gathers the
// enabled render components (render_frame.h) and draws them with the Renderer into the window or,
// when offscreen, into a framebuffer that Capture() reads back. Systems added after it (the UI)
// draw on top through renderer().BindOutput().
//
// Needs a current GL 3.3 context from Initialize() on (gl_context.h). The frame size is the
// Screen's (engine/screen.h). Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "engine/render/image.h"
#include "engine/render/render_frame.h"
#include "engine/render/renderer.h"
#include "engine/system.h"

namespace velmora::engine {

// How a burst's particles leave: all round and a little upwards, falling (Burst); outwards along
// the ground in an even ring that neither rises nor falls, a shockwave (Ring); or tossed high and
// drifting down slowly, as paper does (Confetti).
enum class BurstShape { Burst, Ring, Confetti };

// A one-shot burst of particles not owned by any component (the feedback player's effects).
struct ParticleBurst {
  std::int64_t owner = 0;  // who asked (for StopBursts), 0: nobody in particular
  glm::vec3 position{0.0f};
  int count = 12;
  glm::vec4 color{1.0f};
  float size = 0.15f;     // metres
  float speed = 3.0f;     // metres per second, outwards (lifted a little upwards)
  float lifetime = 0.6f;  // seconds of game time
  BurstShape shape = BurstShape::Burst;
};

class RenderSystem : public System {
 public:
  explicit RenderSystem(bool offscreen) : offscreen_(offscreen) {}

  // Builds the renderer's GL objects; false with the reason in errorText().
  [[nodiscard]] bool Initialize();
  const std::string& errorText() const { return renderer_->ErrorText(); }
  // Frees the GL objects while the context is still current (before it is destroyed); the system
  // draws nothing afterwards.
  void ReleaseGraphics();

  // A disabled system skips its frames (headless screenshot runs draw only the last one).
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  bool enabled() const { return enabled_ && initialized_; }
  bool offscreen() const { return offscreen_; }

  // Turns the camera's view before drawing (the camera brain's field of view, for one).
  void SetViewAdjuster(std::function<void(CameraView&)> adjust) { adjustView_ = std::move(adjust); }

  // Bursts live and fall (gravity 9.81 m/s^2) on game time and are drawn with the frame.
  void EmitBurst(const ParticleBurst& burst);
  // Drops the living particles of one owner.
  void StopBursts(std::int64_t owner);
  std::size_t burstParticleCount() const { return bursts_.size(); }
  // Where the living burst particles are now (tests, the inspector).
  std::vector<glm::vec3> BurstPositions() const;

  void AfterUpdate(Runtime& runtime) override;
  void Render(Runtime& runtime) override;
  SystemGroup group() const override { return SystemGroup::Rendering; }

  // Valid between Initialize and ReleaseGraphics.
  Renderer& renderer() { return *renderer_; }
  const RenderFrame& frame() const { return frame_; }
  // The last offscreen frame, top row first (empty for a window or before the first frame).
  Image Capture() const;

 private:
  struct BurstParticle {
    std::int64_t owner;
    glm::vec3 position, velocity;
    glm::vec4 color;
    float size, age, lifetime;
    float gravity;  // share of 9.81 m/s^2
    float drag;     // per second
  };
  std::unique_ptr<Renderer> renderer_ = std::make_unique<Renderer>();
  std::function<void(CameraView&)> adjustView_;
  std::vector<BurstParticle> bursts_;
  std::minstd_rand random_{12345};
  RenderFrame frame_;
  bool offscreen_;
  bool enabled_ = true;
  bool initialized_ = false;
};

}  // namespace velmora::engine
