// The browser's run. A page may not block, so there is no loop here: the browser calls Frame once
// per animation frame (emscripten_set_main_loop) and RunWindowed never returns to main; the end
// of the run (the quit path, the bot's result, the last flush) happens in End instead.
//  - The canvas follows the page's layout (index.html keeps it portrait) at devicePixelRatio.
//  - Sound starts with the first finger, mouse button or key, because browsers keep audio
//    silent until the player has touched the page.
//  - Hidden page (tab switched, phone locked): the pause callback, so the Core saves, and the
//    save folder is committed to the browser's storage; shown again: unpaused.
//  - ?fast=N (the page sets Module.framesPerTick, with fixed time): N game frames per animation
//    frame, the last of them drawn, so a test watches a whole autoplay run in a fraction of its
//    real time.
#include "runner/window_host.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include "engine/audio/audio_output.h"
#include "engine/content.h"
#include "engine/headless_runner.h"
#include "engine/input/input_devices.h"
#include "engine/log.h"
#include "engine/packages/links/package_links.h"
#include "engine/preferences.h"
#include "engine/render/gl_context.h"
#include "engine/render/render_system.h"
#include "engine/runtime.h"
#include "engine/screen.h"
#include "engine/ui/ui_system.h"
#include "engine/window/presentation.h"
#include "engine/window/window_events.h"
#include "platform/storage/durable_files.h"
#include "runner/game.h"

namespace velmora::runner {
namespace {

struct PageRun {
  engine::Runtime* runtime = nullptr;
  const Game* game = nullptr;
  bool autoplay = false;
  int framesPerTick = 1;
  std::unique_ptr<engine::GlContext> context;
  engine::InputDevices devices;
  engine::PackageLinks links;
  engine::Presentation presentation;
  engine::WindowEvents events;
  engine::AudioOutput audio;
  std::filesystem::path sounds;
  bool audioTried = false;
  bool hidden = false;
  bool ended = false;
};

void FollowCanvasSize(PageRun& run) {
  int w = 0, h = 0;
  run.context->DrawableSize(w, h);
  engine::Screen::SetSize(w, h);
  int ww = 0, wh = 0;
  SDL_GetWindowSize(run.context->window(), &ww, &wh);
  run.devices.SetWindowSize(ww, wh);
  if (run.presentation.ui && ww > 0 && wh > 0)
    run.presentation.ui->SetPointerScale({static_cast<float>(w) / ww, static_cast<float>(h) / wh});
}

void StartSound(PageRun& run) {
  run.audioTried = true;
  if (platform::Result<void> opened = run.audio.Open(run.sounds); !opened)
    engine::Debug::Write(engine::LogType::Warning, "Audio", opened.error() + " (playing silent)");
  else
    run.links.AttachAudio(run.audio);
}

bool IsFirstTouch(const SDL_Event& event) {
  return event.type == SDL_FINGERDOWN || event.type == SDL_MOUSEBUTTONDOWN ||
         event.type == SDL_KEYDOWN;
}

void End(PageRun& run) {
  run.ended = true;
  emscripten_cancel_main_loop();
  run.runtime->Shutdown();
  if (run.audio.isOpen()) {
    run.links.ReleaseAudio(run.audio);
    run.audio.Close();
  }
  engine::ReleasePresentation(run.presentation, &run.links);
  int code = run.runtime->fatalError().empty() ? 0 : 1;
  if (run.autoplay && code == 0) code = run.game->autoplay->ExitCode(*run.runtime);
  if (run.game->exitCode && code == 0) code = run.game->exitCode(*run.runtime);
  if (!engine::Preferences::Shared().Flush()) code = code == 0 ? 1 : code;
  platform::CommitFiles();
  // The page shows the run as over (and the browser test waits for this line).
  std::printf("run ended: exit code %d\n", code);
  std::fflush(stdout);
}

void Frame(void* data) {
  PageRun& run = *static_cast<PageRun*>(data);
  if (run.ended) return;
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    if (!run.audioTried && IsFirstTouch(event)) StartSound(run);
    run.events.Handle(event, *run.runtime, run.devices, run.presentation.ui);
    if (run.events.resized) {
      run.events.resized = false;
      FollowCanvasSize(run);
    }
  }
  if (run.events.closing || run.runtime->quitRequested()) {
    End(run);
    return;
  }
  // Only the last frame of a tick is drawn: the browser shows one picture per animation frame,
  // and drawing is what a page without a graphics card spends its time on.
  engine::RenderSystem* render = run.runtime->GetSystem<engine::RenderSystem>();
  for (int i = 0; i < run.framesPerTick; ++i) {
    if (render) render->SetEnabled(i + 1 == run.framesPerTick);
    run.devices.Apply();
    run.runtime->Frame();
    if (run.runtime->quitRequested()) {
      if (render) render->SetEnabled(true);
      End(run);
      return;
    }
  }
}

EM_BOOL OnVisibilityChange(int, const EmscriptenVisibilityChangeEvent* change, void* data) {
  PageRun& run = *static_cast<PageRun*>(data);
  const bool hidden = change->hidden != 0;
  if (run.ended || hidden == run.hidden) return EM_FALSE;
  run.hidden = hidden;
  if (hidden) run.devices.ReleaseAll();
  run.runtime->SendPause(hidden);
  if (hidden) {
    (void)engine::Preferences::Shared().Flush();
    platform::CommitFiles();
  }
  return EM_FALSE;
}

// The page is its own window host: there is no process to hand a run to, and the canvas is the
// only picture a page draws (the browser test takes its screenshots from the browser); there is
// no offscreen context and no file to write the frame to.
class PageHost final : public IWindowHost {
 public:
  bool present() const override { return true; }
  int Launch(const Game& game, char**) override {
    std::fprintf(stderr, "%s: the page is the window host\n", game.name.c_str());
    return 2;
  }
  int RunScreenshot(const Game&, engine::Runtime&, const CommandLine&, long,
                    engine::PresentationLinks&) override {
    engine::Debug::Write(engine::LogType::Error, "Window", "a page takes no screenshots of its own");
    return 2;
  }
  int RunWindowed(const Game& game, engine::Runtime& runtime, const CommandLine& options,
                  const std::string& notice) override;
};

}  // namespace

