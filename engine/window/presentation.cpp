#include "engine/window/presentation.h"

#include "engine/game_object.h"
#include "engine/packages/cameras/camera_brain.h"
#include "engine/packages/feedback/feedback_player.h"
#include "engine/packages/touch/touch.h"
#include "engine/physics/physics_system.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/runtime.h"
#include "engine/ui/ui_system.h"

namespace velmora::engine {

bool AttachPresentation(Runtime& runtime, bool offscreen, Presentation& out, std::string& error) {
  TouchSystem::Of(runtime);
  RenderSystem* render = runtime.GetSystem<RenderSystem>();
  if (!render) render = &runtime.AddSystem<RenderSystem>(offscreen);
  if (!render->Initialize()) {
    error = "the renderer could not start: " + render->errorText();
    return false;
  }
  UiSystem& ui = UiSystem::Of(runtime);
  if (!ui.InitializeGraphics()) error = "the user interface could not start its renderer";
  ui.console().SetCounter("Bodies", [&runtime]() -> long {
    PhysicsSystem* physics = runtime.GetSystem<PhysicsSystem>();
    return physics ? physics->world().BodyCount() : 0;
  });
  render->SetViewAdjuster([](CameraView& view) {
    // The brain moves the camera's object; its lens (field of view) comes from the blend.
    Camera* camera = Camera::main();
    CameraBrain* brain = camera ? camera->GetComponent<CameraBrain>() : nullptr;
    if (brain && brain->isActiveAndEnabled() && brain->ActiveCamera())
      view.fieldOfView = brain->OutputState().fieldOfView;
  });
  out.particlesHandler = FeedbackPlayer::OnParticles.Add([render](const ParticleRequest& r) {
    render->EmitBurst({r.player,
                       r.position,
                       r.count,
                       {r.color.r, r.color.g, r.color.b, r.color.a},
                       r.size,
                       r.speed,
                       r.lifetime});
  });
  out.stopHandler =
      FeedbackPlayer::OnStop.Add([render](std::int64_t player) { render->StopBursts(player); });
  out.feedbackHooked = true;
  out.render = render;
  out.ui = &ui;
  return true;
}

void ReleasePresentation(Presentation& presentation) {
  if (presentation.feedbackHooked && presentation.render) {
    FeedbackPlayer::OnParticles.Remove(presentation.particlesHandler);
    FeedbackPlayer::OnStop.Remove(presentation.stopHandler);
    presentation.feedbackHooked = false;
  }
  if (presentation.ui) presentation.ui->ReleaseGraphics();
  if (presentation.render) presentation.render->ReleaseGraphics();
}

}  // namespace velmora::engine
