/*
 * Runs the scene's drawing step and the one-shot particle bursts that no component owns. EmitBurst
 * adds particles to one shared list, AfterUpdate moves and ages them on game time, and Render
 * draws the survivors after the gathered frame's own items. Ageing does not depend on drawing, so
 * bursts still run out while frames are skipped. Drawing needs a successful Initialize and ends
 * with ReleaseGraphics, which drops the renderer.
 */
#include "engine/render/render_system.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/screen.h"
#include "engine/time.h"

namespace velmora::engine {

bool RenderSystem::Initialize() {
  if (!renderer_) renderer_ = std::make_unique<Renderer>();
  initialized_ = renderer_->Initialize();
  return initialized_;
}

void RenderSystem::ReleaseGraphics() {
  renderer_.reset();
  initialized_ = false;
}

void RenderSystem::EmitBurst(const ParticleBurst& burst) {
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f), spread(0.6f, 1.0f);
  for (int i = 0; i < burst.count && bursts_.size() < 4096; ++i) {
    glm::vec3 d;
    float gravity = 1.0f, drag = 0.0f;
    // With 12 particles the slots lie 30 degrees apart and each is shifted by at most 7.5, so
    // neighbours never swap places.
    if (burst.shape == BurstShape::Ring) {
      // Evenly round, so that the ring reads as one front however few particles it has.
      const float angle = 6.2831853f * (static_cast<float>(i) + 0.25f * unit(random_)) /
                          static_cast<float>(std::max(burst.count, 1));
      d = {std::cos(angle), 0.0f, std::sin(angle)};
      gravity = 0.0f;
    } else {
      // Rejection sampling favours no direction, whereas normalising points of the whole cube
      // would favour its corners; dropping tiny vectors keeps normalize well defined.
      do {
        d = {unit(random_), unit(random_), unit(random_)};
      } while (glm::dot(d, d) > 1.0f || glm::dot(d, d) < 1e-4f);
      if (burst.shape == BurstShape::Confetti) {
        // The y part lies between 0.7 and 1.3 before the last normalize, so confetti always starts
        // upwards.
        d = glm::normalize(glm::normalize(d) * glm::vec3(0.7f, 0.3f, 0.7f) + glm::vec3(0, 1.0f, 0));
        gravity = 0.3f;
        drag = 1.6f;
      } else {
        d = glm::normalize(glm::normalize(d) + glm::vec3(0, 0.5f, 0));
      }
    }
    const float speed = burst.shape == BurstShape::Ring ? 1.0f : spread(random_);
    const float lifetime = burst.shape == BurstShape::Ring ? 1.0f : spread(random_);
    bursts_.push_back({burst.owner, burst.position, d * burst.speed * speed, burst.color,
                       burst.size, 0.0f, burst.lifetime * lifetime, gravity, drag});
  }
}

std::vector<glm::vec3> RenderSystem::BurstPositions() const {
  std::vector<glm::vec3> out;
  out.reserve(bursts_.size());
  for (const BurstParticle& p : bursts_) out.push_back(p.position);
  return out;
}

void RenderSystem::StopBursts(std::int64_t owner) {
  std::erase_if(bursts_, [owner](const BurstParticle& p) { return p.owner == owner; });
}

void RenderSystem::AfterUpdate(Runtime&) {
  const float dt = Time::deltaTime();
  for (BurstParticle& p : bursts_) {
    p.age += dt;
    p.velocity.y -= 9.81f * p.gravity * dt;
    // Exponential decay loses the same share of speed at any frame rate: at drag 1.6 about 20 % is
    // left after one second.
    if (p.drag > 0.0f) p.velocity *= std::exp(-p.drag * dt);
    p.position += p.velocity * dt;
  }
  std::erase_if(bursts_, [](const BurstParticle& p) { return p.age >= p.lifetime; });
}

void RenderSystem::Render(Runtime&) {
  if (!enabled()) return;
  GatherFrame(frame_);
  if (adjustView_) adjustView_(frame_.camera);
  renderer_->BeginFrame(Screen::width(), Screen::height(), frame_.camera, frame_.light, offscreen_);
  SubmitFrame(frame_, *renderer_);
  for (const BurstParticle& p : bursts_) {
    // Halfway through its lifetime a particle has half its alpha and 0.7 of its size.
    const float life = p.lifetime > 0 ? 1.0f - p.age / p.lifetime : 0.0f;
    renderer_->DrawParticle(p.position, {p.color.r, p.color.g, p.color.b, p.color.a * life},
                            p.size * (0.4f + 0.6f * life));
  }
  renderer_->EndFrame();
}

Image RenderSystem::Capture() const {
  return offscreen_ && initialized_ ? renderer_->ReadPixels() : Image{};
}

}  // namespace velmora::engine
