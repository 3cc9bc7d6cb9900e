#pragma once
// ParticleSystem: a small burst-and-stream emitter for effects (sparks on a cut, dust on a catch).
// Particles start at the object's position with a random direction (a full sphere, lifted by
// `upwardBias`), fly at `startSpeed`, fall with `gravityModifier` times 9.81 m/s^2 and fade out
// over `startLifetime` seconds of game time. Play() emits `burstCount` at once and, while `loop` is
// on, `emissionRate` per second until Stop(). Stopping lets living particles finish; Clear() drops
// them. Its random numbers come from its own generator, so effects never shift the game's random
// draws.

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/render/enabled_list.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}  // namespace velmora::platform

namespace velmora::engine {

class ParticleSystem : public Behaviour {
 public:
  Color color{1.0f, 0.85f, 0.3f, 1.0f};
  float startSize = 0.15f;     // metres
  float startSpeed = 4.0f;     // metres per second
  float startLifetime = 0.6f;  // seconds
  float gravityModifier = 1.0f;
  float upwardBias = 0.5f;  // added to the random direction's y before normalising
  int burstCount = 16;
  float emissionRate = 0.0f;  // particles per second while playing and looping
  bool loop = false;
  bool playOnAwake = false;
  int maxParticles = 256;

  struct Particle {
    Vector3 position;
    Vector3 velocity;
    float age;
    float lifetime;
  };

  void Play();
  void Stop();
  void Clear();
  void Emit(int count);
  bool isPlaying() const { return playing_; }
  std::size_t particleCount() const { return particles_.size(); }
  const std::vector<Particle>& particles() const { return particles_; }

  static const std::vector<ParticleSystem*>& Enabled() {
    return EnabledList<ParticleSystem>::items();
  }
  static void Reflect(platform::TypeBuilder<ParticleSystem>& type);

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  friend class EnabledList<ParticleSystem>;
  std::size_t enabledSlot_ = EnabledList<ParticleSystem>::kNone;
  std::vector<Particle> particles_;
  std::minstd_rand random_;
  float emitDebt_ = 0;
  bool playing_ = false;
};

}  // namespace velmora::engine
