/*
 * Plays a player's configured effects at once or after their delays. Play hands each entry to Fire
 * or queues it in pending_, and Update advances the player's own clock and fires what has come
 * due. Sounds, particles and stops leave as events for listeners, while shakes, haptics, scale
 * punches and slow motion call their systems directly. Slow motions share one list per runtime, so
 * players slowing time together agree on a single scale. Stop raises the stops_ counter, which
 * Play and Update compare after each effect, because a listener may stop the player in the middle
 * of either loop.
 */
#include "engine/packages/feedback/feedback_player.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "engine/game_object.h"
#include "engine/packages/cameras/camera_brain.h"
#include "engine/packages/feedback/sound_switch.h"
#include "engine/packages/time_scale/time_scale_manager.h"
#include "engine/register_types.h"
#include "engine/runtime_owned.h"
#include "engine/system.h"
#include "engine/time.h"
#include "platform/registry/type_registry.h"

namespace velmora::engine {

namespace {

// The events of the feedback players of one runtime, and the slow motions running in it.
struct FeedbackEvents : System {
  platform::Event<const SoundRequest&> sound;
  platform::Event<const ParticleRequest&> particles;
  platform::Event<std::int64_t> stop;
  // Player instance id and its time scale, for each player whose slow motion runs. The slowest
  // one holds time: a cut's short hit-stop that ends (or whose target is destroyed) while the
  // win's slow motion runs must not put time back to normal under it.
  std::vector<std::pair<std::int64_t, float>> slowMotions;
};

// The minimum starts at 1, so an empty list restores normal speed and an entry above 1 never
// speeds time up. With 0.2 and 0.5 running the scale is 0.2; when the first ends it becomes 0.5,
// and when both have ended, 1.
void ApplySlowest(const std::vector<std::pair<std::int64_t, float>>& running) {
  float scale = 1.0f;
  for (const auto& [player, s] : running) scale = std::min(scale, s);
  if (TimeScaleManager* manager = TimeScaleManager::Find()) {
    manager->SetTargetTimeScale(scale);
  } else {
    Time::SetTimeScale(std::max(scale, 0.0f));
  }
}

// Keeps at most one entry per player: the old one is erased before the new one goes in, so a
// repeated slow motion replaces the earlier instead of stacking. An empty scale only removes.
// Negative scales are held at 0.
void SetSlowMotion(std::int64_t player, std::optional<float> scale) {
  auto& running = RuntimeOwned<FeedbackEvents>().slowMotions;
  std::erase_if(running, [player](const auto& entry) { return entry.first == player; });
  if (scale) running.emplace_back(player, std::max(*scale, 0.0f));
  ApplySlowest(running);
}

}  // namespace

// The front stores a function, not an event, so the event is looked up in the runtime's
// FeedbackEvents when needed. The auto& return type matters: plain auto would return by value
// instead of referring to the shared event.
const platform::EventFront<const SoundRequest&> FeedbackPlayer::OnSound{
    []() -> auto& {return RuntimeOwned<FeedbackEvents>().sound;
}  // namespace velmora::engine
}
;
const platform::EventFront<const ParticleRequest&> FeedbackPlayer::OnParticles{
    []() -> auto& {return RuntimeOwned<FeedbackEvents>().particles;
}
}
;
const platform::EventFront<std::int64_t> FeedbackPlayer::OnStop{
    []() -> auto& {return RuntimeOwned<FeedbackEvents>().stop;
}
}
;

// The strings in these Reflect functions are the names content uses, so renaming one breaks the
// assets that set it, even if the C++ member keeps its name.
void SoundFeedback::Reflect(platform::TypeBuilder<SoundFeedback>& t) {
  t.Field("clip", &SoundFeedback::clip)
      .Field("volume", &SoundFeedback::volume)
      .Field("pitch", &SoundFeedback::pitch)
      .Field("pitchRise", &SoundFeedback::pitchRise)
      .Field("volumeRise", &SoundFeedback::volumeRise)
      .Field("loop", &SoundFeedback::loop)
      .Field("delay", &SoundFeedback::delay);
}

void ParticleFeedback::Reflect(platform::TypeBuilder<ParticleFeedback>& t) {
  t.Field("effect", &ParticleFeedback::effect)
      .Field("at", &ParticleFeedback::at)
      .Field("offset", &ParticleFeedback::offset)
      .Field("count", &ParticleFeedback::count)
      .Field("color", &ParticleFeedback::color)
      .Field("size", &ParticleFeedback::size)
      .Field("speed", &ParticleFeedback::speed)
      .Field("lifetime", &ParticleFeedback::lifetime)
      .Field("delay", &ParticleFeedback::delay);
}

void CameraShakeFeedback::Reflect(platform::TypeBuilder<CameraShakeFeedback>& t) {
  t.Field("amplitude", &CameraShakeFeedback::amplitude)
      .Field("frequency", &CameraShakeFeedback::frequency)
      .Field("duration", &CameraShakeFeedback::duration)
      .Field("delay", &CameraShakeFeedback::delay);
}

void HapticFeedback::Reflect(platform::TypeBuilder<HapticFeedback>& t) {
  t.Field("type", &HapticFeedback::type)
      .Field("amplitude", &HapticFeedback::amplitude)
      .Field("duration", &HapticFeedback::duration)
      .Field("delay", &HapticFeedback::delay);
}

void ScalePunchFeedback::Reflect(platform::TypeBuilder<ScalePunchFeedback>& t) {
  t.Field("target", &ScalePunchFeedback::target)
      .Field("punch", &ScalePunchFeedback::punch)
      .Field("duration", &ScalePunchFeedback::duration)
      .Field("vibrato", &ScalePunchFeedback::vibrato)
      .Field("elasticity", &ScalePunchFeedback::elasticity)
      .Field("delay", &ScalePunchFeedback::delay);
}

void SlowMotionFeedback::Reflect(platform::TypeBuilder<SlowMotionFeedback>& t) {
  t.Field("timeScale", &SlowMotionFeedback::timeScale)
      .Field("duration", &SlowMotionFeedback::duration)
      .Field("delay", &SlowMotionFeedback::delay);
}

// Play is overloaded, so the cast is needed to pick the version without arguments; the bare member
// address would be ambiguous.
void FeedbackPlayer::Reflect(platform::TypeBuilder<FeedbackPlayer>& type) {
  type.Base<Behaviour>()
      .Field("sounds", &FeedbackPlayer::sounds)
      .Field("particles", &FeedbackPlayer::particles)
      .Field("cameraShakes", &FeedbackPlayer::cameraShakes)
      .Field("haptics", &FeedbackPlayer::haptics)
      .Field("scalePunches", &FeedbackPlayer::scalePunches)
      .Field("slowMotion", &FeedbackPlayer::slowMotion)
      .Field("ignoreTimeScale", &FeedbackPlayer::ignoreTimeScale)
      .Method("Play", static_cast<void (FeedbackPlayer::*)()>(&FeedbackPlayer::Play))
      .Method("Stop", &FeedbackPlayer::Stop);
}

// The packages this one builds on register first. When BeginAssembly yields nothing, the function
// leaves without registering the feedback types.
void RegisterFeedbackTypes(platform::TypeRegistry& registry) {
  RegisterEngineTypes(registry);
  RegisterHapticsTypes(registry);
  RegisterCameraTypes(registry);
  RegisterTimeScaleTypes(registry);
  auto assembly = registry.BeginAssembly("velmora.engine.feedback");
  if (!assembly) return;
  assembly->Type<SoundFeedback>("SoundFeedback");
  assembly->Type<ParticleFeedback>("ParticleFeedback");
  assembly->Type<CameraShakeFeedback>("CameraShakeFeedback");
  assembly->Type<HapticFeedback>("HapticFeedback");
  assembly->Type<ScalePunchFeedback>("ScalePunchFeedback");
  assembly->Type<SlowMotionFeedback>("SlowMotionFeedback");
  assembly->Type<FeedbackPlayer>("FeedbackPlayer");
}

float FeedbackPlayer::Clock() const {
  return clock_;
}

// Entries without a delay fire before Play returns, so listeners run inside this call. A second
// Play does not cancel the first: its delayed entries join the queue, and busyUntil_ only moves
// later.
void FeedbackPlayer::Play(float intensity) {
  intensity_ = std::clamp(intensity, 0.0f, 1.0f);
  const float now = Clock();
  float end = now;
  const std::uint32_t generation = stops_;
  auto schedule = [&](Kind kind, std::size_t count, auto delayOf, auto lengthOf) {
    for (std::size_t i = 0; i < count; ++i) {
      // This return leaves only the current schedule call, but the later calls meet the same test
      // on their first entry, so nothing more fires or is queued.
      if (stops_ != generation) return;  // a hook stopped the player inside this Play
      const float delay = std::max(delayOf(i), 0.0f);
      // The end covers delay plus length: at clock 3, a burst with delay 0.2 and lifetime 0.5
      // keeps the player busy until 3.7. Sounds and slow motions pass length 0, as looping_ and
      // slowing_ cover those that go on.
      end = std::max(end, now + delay + std::max(lengthOf(i), 0.0f));
      if (delay <= 0.0f) {
        Fire(kind, i);
      } else {
        pending_.push_back({kind, i, now + delay});
      }
    }
  };
  schedule(
      Kind::Sound, sounds.size(), [&](std::size_t i) { return sounds[i].delay; },
      [](std::size_t) { return 0.0f; });
  schedule(
      Kind::Particles, particles.size(), [&](std::size_t i) { return particles[i].delay; },
      [&](std::size_t i) { return particles[i].lifetime; });
  schedule(
      Kind::Shake, cameraShakes.size(), [&](std::size_t i) { return cameraShakes[i].delay; },
      [&](std::size_t i) { return cameraShakes[i].duration; });
  schedule(
      Kind::Haptic, haptics.size(), [&](std::size_t i) { return haptics[i].delay; },
      [&](std::size_t i) { return haptics[i].duration; });
  schedule(
      Kind::Punch, scalePunches.size(), [&](std::size_t i) { return scalePunches[i].delay; },
      [&](std::size_t i) { return scalePunches[i].duration; });
  schedule(
      Kind::SlowMotion, slowMotion.size(), [&](std::size_t i) { return slowMotion[i].delay; },
      [](std::size_t) { return 0.0f; });
  // After a stop the value written by Stop must stand, or IsPlaying would report effects that were
  // cancelled.
  if (stops_ == generation) busyUntil_ = std::max(busyUntil_, end);
}

void FeedbackPlayer::Fire(Kind kind, std::size_t index) {
  const std::int64_t id = instanceId();
  // The lists may have been edited between Play and a delayed effect: skip entries that went.
  const std::size_t sizes[] = {sounds.size(),  particles.size(),    cameraShakes.size(),
                               haptics.size(), scalePunches.size(), slowMotion.size()};
  // The kind is used as an index into sizes, so the enumerators of Kind and this array must keep
  // the same order.
  if (index >= sizes[static_cast<int>(kind)]) return;
  switch (kind) {
    case Kind::Sound: {
      const SoundFeedback& s = sounds[index];
      // With the switch off the sound is dropped, not postponed, and looping_ stays as it was, so
      // a muted loop does not make the player count as playing.
      if (!SoundSwitch::IsOn()) break;
      if (s.loop) looping_ = true;
      // volumeRise is the share of the volume that depends on intensity: volume 0.8, rise 0.5 and
      // intensity 0.4 give 0.8 * (1 - 0.5 + 0.2) = 0.56. A delayed sound reads intensity_ when it
      // fires, so a later Play changes it too.
      const float volume = s.volume * (1.0f - s.volumeRise + s.volumeRise * intensity_);
      const float pitch = s.pitch * (1.0f + s.pitchRise * intensity_);
      OnSound.Raise(
          SoundRequest{id, s.clip, transform().position(), std::max(volume, 0.0f), pitch, s.loop});
      break;
    }
    case Kind::Particles: {
      const ParticleFeedback& p = particles[index];
      const Transform* at = p.at.Get();
      const Vector3 origin = at ? at->position() : transform().position();
      // The offset is added along the world axes; the rotation of the anchor does not turn it.
      OnParticles.Raise(ParticleRequest{id, p.effect, origin + p.offset, p.count, p.color, p.size,
                                        p.speed, p.lifetime});
      break;
    }
    case Kind::Shake: {
      const CameraShakeFeedback& c = cameraShakes[index];
      if (CameraBrain* brain = CameraBrain::Main())
        brain->AddShake({c.amplitude, c.frequency, c.duration});
      break;
    }
    case Kind::Haptic: {
      const HapticFeedback& h = haptics[index];
      Haptics::Play(HapticPulse{h.type, h.amplitude, h.duration});
      break;
    }
    case Kind::Punch: {
      const ScalePunchFeedback& p = scalePunches[index];
      // punches_ runs parallel to scalePunches, one handle per entry. It only grows, so handles of
      // running punches are kept when the list shrinks.
      if (punches_.size() < scalePunches.size()) punches_.resize(scalePunches.size());
      // The punch oscillates around the scale it starts from: finish the previous one first.
      punches_[index].Complete();
      Transform* target = p.target ? p.target.Get() : &transform();
      if (!target) break;
      punches_[index] = Tweens::PunchScale(*target, p.punch, p.duration, p.vibrato, p.elasticity);
      break;
    }
    case Kind::SlowMotion: {
      const SlowMotionFeedback& m = slowMotion[index];
      SetSlowMotion(id, m.timeScale);
      slowing_ = true;
      // The end is measured in unscaled time because the effect slows game time itself: 0.5 s of
      // game time at scale 0.1 would last 5 real seconds, and at scale 0 it would never pass.
      // Without a duration, -1 marks a slow motion that lasts until it is replaced or ended by
      // Stop or OnDestroy.
      slowEndsAt_ = m.duration > 0.0f ? Time::unscaledTime() + m.duration : -1.0;
      if (m.duration > 0.0f) {
        // A value tween on unscaled time ends it even while this object is inactive.
        Handle<FeedbackPlayer> self(this);
        // This copy identifies the slow motion the tween belongs to. A later one overwrites
        // slowEndsAt_, the values differ, and the older tween then finishes without effect.
        const double endsAt = slowEndsAt_;
        Tweens::Value(0.0f, 1.0f, m.duration, [](float) {})
            .SetUpdateUnscaled(true)
            .OnComplete([self, endsAt] {
              FeedbackPlayer* player = self.Get();
              // A later slow motion of this player replaced the end time: leave it running.
              if (player && player->slowing_ && player->slowEndsAt_ == endsAt)
                player->EndSlowMotion();
            });
      }
      break;
    }
  }
}

// Does nothing unless this player is slowing time, so Stop, OnDestroy and the tween may each call
// it in any order.
void FeedbackPlayer::EndSlowMotion() {
  if (!slowing_) return;
  slowing_ = false;
  slowEndsAt_ = -1;
  SetSlowMotion(instanceId(), std::nullopt);
}

void FeedbackPlayer::Stop() {
  // The counter goes up first, so a Play or Update loop further up the call stack ends once
  // control returns to it. OnStop is raised last, when the state is already cleared, so a listener
  // that calls Play starts afresh and its new effects are kept.
  ++stops_;
  pending_.clear();
  for (TweenHandle& punch : punches_) punch.Complete();
  EndSlowMotion();
  looping_ = false;
  busyUntil_ = Clock();
  OnStop.Raise(instanceId());
}

bool FeedbackPlayer::IsPlaying() const {
  return !pending_.empty() || Clock() < busyUntil_ || looping_ || slowing_;
}

void FeedbackPlayer::Update() {
  // The clock advances even with nothing queued, since IsPlaying compares it with busyUntil_.
  // Delays therefore stand still while Update is not being called.
  clock_ += ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime();
  if (pending_.empty()) return;
  // Fire in due order; an effect may Stop or Play this player, so take the due ones out first.
  std::vector<Pending> due;
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (it->due <= clock_) {
      due.push_back(*it);
      it = pending_.erase(it);
    } else {
      ++it;
    }
  }
  // The sort is stable so that effects due at the same moment keep their queue order, which within
  // one Play is sounds, particles, shakes, haptics, punches, slow motions.
  std::stable_sort(due.begin(), due.end(),
                   [](const Pending& a, const Pending& b) { return a.due < b.due; });
  const std::uint32_t generation = stops_;
  for (const Pending& p : due) {
    if (stops_ != generation) break;  // a hook stopped this player: the rest is cancelled too
    Fire(p.kind, p.index);
  }
}

void FeedbackPlayer::OnDestroy() {
  // A loop has no end of its own: left playing, it would outlive its scene (a level restarted
  // from the pause overlay at full charge kept humming forever). One-shot sounds and bursts may
  // finish: a cut target goes at once, its sparks still fly.
  if (looping_) {
    looping_ = false;
    OnStop.Raise(instanceId());
  }
  // The shared list would otherwise keep this player's entry and hold time slow after it is gone.
  EndSlowMotion();
  for (TweenHandle& punch : punches_) punch.Complete();
}

}  // namespace velmora::engine
