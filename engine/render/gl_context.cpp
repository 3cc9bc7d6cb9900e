#include "engine/render/gl_context.h"

#include <cstdlib>

#include <SDL.h>
#include <epoxy/gl.h>

namespace velmora::engine {
namespace {
std::string& ErrorText() {
  static std::string text;
  return text;
}
}  // namespace

const std::string& GlContext::LastError() { return ErrorText(); }

std::unique_ptr<GlContext> GlContext::CreateWindowed(const std::string& title, int width, int height) {
  return Create(title, width, height, false);
}

std::unique_ptr<GlContext> GlContext::CreateOffscreen(int width, int height) {
  if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
  }
  return Create("offscreen", width, height, true);
}

std::unique_ptr<GlContext> GlContext::Create(const std::string& title, int width, int height, bool hidden) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    ErrorText() = std::string("SDL video could not start: ") + SDL_GetError();
    return nullptr;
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
    ErrorText() = std::string("window could not be created: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    ErrorText() = std::string("OpenGL 3.3 core context could not be created: ") + SDL_GetError();
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  if (epoxy_gl_version() < 33) {
    ErrorText() = "OpenGL 3.3 is not available";
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  if (!hidden) SDL_GL_SetSwapInterval(1);
  std::unique_ptr<GlContext> result(new GlContext());
  result->window_ = window;
  result->context_ = context;
  result->offscreen_ = hidden;
  return result;
}

GlContext::~GlContext() {
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void GlContext::DrawableSize(int& width, int& height) const {
  SDL_GL_GetDrawableSize(window_, &width, &height);
}

void GlContext::Present() { SDL_GL_SwapWindow(window_); }

}  // namespace velmora::engine
