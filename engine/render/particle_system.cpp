/*
 * Simulates short-lived particles on the CPU. `Play` emits a burst, then each `Update` ages and
 * moves the living particles, removes the expired ones and, for a looping system, streams new
 * ones. Drawing code only reads the resulting list.
 */
#include "engine/render/particle_system.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/time.h"
#include "engine/transform.h"
#include "platform/registry/type_registry.h"

namespace velmora::engine {

void ParticleSystem::Reflect(platform::TypeBuilder<ParticleSystem>& type) {
  type.Base<Behaviour>()
      .Field("color", &ParticleSystem::color)
      .Field("startSize", &ParticleSystem::startSize)
      .Field("startSpeed", &ParticleSystem::startSpeed)
      .Field("startLifetime", &ParticleSystem::startLifetime)
      .Field("gravityModifier", &ParticleSystem::gravityModifier)
      .Field("upwardBias", &ParticleSystem::upwardBias)
      .Field("burstCount", &ParticleSystem::burstCount)
      .Field("emissionRate", &ParticleSystem::emissionRate)
      .Field("loop", &ParticleSystem::loop)
      .Field("playOnAwake", &ParticleSystem::playOnAwake)
      .Field("maxParticles", &ParticleSystem::maxParticles)
      .Method("Play", &ParticleSystem::Play)
      .Method("Stop", &ParticleSystem::Stop)
      .Method("Clear", &ParticleSystem::Clear);
}

void ParticleSystem::Awake() {
  // Seeded from the instance id, so systems with different ids draw different sequences.
  random_.seed(static_cast<std::uint32_t>(instanceId()));
  if (playOnAwake) Play();
}

void ParticleSystem::Play() {
  playing_ = true;
  // Dropping the leftover fraction makes each start stream from zero.
  emitDebt_ = 0;
  Emit(burstCount);
}

void ParticleSystem::Stop() {
  playing_ = false;
}

void ParticleSystem::Clear() {
  particles_.clear();
}

void ParticleSystem::Emit(int count) {
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::uniform_real_distribution<float> spread(0.6f, 1.0f);
  const Vector3 origin = transform().position();
  // At the `maxParticles` cap the remaining births are dropped, not postponed.
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
    Vector3 direction;
    // Points outside the unit ball are redrawn, which keeps directions even over the sphere
    // instead of crowding towards the cube's corners. Points very near the centre are redrawn too,
    // as they have no usable direction to normalise.
    do {
      direction = {unit(random_), unit(random_), unit(random_)};
    } while (glm::dot(direction, direction) > 1.0f || glm::dot(direction, direction) < 1e-4f);
    direction = glm::normalize(direction);
    direction.y += upwardBias;
    direction = Normalized(direction);
    particles_.push_back(
        {origin, direction * startSpeed * spread(random_), 0.0f, startLifetime * spread(random_)});
  }
}

void ParticleSystem::Update() {
  const float dt = Time::deltaTime();
  const Vector3 gravity{0, -9.81f * gravityModifier, 0};
  for (Particle& p : particles_) {
    p.age += dt;
    // Velocity is updated before position, so a particle's first step already includes gravity.
    p.velocity += gravity * dt;
    p.position += p.velocity * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  if (playing_ && loop && emissionRate > 0) {
    // Carries fractions of a particle between frames. At 30 per second and a 0.02 s step the debt
    // is 0.6 and nothing is born; the next step makes 1.2, so one is born and 0.2 stays.
    emitDebt_ += emissionRate * dt;
    const int due = static_cast<int>(emitDebt_);
    emitDebt_ -= static_cast<float>(due);
    Emit(due);
  } else if (playing_ && !loop && particles_.empty()) {
    playing_ = false;
  }
}

void ParticleSystem::OnEnable() {
  EnabledList<ParticleSystem>::Add(this, enabledSlot_);
}
void ParticleSystem::OnDisable() {
  EnabledList<ParticleSystem>::Remove(this, enabledSlot_);
}

}  // namespace velmora::engine
