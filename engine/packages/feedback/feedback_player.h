#pragma once
// FeedbackPlayer: a content-configured bundle of effects -- sounds, particle bursts, camera
// shakes, haptic pulses, scale punches and slow motion -- that gameplay only asks to Play or Stop.
//
// Each effect starts `delay` seconds after Play (0: inside the Play call). Effects the engine
// cannot show itself are handed out as data through the static hooks below: the audio layer
// subscribes to OnSound, the renderer's particle system to OnParticles, and both to OnStop to
// cut looping sounds and running emitters of a player. Camera shakes go to the scene's camera
// brain (none: dropped), sounds past the sound switch (off: dropped, sound_switch.h), haptic
// pulses to the haptics switch (off: dropped), scale punches to the tween library, slow motion
// to the scene's time-scale manager (none: the time scale directly).
//
// Play while already playing starts the bundle again on top (delayed effects of the earlier Play
// still come), except that a scale punch first completes its own previous punch, so repeated
// punches never drift away from the rest scale. Stop cancels pending effects, completes running
// punches (back to the rest scale), ends this player's slow motion and raises OnStop.
// Delays run on game time, or unscaled time with `ignoreTimeScale`; slow motion always ends on
// unscaled time. While the slow motions of several players run, time goes at the slowest of them,
// and back to normal once the last of them ended. Delayed effects wait while the object is
// inactive. Destroying a player that holds slow motion ends it; destroying one whose looping sound
// plays raises OnStop, so the loop does not outlive it.
//
// Content:
//   { "type": "FeedbackPlayer", "fields": {
//       "sounds":      [ { "clip": "hit", "volume": 0.8 } ],
//       "particles":   [ { "effect": "sparks", "count": 20, "color": "#FFD040" } ],
//       "cameraShakes":[ { "amplitude": 0.3, "duration": 0.25 } ],
//       "haptics":     [ { "type": "Heavy" } ],
//       "scalePunches":[ { "target": { "ref": "model" }, "punch": [0.2, 0.2, 0.2] } ],
//       "slowMotion":  [ { "timeScale": 0.2, "duration": 0.6 } ] } }
// Threads: main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/packages/haptics/haptics.h"
#include "engine/packages/tween/tween.h"
#include "engine/transform.h"
#include "platform/event/event_front.h"

namespace velmora::platform {
class TypeRegistry;
template <class T>
class TypeBuilder;
}  // namespace velmora::platform