IWindowHost& ThisProgramsWindowHost() {
  static PageHost host;
  return host;
}

int PageHost::RunWindowed(const Game& game, engine::Runtime& runtime, const CommandLine& options,
                          const std::string& notice) {
  // No title bar to carry it: the notice goes above the game in the page.
  if (!notice.empty()) {
    EM_ASM({ if (Module.showNotice) Module.showNotice(UTF8ToString($0)); }, notice.c_str());
  }
  // Lives as long as the page: the browser keeps calling Frame after this function is left.
  auto* run = new PageRun();
  run->runtime = &runtime;
  run->game = &game;
  run->autoplay = options.autoplay;
  run->framesPerTick = std::max(1, EM_ASM_INT({ return Module.framesPerTick | 0; }));
  engine::GlContext::Made context =
      engine::GlContext::CreateWindowed(game.title.empty() ? game.name : game.title, 540, 960);
  if (!context) {
    engine::Debug::Write(engine::LogType::Error, "Window", context.error());
    return 2;
  }
  run->context = std::move(context).value();
  FollowCanvasSize(*run);
  if (platform::Result<void> attached =
          engine::AttachPresentation(runtime, false, run->presentation, &run->links);
      !attached) {
    engine::Debug::Write(engine::LogType::Error, "Window", attached.error());
    engine::ReleasePresentation(run->presentation, &run->links);
    return 2;
  }
  if (!run->presentation.warning.empty())
    engine::Debug::Write(engine::LogType::Warning, "Window", run->presentation.warning);
  FollowCanvasSize(*run);
  if (!engine::BootFirstScene(runtime, 0)) {
    engine::ReleasePresentation(run->presentation, &run->links);
    return 1;
  }
  const std::filesystem::path root = runtime.content().root();
  run->sounds = root.empty() ? root : root / "resources" / "sounds";
  emscripten_set_visibilitychange_callback(run, EM_FALSE, OnVisibilityChange);
  // The page's main(): control goes to the browser here and does not come back.
  emscripten_set_main_loop_arg(Frame, run, 0, 1);
  return 0;
}

}  // namespace velmora::runner
