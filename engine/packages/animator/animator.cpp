/*
 * Turns named parameters into small pose offsets on transforms. Awake copies the declared
 * parameters into values_, which the setters and getters then reach by name and type. LateUpdate
 * reads those values to move one Track per animation forward, then calls Apply, which gets offsets
 * from Evaluate, sums them per target and swaps them for the ones recorded in applied_. Apply
 * indexes tracks_ by animation, so LateUpdate must size that list first.
 */
#include "engine/packages/animator/animator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/log.h"
#include "engine/register_types.h"
#include "engine/time.h"
#include "platform/registry/type_registry.h"

namespace velmora::engine {
namespace {

constexpr float kTau = 2.0f * std::numbers::pi_v<float>;

float Smooth(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

bool IsOneShot(ProceduralMotion m) {
  return m == ProceduralMotion::Throw || m == ProceduralMotion::Catch;
}

}  // namespace

void AnimatorParameter::Reflect(platform::TypeBuilder<AnimatorParameter>& t) {
  t.Field("name", &AnimatorParameter::name)
      .Field("type", &AnimatorParameter::type)
      .Field("defaultBool", &AnimatorParameter::defaultBool)
      .Field("defaultFloat", &AnimatorParameter::defaultFloat);
}

void ProceduralAnimation::Reflect(platform::TypeBuilder<ProceduralAnimation>& t) {
  t.Field("parameter", &ProceduralAnimation::parameter)
      .Field("motion", &ProceduralAnimation::motion)
      .Field("target", &ProceduralAnimation::target)
      .Field("amplitude", &ProceduralAnimation::amplitude)
      .Field("frequency", &ProceduralAnimation::frequency)
      .Field("duration", &ProceduralAnimation::duration)
      .Field("fade", &ProceduralAnimation::fade);
}

void Animator::Reflect(platform::TypeBuilder<Animator>& type) {
  type.Base<Behaviour>()
      .Field("parameters", &Animator::parameters)
      .Field("animations", &Animator::animations)
      .Field("model", &Animator::model)
      .Field("speed", &Animator::speed);
}

void RegisterAnimatorTypes(platform::TypeRegistry& registry) {
  RegisterEngineTypes(registry);
  auto assembly = registry.BeginAssembly("velmora.engine.animator");
  if (!assembly) return;
  assembly->Enum<AnimatorParameterType>("AnimatorParameterType")
      .Member("Bool", AnimatorParameterType::Bool)
      .Member("Trigger", AnimatorParameterType::Trigger)
      .Member("Float", AnimatorParameterType::Float)
      .Member("Int", AnimatorParameterType::Int);
  assembly->Enum<ProceduralMotion>("ProceduralMotion")
      .Member("Run", ProceduralMotion::Run)
      .Member("Throw", ProceduralMotion::Throw)
      .Member("Catch", ProceduralMotion::Catch)
      .Member("Dance", ProceduralMotion::Dance)
      .Member("Bounce", ProceduralMotion::Bounce)
      .Member("Spin", ProceduralMotion::Spin);
  assembly->Type<AnimatorParameter>("AnimatorParameter");
  assembly->Type<ProceduralAnimation>("ProceduralAnimation");
  assembly->Type<Animator>("Animator");
}

// ---- Parameters ----

void Animator::AddParameter(std::string name, AnimatorParameterType type) {
  // Names are unique across types, so a name held as a Float cannot be added again as a Bool. Call
  // this after Awake, which clears values_ and would drop the entry.
  for (const Value& v : values_)
    if (v.name == name) return;
  values_.push_back(Value{std::move(name), type, 0.0f});
}

bool Animator::HasParameter(std::string_view name) const {
  // Until Awake has filled values_, the declared list answers instead.
  if (!awake_) {
    return std::any_of(parameters.begin(), parameters.end(),
                       [&](const AnimatorParameter& p) { return p.name == name; });
  }
  return std::any_of(values_.begin(), values_.end(),
                     [&](const Value& v) { return v.name == name; });
}

// Name and type must both match: asking for a Float by a Bool's name counts as missing and gives
// null.
const Animator::Value* Animator::Find(std::string_view name, AnimatorParameterType type,
                                      bool warn) const {
  for (const Value& v : values_) {
    // Bools and triggers share their storage kind, as a trigger is a bool that resets itself.
    if (v.name == name && v.type == type) return &v;
  }
  // The insert succeeds once per name, which keeps a call repeated every frame from flooding the
  // log. The type is not part of the key.
  if (warn && warned_.insert(std::string(name)).second) {
    Debug::LogWarning("Animator: parameter '" + std::string(name) + "' does not exist");
  }
  return nullptr;
}

Animator::Value* Animator::Find(std::string_view name, AnimatorParameterType type, bool warn) {
  return const_cast<Value*>(std::as_const(*this).Find(name, type, warn));
}

void Animator::SetBool(std::string_view name, bool value) {
  if (Value* v = Find(name, AnimatorParameterType::Bool, true)) v->number = value ? 1.0f : 0.0f;
}
bool Animator::GetBool(std::string_view name) const {
  const Value* v = Find(name, AnimatorParameterType::Bool, true);
  return v && v->number != 0.0f;
}
void Animator::SetTrigger(std::string_view name) {
  if (Value* v = Find(name, AnimatorParameterType::Trigger, true)) v->number = 1.0f;
}
void Animator::ResetTrigger(std::string_view name) {
  if (Value* v = Find(name, AnimatorParameterType::Trigger, true)) v->number = 0.0f;
}
bool Animator::GetTrigger(std::string_view name) const {
  const Value* v = Find(name, AnimatorParameterType::Trigger, true);
  return v && v->number != 0.0f;
}
void Animator::SetFloat(std::string_view name, float value) {
  if (Value* v = Find(name, AnimatorParameterType::Float, true)) v->number = value;
}
float Animator::GetFloat(std::string_view name) const {
  const Value* v = Find(name, AnimatorParameterType::Float, true);
  return v ? v->number : 0.0f;
}
// Stored as a float, so whole numbers are exact up to 16777216; 16777217 reads back as 16777216.
void Animator::SetInteger(std::string_view name, int value) {
  if (Value* v = Find(name, AnimatorParameterType::Int, true))
    v->number = static_cast<float>(value);
}
int Animator::GetInteger(std::string_view name) const {
  const Value* v = Find(name, AnimatorParameterType::Int, true);
  return v ? static_cast<int>(v->number) : 0;
}

bool Animator::IsPlaying(std::size_t index) const {
  return index < tracks_.size() && tracks_[index].weight > 0.0f;
}
float Animator::Weight(std::size_t index) const {
  return index < tracks_.size() ? tracks_[index].weight : 0.0f;
}
int Animator::StartCount(std::size_t index) const {
  return index < tracks_.size() ? tracks_[index].starts : 0;
}

// ---- Motions ----

Animator::Offset Animator::Evaluate(ProceduralMotion motion, float phase, float amplitude) {
  Offset o;
  switch (motion) {
    case ProceduralMotion::Run: {
      // Zero or negative amplitude picks the default. The lean follows the bob: 0.08 leans 8
      // degrees and rolls up to 4 each way, 0.16 doubles both.
      const float a = amplitude > 0.0f ? amplitude : 0.08f;
      const float lean = 8.0f * a / 0.08f;
      o.position.y = a * std::abs(std::sin(kTau * phase));
      o.euler.x = lean;
      o.euler.z = 0.5f * lean * std::sin(kTau * phase);
      break;
    }
    case ProceduralMotion::Dance: {
      // With the default, the roll already stands at 10 * sin(1) = 8.4 degrees at phase 0, so a
      // fade-in is needed to soften the start.
      const float a = amplitude > 0.0f ? amplitude : 25.0f;
      o.euler.y = a * std::sin(kTau * phase);
      o.euler.z = 0.4f * a * std::sin(kTau * phase + 1.0f);
      o.position.y = 0.06f * std::abs(std::sin(2.0f * kTau * phase));
      break;
    }
    case ProceduralMotion::Bounce: {
      const float a = amplitude > 0.0f ? amplitude : 0.1f;
      o.position.y = a * (0.5f - 0.5f * std::cos(kTau * phase));
      break;
    }
    case ProceduralMotion::Spin: {
      o.euler.y = 360.0f * (phase - std::floor(phase));
      break;
    }
    case ProceduralMotion::Throw: {
      // Wind up backwards over the first 30 %, swing through forwards by 60 %, settle by the end.
      const float a = amplitude > 0.0f ? amplitude : 30.0f;
      const float p = std::clamp(phase, 0.0f, 1.0f);
      // Neighbouring pieces share their end values, so the angle never jumps. With the default 30
      // it is -15 at phase 0.3, 7.5 at 0.45, 30 at 0.6, 15 at 0.8 and 0 at 1. One-shots are not
      // faded, so this return to 0 is what ends the swing without a snap.
      float x;
      if (p < 0.3f) {
        x = -0.5f * a * Smooth(p / 0.3f);
      } else if (p < 0.6f) {
        x = -0.5f * a + 1.5f * a * Smooth((p - 0.3f) / 0.3f);
      } else {
        x = a * (1.0f - Smooth((p - 0.6f) / 0.4f));
      }
      o.euler.x = x;
      break;
    }
    case ProceduralMotion::Catch: {
      const float a = amplitude > 0.0f ? amplitude : 0.15f;
      const float s = std::sin(std::numbers::pi_v<float> * std::clamp(phase, 0.0f, 1.0f));
      o.scale = Vector3(a * s);
      o.position.y = -0.3f * a * s;
      break;
    }
  }
  return o;
}

// ---- Playing ----

void Animator::Awake() {
  values_.clear();
  for (const AnimatorParameter& p : parameters) {
    Value v{p.name, p.type, 0.0f};
    if (p.type == AnimatorParameterType::Bool) v.number = p.defaultBool ? 1.0f : 0.0f;
    if (p.type == AnimatorParameterType::Float || p.type == AnimatorParameterType::Int)
      v.number = p.defaultFloat;
    bool duplicate = false;
    // The first of several parameters with the same name wins.
    for (const Value& existing : values_) duplicate = duplicate || existing.name == v.name;
    if (!duplicate) values_.push_back(std::move(v));
  }
  awake_ = true;
}

Transform* Animator::TargetOf(const ProceduralAnimation& a) const {
  if (Transform* t = a.target.Get()) return t;
  if (Transform* t = model.Get()) return t;
  const Transform& self = transform();
  return self.childCount() > 0 ? &self.GetChild(0) : nullptr;
}

// Undoes Add when given the same offset. Add multiplies the rotation on the right, so the inverse
// must go on the right too. Moves made in between survive: 1 plus an offset of 0.2, moved by 3 to
// 4.2, comes back to 4.
void Animator::Remove(Transform& t, const Offset& o) {
  t.SetLocalPosition(t.localPosition() - o.position);
  t.SetLocalRotation(t.localRotation() * glm::inverse(Euler(o.euler)));
  // The lower bound must match the one in Add, or the division would not undo the multiplication:
  // an offset of 0.15 multiplies by 1.15 there and divides by 1.15 here.
  const Vector3 grow = Vector3(1.0f) + o.scale;
  // A pop never shrinks a model to nothing; guard the division all the same.
  t.SetLocalScale(t.localScale() / glm::max(grow, Vector3(1e-3f)));
}

void Animator::Add(Transform& t, const Offset& o) {
  t.SetLocalPosition(t.localPosition() + o.position);
  t.SetLocalRotation(t.localRotation() * Euler(o.euler));
  t.SetLocalScale(t.localScale() * glm::max(Vector3(1.0f) + o.scale, Vector3(1e-3f)));
}

void Animator::LateUpdate() {
  tracks_.resize(animations.size());
  const float dt = Time::deltaTime() * std::max(speed, 0.0f);
  for (std::size_t i = 0; i < animations.size(); ++i) {
    const ProceduralAnimation& a = animations[i];
    Track& track = tracks_[i];
    // Weight change for this step: dt 0.02 with fade 0.1 gives 0.2, so five steps reach full
    // weight. A fade of 0 switches at once.
    const float fadeRate = a.fade > 0.0f ? dt / a.fade : 1.0f;
    if (IsOneShot(a.motion)) {
      Value* trigger = Find(a.parameter, AnimatorParameterType::Trigger, true);
      if (trigger && trigger->number != 0.0f) {
        trigger->number = 0.0f;  // consumed by the animation it starts
        track.oneShotRunning = true;
        track.time = 0.0f;
        track.starts += 1;
      } else if (track.oneShotRunning) {
        track.time += dt;
      }
      // With a duration of 0 or less the run ends in the step that started it: the trigger is used
      // up and the start counted, but the weight stays 0.
      if (track.oneShotRunning && track.time >= std::max(a.duration, 0.0f))
        track.oneShotRunning = false;
      track.weight = track.oneShotRunning ? 1.0f : 0.0f;
    } else {
      // A looping motion may also be bound to a trigger: it then plays one cycle per trigger.
      bool on = false;
      // Both lookups are silent because either type is allowed; only when both fail does the last
      // branch ask again with the warning on.
      if (const Value* b = Find(a.parameter, AnimatorParameterType::Bool, false)) {
        on = b->number != 0.0f;
      } else if (Value* trigger = Find(a.parameter, AnimatorParameterType::Trigger, false)) {
        if (trigger->number != 0.0f) {
          trigger->number = 0.0f;
          track.oneShotRunning = true;
          track.time = 0.0f;
          track.starts += 1;
        }
        // The cycle ends when time * frequency reaches 1, after 0.5 s at frequency 2; the fade-out
        // follows it.
        on = track.oneShotRunning && track.time * a.frequency < 1.0f;
        if (!on) track.oneShotRunning = false;
      } else {
        Find(a.parameter, AnimatorParameterType::Bool, true);  // warns once
      }
      // Counts starts made by a Bool; triggered ones were counted above. A Bool switched back on
      // during its fade-out still has weight, so it resumes without a new count.
      if (on && track.weight == 0.0f && !track.oneShotRunning) track.starts += 1;
      track.weight = std::clamp(track.weight + (on ? fadeRate : -fadeRate), 0.0f, 1.0f);
      // Time runs on through the fade-out so the motion keeps moving as it weakens, then returns
      // to 0 so the next start begins at the top of the cycle.
      if (track.weight > 0.0f) {
        track.time += dt;
      } else {
        track.time = 0.0f;
      }
    }
  }
  Apply();
}

void Animator::Apply() {
  struct Sum {
    Transform* target;
    Offset offset;
    bool any;
  };
  std::vector<Sum> sums;
  for (std::size_t i = 0; i < animations.size(); ++i) {
    const ProceduralAnimation& a = animations[i];
    Transform* t = TargetOf(a);
    if (!t) continue;
    auto it = std::find_if(sums.begin(), sums.end(), [&](const Sum& s) { return s.target == t; });
    if (it == sums.end()) {
      // The target is listed even when nothing plays on it, so that the second loop can take back
      // what an earlier step added.
      sums.push_back(Sum{t, {}, false});
      it = sums.end() - 1;
    }
    const Track& track = tracks_[i];
    if (track.weight <= 0.0f) continue;
    // One-shots get a fraction of their duration, loops a growing cycle count: 0.1 s is phase 0.25
    // at duration 0.4, but 0.2 at frequency 2.
    const float phase = IsOneShot(a.motion) ? (a.duration > 0.0f ? track.time / a.duration : 1.0f)
                                            : track.time * a.frequency;
    const Offset o = Evaluate(a.motion, phase, a.amplitude);
    it->offset.position += o.position * track.weight;
    it->offset.euler += o.euler * track.weight;
    it->offset.scale += o.scale * track.weight;
    it->any = true;
  }
  std::erase_if(applied_, [](const Applied& a) { return !a.target; });
  for (const Sum& s : sums) {
    auto it = std::find_if(applied_.begin(), applied_.end(),
                           [&](const Applied& a) { return a.target.Get() == s.target; });
    // The old offset comes off before the new one goes on; otherwise offsets would pile up step by
    // step.
    if (it != applied_.end()) Remove(*s.target, it->offset);
    if (!s.any) {
      if (it != applied_.end()) applied_.erase(it);
      continue;
    }
    Add(*s.target, s.offset);
    if (it != applied_.end()) {
      it->offset = s.offset;
    } else {
      applied_.push_back(Applied{Handle<Transform>(*s.target), s.offset});
    }
  }
}

// Takes the offsets back here because no LateUpdate does so while disabled. Tracks go to rest but
// keep their start counts. values_ is untouched, so a Bool that is still true starts its motion
// again after re-enabling.
void Animator::OnDisable() {
  for (const Applied& a : applied_)
    if (Transform* t = a.target.Get()) Remove(*t, a.offset);
  applied_.clear();
  for (Track& t : tracks_) t = Track{0.0f, 0.0f, false, t.starts};
}

}  // namespace velmora::engine
