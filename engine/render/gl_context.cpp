#include "engine/render/gl_context.h"

#include <cstdlib>
#include <cstring>

#include <SDL.h>
#include <epoxy/gl.h>

namespace velmora::engine {

GlContext::Made GlContext::CreateOffscreen(int width, int height) {
  if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
  }
  return Create("offscreen", width, height, true);
}

GlContext::Made GlContext::Create(const std::string& title, int width, int height, bool hidden) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    return platform::Fail(std::string("SDL video could not start: ") + SDL_GetError());
  }
  // Without a display SDL falls back to a driver that shows nothing: a window there would render
  // unseen for as long as nobody stops it. Only a caller that chose such a driver gets one.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!hidden && !std::getenv("SDL_VIDEODRIVER") && driver &&
      (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
    std::string error = std::string("no display found (SDL could only start its \"") + driver +
                        "\" video driver, which shows nothing; SDL_VIDEODRIVER=" + driver +
                        " asks for it)";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return platform::Fail(std::move(error));
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  // A window is drawn into directly: ask for multisampling there (offscreen frames have their own).
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, hidden ? 0 : 1);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, hidden ? 0 : 4);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_RESIZABLE;
  SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        width, height, flags);
  if (!window && !hidden) {
    // No multisampled visual here: a plain window is better than none.
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
    window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                              height, flags);
  }
  if (!window) {
    std::string error = std::string("window could not be created: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return platform::Fail(std::move(error));
  }
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    std::string error =
        std::string("OpenGL 3.3 core context could not be created: ") + SDL_GetError();
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return platform::Fail(std::move(error));
  }
  if (epoxy_gl_version() < 33) {
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return platform::Fail("OpenGL 3.3 is not available");
  }
  if (!hidden) SDL_GL_SetSwapInterval(1);
  return Adopt(window, context, hidden);
}

void GlContext::Present() { SDL_GL_SwapWindow(window_); }

}  // namespace velmora::engine
