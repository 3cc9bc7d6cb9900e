/*
 * Runs a game offscreen and writes its final state as a PNG. The result is 0 on success, 1 when
 * the first scene does not boot, the run ends in a fatal error or the image cannot be written, and
 * 2 when the context or the renderer cannot start. The context is a local that outlives every
 * ReleasePresentation call, which needs it to free GL objects.
 */
#include "engine/window/screenshot.h"

#include "engine/headless_runner.h"
#include "engine/log.h"
#include "engine/render/gl_context.h"
#include "engine/render/render_system.h"
#include "engine/runtime.h"
#include "engine/screen.h"
#include "engine/ui/ui_system.h"
#include "engine/window/presentation.h"

namespace velmora::engine {

int RunScreenshot(Runtime& runtime, const ScreenshotOptions& options) {
  GlContext::Made made = GlContext::CreateOffscreen(options.width, options.height);
  if (!made) {
    Debug::Write(LogType::Error, "Screenshot", made.error());
    return 2;
  }
  std::unique_ptr<GlContext> context = std::move(made).value();
  Screen::SetSize(options.width, options.height);
  Presentation presentation;
  if (platform::Result<void> attached =
          AttachPresentation(runtime, true, presentation, options.links);
      !attached) {
    Debug::Write(LogType::Error, "Screenshot", attached.error());
    ReleasePresentation(presentation, options.links);
    return 2;
  }
  if (options.firstScene >= 0 && !BootFirstScene(runtime, options.firstScene)) {
    ReleasePresentation(presentation, options.links);
    return 1;
  }

  presentation.render->SetEnabled(false);
  // A negative frame count runs until the game asks to quit; 0 captures the state without running
  // a frame.
  for (long i = 0; (options.frames < 0 || i < options.frames) && !runtime.quitRequested(); ++i)
    runtime.Frame();
  // The final state, drawn once: what the next displayed frame would show.
  presentation.render->SetEnabled(true);
  presentation.render->Render(runtime);
  presentation.ui->Render(runtime);
  const Image image = presentation.render->Capture();
  // A fatal error sets the code but does not stop the image from being written.
  int code = runtime.fatalError().empty() ? 0 : 1;
  if (!image.WritePng(options.path.string())) {
    Debug::Write(LogType::Error, "Screenshot", "could not write '" + options.path.string() + "'");
    code = 1;
  }
  runtime.Shutdown();
  ReleasePresentation(presentation, options.links);
  return code;
}

}  // namespace velmora::engine
