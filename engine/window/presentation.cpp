/*
 * Starts the renderer, then the user interface, and frees their GL objects in the reverse order. A
 * renderer failure ends the set-up with an error; a user interface failure only leaves a warning.
 * The pointers in `out` are filled after both steps, so after a failed start on a fresh
 * Presentation the release finds null and skips everything.
 */
#include "engine/window/presentation.h"

#include "engine/physics/physics_system.h"
#include "engine/render/render_system.h"
#include "engine/runtime.h"
#include "engine/ui/ui_system.h"

namespace velmora::engine {

platform::Result<void> AttachPresentation(Runtime& runtime, bool offscreen, Presentation& out,
                                          PresentationLinks* links) {
  if (links) links->Prepare(runtime);
  RenderSystem* render = runtime.GetSystem<RenderSystem>();
  // A render system already on the runtime is reused, and `offscreen` is then ignored.
  if (!render) render = &runtime.AddSystem<RenderSystem>(offscreen);
  if (platform::Result<void> started = render->Initialize(); !started)
    return platform::Fail("the renderer could not start: " + started.error());
  UiSystem& ui = UiSystem::Of(runtime);
  if (!ui.InitializeGraphics()) out.warning = "the user interface could not start its renderer";
  ui.console().SetCounter("Bodies", [&runtime]() -> long {
    PhysicsSystem* physics = runtime.GetSystem<PhysicsSystem>();
    return physics ? physics->world().BodyCount() : 0;
  });
  out.render = render;
  out.ui = &ui;
  if (links) links->Attach(runtime, out);
  return {};
}

void ReleasePresentation(Presentation& presentation, PresentationLinks* links) {
  if (links && presentation.render) links->Release(presentation);
  if (presentation.ui) presentation.ui->ReleaseGraphics();
  if (presentation.render) presentation.render->ReleaseGraphics();
}

}  // namespace velmora::engine
