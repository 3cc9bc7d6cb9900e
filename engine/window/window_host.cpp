/*
 * Opens a GL window, attaches presentation and sound to the runtime, then repeats one cycle: drain
 * SDL events, apply input, run a frame, present it. Failures to make the context, attach the
 * presentation or boot the scene end the run early, while a sound failure only logs a warning. The
 * context is declared before the devices, presentation and audio, so it is destroyed after them.
 */
#include "engine/window/window_host.h"

#include <cstdio>

#include <SDL.h>

#include "engine/audio/audio_output.h"
#include "engine/content.h"
#include "engine/headless_runner.h"
#include "engine/input/input_devices.h"
#include "engine/log.h"
#include "engine/render/gl_context.h"
#include "engine/render/render_system.h"
#include "engine/runtime.h"
#include "engine/screen.h"
#include "engine/ui/ui_system.h"
#include "engine/window/presentation.h"
#include "engine/window/window_events.h"

namespace velmora::engine {
namespace {

// Screen takes drawable pixels, the devices take window units, and the UI gets the ratio. A
// 540x960 window with a 1080x1920 drawable gives a pointer scale of 2. A zero window size skips
// the division and keeps the earlier scale.
void FollowWindowSize(const GlContext& context, InputDevices& devices, UiSystem* ui) {
  int w = 0, h = 0;
  context.DrawableSize(w, h);
  Screen::SetSize(w, h);
  int ww = 0, wh = 0;
  SDL_GetWindowSize(context.window(), &ww, &wh);
  devices.SetWindowSize(ww, wh);
  if (ui && ww > 0 && wh > 0)
    ui->SetPointerScale({static_cast<float>(w) / ww, static_cast<float>(h) / wh});
}

}  // namespace

int RunWindow(Runtime& runtime, const WindowOptions& options) {
  GlContext::Made made = GlContext::CreateWindowed(options.title, options.width, options.height);
  if (!made) {
    Debug::Write(LogType::Error, "Window", made.error());
    return 2;
  }
  std::unique_ptr<GlContext> context = std::move(made).value();
  InputDevices devices;
  FollowWindowSize(*context, devices, nullptr);
  Presentation presentation;
  if (platform::Result<void> attached =
          AttachPresentation(runtime, false, presentation, options.links);
      !attached) {
    Debug::Write(LogType::Error, "Window", attached.error());
    ReleasePresentation(presentation, options.links);
    return 2;
  }
  if (!presentation.warning.empty()) Debug::Write(LogType::Warning, "Window", presentation.warning);
  // Repeated because the first call had no UI to give a pointer scale to.
  FollowWindowSize(*context, devices, presentation.ui);
  if (options.firstScene >= 0 && !BootFirstScene(runtime, options.firstScene)) {
    ReleasePresentation(presentation, options.links);
    return 1;
  }

  AudioOutput audio;
  const std::filesystem::path root = runtime.content().root();
  // An empty root is passed on as it is; joining it would give a relative path, looked up from the
  // working directory.
  if (platform::Result<void> opened =
          audio.Open(root.empty() ? root : root / "resources" / "sounds");
      !opened) {
    Debug::Write(LogType::Warning, "Audio", opened.error() + " (playing silent)");
  } else if (options.links) {
    options.links->AttachAudio(audio);
  }

  WindowEvents events;
  long framesRun = 0;
  while (!events.closing && !runtime.quitRequested() &&
         (options.frames < 0 || framesRun < options.frames)) {
    SDL_Event event;
    // While minimised, sleep on the event queue instead of spinning.
    bool have =
        events.minimized ? SDL_WaitEventTimeout(&event, 100) != 0 : SDL_PollEvent(&event) != 0;
    while (have) {
      events.Handle(event, runtime, devices, presentation.ui);
      if (events.resized) {
        events.resized = false;
        FollowWindowSize(*context, devices, presentation.ui);
      }
      have = SDL_PollEvent(&event) != 0;
    }
    // Skips the frame count too, so time spent minimised uses up none of `options.frames`.
    if (events.closing || events.minimized) continue;
    devices.Apply();
    runtime.Frame();
    context->Present();
    ++framesRun;
  }
  // Objects go first (their OnDestroy may still touch the renderer's meshes), then the GL objects
  // while the context lives.
  runtime.Shutdown();
  // Mirrors the attach above, which happens only after a successful open.
  if (options.links && audio.isOpen()) options.links->ReleaseAudio(audio);
  ReleasePresentation(presentation, options.links);
  return runtime.fatalError().empty() ? 0 : 1;
}

}  // namespace velmora::engine
