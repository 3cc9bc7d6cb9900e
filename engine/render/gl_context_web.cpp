// The browser's context: WebGL 2 (OpenGL ES 3.0) on the page's canvas through SDL's emscripten
// video driver. The canvas takes its size from the page's style sheet; SDL multiplies it by
// devicePixelRatio for the drawing buffer (SDL_WINDOW_ALLOW_HIGHDPI) and follows window resizes.
#include "engine/render/gl_context.h"

#include <SDL.h>

namespace velmora::engine {

GlContext::Made GlContext::CreateOffscreen(int, int) {
  return platform::Fail("a page renders only to its canvas");
}

GlContext::Made GlContext::Create(const std::string& title, int width, int height, bool hidden) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    return platform::Fail(std::string("SDL video could not start: ") + SDL_GetError());
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  // The canvas's own antialiasing (WebGL's "antialias" attribute).
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 4);
  const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE;
  SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED,
                                        SDL_WINDOWPOS_UNDEFINED, width, height, flags);
  if (!window) {
    std::string error = std::string("the canvas could not be used: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return platform::Fail(std::move(error));
  }
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    std::string error = std::string("WebGL 2 is not available: ") + SDL_GetError();
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return platform::Fail(std::move(error));
  }
  return Adopt(window, context, hidden);
}

// The browser presents the canvas when the frame callback returns.
void GlContext::Present() {}

}  // namespace velmora::engine
