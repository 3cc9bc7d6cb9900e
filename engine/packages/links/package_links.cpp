/*
 * Connects the static events of the feedback, sound switch and soundtrack packages to a render
 * system and an audio output. Picture and sound are attached and released separately, each with
 * its own handler ids and its own mark of being attached. The handlers hold the render system or
 * the audio output by address, so they have to be removed before that object goes away.
 */
#include "engine/packages/links/package_links.h"

#include "engine/audio/audio_output.h"
#include "engine/game_object.h"
#include "engine/packages/cameras/camera_brain.h"
#include "engine/packages/feedback/feedback_player.h"
#include "engine/packages/feedback/sound_switch.h"
#include "engine/packages/feedback/soundtrack.h"
#include "engine/packages/touch/touch.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/runtime.h"

namespace velmora::engine {

namespace {

// The effect's name picks how its particles fly; any other name is a plain burst.
BurstShape BurstShapeOf(const std::string& effect) {
  if (effect == "ring" || effect == "shockwave") return BurstShape::Ring;
  if (effect == "confetti") return BurstShape::Confetti;
  return BurstShape::Burst;
}

}  // namespace

PackageLinks::~PackageLinks() {
  if (audio_) ReleaseAudio(*audio_);
  if (feedbackHooked_) {
    FeedbackPlayer::OnParticles.Remove(particlesHandler_);
    FeedbackPlayer::OnStop.Remove(stopHandler_);
  }
}

void PackageLinks::Prepare(Runtime& runtime) {
  TouchSystem::Of(runtime);
}

void PackageLinks::Attach(Runtime&, Presentation& presentation) {
  RenderSystem* render = presentation.render;
  render->SetViewAdjuster([](CameraView& view) {
    // The brain moves the camera's object; its lens (field of view) comes from the blend.
    Camera* camera = Camera::main();
    // Without a main camera, or a brain on it that is enabled and has an active camera, the view
    // keeps the field of view it came with.
    CameraBrain* brain = camera ? camera->GetComponent<CameraBrain>() : nullptr;
    if (brain && brain->isActiveAndEnabled() && brain->ActiveCamera())
      view.fieldOfView = brain->OutputState().fieldOfView;
  });
  particlesHandler_ = FeedbackPlayer::OnParticles.Add([render](const ParticleRequest& r) {
    render->EmitBurst({r.player,
                       r.position,
                       r.count,
                       {r.color.r, r.color.g, r.color.b, r.color.a},
                       r.size,
                       r.speed,
                       r.lifetime,
                       BurstShapeOf(r.effect)});
  });
  stopHandler_ =
      FeedbackPlayer::OnStop.Add([render](std::int64_t player) { render->StopBursts(player); });
  feedbackHooked_ = true;
}

void PackageLinks::Release(Presentation&) {
  // Makes a repeated Release harmless, and the destructor skips the removal after one.
  if (!feedbackHooked_) return;
  FeedbackPlayer::OnParticles.Remove(particlesHandler_);
  FeedbackPlayer::OnStop.Remove(stopHandler_);
  feedbackHooked_ = false;
}

void PackageLinks::AttachAudio(AudioOutput& audio) {
  // The handler ids below are about to be overwritten; without this release the previous output's
  // handlers could no longer be removed.
  if (audio_) ReleaseAudio(*audio_);
  audio_ = &audio;
  soundHandler_ = FeedbackPlayer::OnSound.Add(
      [&audio](const SoundRequest& r) { audio.Play(r.player, r.clip, r.volume, r.pitch, r.loop); });
  soundStopHandler_ =
      FeedbackPlayer::OnStop.Add([&audio](std::int64_t player) { audio.Stop(player); });
  auto follow = [&audio] {
    // Off is passed on as volume 0: switched off at 0.8 gives 0, and switching on again brings
    // back 0.8.
    audio.SetVolume(SoundSwitch::IsOn() ? SoundSwitch::Volume() : 0.0f);
    audio.SetMusicVolume(SoundSwitch::MusicOn() ? SoundSwitch::MusicVolume() : 0.0f);
  };
  switchHandler_ = SoundSwitch::OnChanged.Add(follow);
  // The event reports later changes only, so the current settings are applied once here, as
  // track() does for the soundtrack below.
  follow();
  auto track = [&audio] {
    const SoundtrackRequest& now = Soundtrack::Current();
    audio.SetSoundtrack(now.music, now.musicVolume, now.ambience, now.ambienceVolume);
  };
  soundtrackHandler_ = Soundtrack::OnChanged.Add(track);
  track();
}

void PackageLinks::ReleaseAudio(AudioOutput& audio) {
  // Releasing an output that has already been replaced does nothing, so the current one keeps its
  // handlers.
  if (audio_ != &audio) return;
  FeedbackPlayer::OnSound.Remove(soundHandler_);
  FeedbackPlayer::OnStop.Remove(soundStopHandler_);
  SoundSwitch::OnChanged.Remove(switchHandler_);
  Soundtrack::OnChanged.Remove(soundtrackHandler_);
  audio_ = nullptr;
}

}  // namespace velmora::engine
