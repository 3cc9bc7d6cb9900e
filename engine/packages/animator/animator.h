#pragma once
// Animator: named parameters (booleans, triggers, floats) and the simple procedural animations
// behind them -- transform wiggles of a child ("the model") for running, throwing, catching and
// dancing.
//
// Parameters are declared in content ("parameters"). Setting or reading an undeclared name logs
// one warning per name ("Animator: parameter 'x' does not exist") and does nothing else.
// A trigger stays set until an animation bound to it starts (which consumes it) or ResetTrigger.
//
// Each entry of "animations" binds one procedural motion to one parameter:
//  - bound to a boolean: plays in a loop while the boolean is true (Run, Dance, Idle, ...);
//  - bound to a trigger: plays once for `duration` seconds each time the trigger is consumed
//    (Throw, Catch, ...); a new trigger restarts it.
// Motions are offsets, summed over every animation playing and faded in and out over `fade`
// seconds, layered on the target's local position, rotation and scale in the animator's step
// (LateUpdate): each step takes back what the previous one added and adds the new offset, so
// gameplay may move or turn the same target meanwhile and the motion rides on top. When nothing
// plays the target is left alone (back where gameplay put it, to within rounding). The target is
// the entry's `target`, else the animator's `model`, else the first child of the animator's object;
// with none the parameters still work and nothing moves.
//
// Motions (amplitude in metres for bobs, degrees for turns, scale fraction for pops):
//   Run    bob up twice per cycle and lean forward      Dance  sway about y and bob
//   Throw  swing back then forward about x              Catch  scale pop and a small dip
//   Bounce bob up once per cycle                        Spin   turn about y once per cycle
//
// Content:
//   "parameters": [ { "name": "isRunning", "type": "Bool" }, { "name": "throw", "type": "Trigger" }
//   ], "animations": [ { "parameter": "isRunning", "motion": "Run", "frequency": 2.5 },
//                   { "parameter": "throw", "motion": "Throw", "duration": 0.35 } ]
// Threads: main thread only.

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/transform.h"

namespace velmora::platform {
class TypeRegistry;
template <class T>
class TypeBuilder;
}  // namespace velmora::platform

namespace velmora::engine {

enum class AnimatorParameterType { Bool, Trigger, Float, Int };
enum class ProceduralMotion { Run, Throw, Catch, Dance, Bounce, Spin };

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Bool;
  bool defaultBool = false;
  float defaultFloat = 0.0f;
  static void Reflect(platform::TypeBuilder<AnimatorParameter>& t);
};

struct ProceduralAnimation {
  std::string parameter;  ///< a Bool (loops while true) or a Trigger (plays once)
  ProceduralMotion motion = ProceduralMotion::Run;
  Handle<Transform> target{};  ///< empty: the animator's model
  float amplitude = 0.0f;      ///< 0: the motion's own default
  float frequency = 2.0f;      ///< cycles per second (looping motions)
  float duration = 0.4f;       ///< seconds (one-shot motions)
  float fade = 0.1f;           ///< seconds to fade in and out
  static void Reflect(platform::TypeBuilder<ProceduralAnimation>& t);
};

class Animator : public Behaviour {
 public:
  std::vector<AnimatorParameter> parameters;
  std::vector<ProceduralAnimation> animations;
  Handle<Transform> model;
  float speed = 1.0f;  ///< playback speed multiplier

  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  /// Whether the trigger is set and not yet consumed.
  bool GetTrigger(std::string_view name) const;
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;
  void SetInteger(std::string_view name, int value);
  int GetInteger(std::string_view name) const;
  bool HasParameter(std::string_view name) const;
  /// Declares a parameter in code (content normally does); an existing name is left as it is.
  void AddParameter(std::string name, AnimatorParameterType type);

  /// Whether animation `index` is playing (weight above 0).
  bool IsPlaying(std::size_t index) const;
  /// Its weight 0..1 (fades in and out).
  float Weight(std::size_t index) const;
  /// How many times animation `index` was started (one-shots).
  int StartCount(std::size_t index) const;

  /// The offset of one motion at `phase` (cycles for loops, 0..1 of the duration for one-shots)
  /// and `amplitude` (0: the default), as local position, Euler degrees and scale offsets.
  struct Offset {
    Vector3 position{0.0f};
    Vector3 euler{0.0f};
    Vector3 scale{0.0f};
  };
  static Offset Evaluate(ProceduralMotion motion, float phase, float amplitude);

  static void Reflect(platform::TypeBuilder<Animator>& type);

 protected:
  void Awake() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  struct Value {
    std::string name;
    AnimatorParameterType type;
    float number = 0;  // bool, trigger and int as 0/1 and whole numbers
  };
  struct Track {
    float weight = 0;
    float time = 0;  // seconds into the motion
    bool oneShotRunning = false;
    int starts = 0;
  };
  struct Applied {
    Handle<Transform> target;
    Offset offset;  // what the latest step added to the target's local pose
  };
  Value* Find(std::string_view name, AnimatorParameterType type, bool warn);
  const Value* Find(std::string_view name, AnimatorParameterType type, bool warn) const;
  Transform* TargetOf(const ProceduralAnimation& a) const;
  void Apply();
  static void Remove(Transform& t, const Offset& o);
  static void Add(Transform& t, const Offset& o);

  std::vector<Value> values_;
  std::vector<Track> tracks_;
  std::vector<Applied> applied_;
  mutable std::set<std::string, std::less<>> warned_;
  bool awake_ = false;
};

/// Registers Animator, its records and enumerations in assembly "velmora.engine.animator".
void RegisterAnimatorTypes(platform::TypeRegistry& registry);

}  // namespace velmora::engine