namespace velmora::engine {

struct SoundFeedback {
  std::string clip;  ///< resource name of the sound
  float volume = 1.0f;
  float pitch = 1.0f;
  /// How the sound follows the intensity of Play(intensity) (0..1; 1 for a plain Play): the pitch
  /// is pitch x (1 + pitchRise x intensity), the volume volume x (1 - volumeRise + volumeRise x
  /// intensity). A throw's whoosh rises with the strength this way.
  float pitchRise = 0.0f;
  float volumeRise = 0.0f;
  bool loop = false;  ///< until the player stops
  float delay = 0.0f;
  static void Reflect(platform::TypeBuilder<SoundFeedback>& t);
};

struct ParticleFeedback {
  /// How the renderer throws the particles: "burst" (all round, falling), "ring" or "shockwave"
  /// (an even ring racing out along the ground), "confetti" (tossed up, drifting down).
  std::string effect;
  Handle<Transform> at{};  ///< where (empty: the player's object)
  Vector3 offset{0.0f};    ///< world offset from there
  int count = 12;
  Color color{1, 1, 1, 1};
  float size = 0.15f;     ///< metres
  float speed = 3.0f;     ///< metres per second, outwards
  float lifetime = 0.6f;  ///< seconds
  float delay = 0.0f;
  static void Reflect(platform::TypeBuilder<ParticleFeedback>& t);
};

struct CameraShakeFeedback {
  float amplitude = 0.2f;   ///< metres
  float frequency = 20.0f;  ///< Hz
  float duration = 0.3f;    ///< seconds
  float delay = 0.0f;
  static void Reflect(platform::TypeBuilder<CameraShakeFeedback>& t);
};

struct HapticFeedback {
  HapticType type = HapticType::Light;
  float amplitude = 1.0f;
  float duration = 0.05f;
  float delay = 0.0f;
  static void Reflect(platform::TypeBuilder<HapticFeedback>& t);
};

struct ScalePunchFeedback {
  Handle<Transform> target{};  ///< empty: the player's own transform
  Vector3 punch{0.2f, 0.2f, 0.2f};
  float duration = 0.2f;
  int vibrato = 10;
  float elasticity = 1.0f;
  float delay = 0.0f;
  static void Reflect(platform::TypeBuilder<ScalePunchFeedback>& t);
};

struct SlowMotionFeedback {
  float timeScale = 0.2f;  ///< target time scale while it lasts
  float duration = 0.5f;   ///< unscaled seconds; 0 or less: stays until the player stops
  float delay = 0.0f;
  static void Reflect(platform::TypeBuilder<SlowMotionFeedback>& t);
};

/// What the audio layer is asked to play.
struct SoundRequest {
  std::int64_t player = 0;  ///< instance id of the FeedbackPlayer (for OnStop)
  std::string clip;
  Vector3 position{0.0f};
  float volume = 1.0f;
  float pitch = 1.0f;
  bool loop = false;
};

/// What the particle renderer is asked to emit (one burst).
struct ParticleRequest {
  std::int64_t player = 0;
  std::string effect;
  Vector3 position{0.0f};
  int count = 0;
  Color color{1, 1, 1, 1};
  float size = 0;
  float speed = 0;
  float lifetime = 0;
};

class FeedbackPlayer : public Behaviour {
 public:
  std::vector<SoundFeedback> sounds;
  std::vector<ParticleFeedback> particles;
  std::vector<CameraShakeFeedback> cameraShakes;
  std::vector<HapticFeedback> haptics;
  std::vector<ScalePunchFeedback> scalePunches;
  std::vector<SlowMotionFeedback> slowMotion;
  bool ignoreTimeScale = false;

  void Play() { Play(1.0f); }
  /// Plays with an intensity (0..1) that the sounds may follow (SoundFeedback::pitchRise).
  void Play(float intensity);
  void Stop();
  /// From Play until every effect has started and ended (sounds count as ended once started,
  /// unless they loop; looping sounds and open-ended slow motion play until Stop).
  bool IsPlaying() const;

  // The outputs' events, kept by the running runtime (engine/runtime_owned.h).
  static const platform::EventFront<const SoundRequest&> OnSound;
  static const platform::EventFront<const ParticleRequest&> OnParticles;
  /// Argument: the stopping player's instance id.
  static const platform::EventFront<std::int64_t> OnStop;

  static void Reflect(platform::TypeBuilder<FeedbackPlayer>& type);

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  enum class Kind { Sound, Particles, Shake, Haptic, Punch, SlowMotion };
  struct Pending {
    Kind kind;
    std::size_t index;
    float due;  // on the player's clock
  };
  void Fire(Kind kind, std::size_t index);
  void EndSlowMotion();
  float Clock() const;

  std::vector<Pending> pending_;
  std::vector<TweenHandle> punches_;  // one per scalePunches entry
  float intensity_ = 1;               // of the latest Play, for the sounds it fires later too
  float clock_ = 0;                   // the player's own clock (game or unscaled seconds)
  float busyUntil_ = -1;              // on the player's clock
  bool looping_ = false;
  bool slowing_ = false;
  double slowEndsAt_ = -1;   // unscaled time; negative: open-ended
  std::uint32_t stops_ = 0;  // counts Stop calls, so a hook's Stop ends a firing pass
};

/// Registers FeedbackPlayer and its effect records in assembly "velmora.engine.feedback" (after
/// the haptics, cameras and time-scale types).
void RegisterFeedbackTypes(platform::TypeRegistry& registry);

}  // namespace velmora::engine
