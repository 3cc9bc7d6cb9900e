// What the desktop's and the browser's contexts share once SDL has a window and a context; how
// each makes them is in gl_context.cpp and gl_context_web.cpp.
#include <SDL.h>

#include "engine/render/gl_context.h"

namespace velmora::engine {

GlContext::Made GlContext::CreateWindowed(const std::string& title, int width, int height) {
  return Create(title, width, height, false);
}

std::unique_ptr<GlContext> GlContext::Adopt(SDL_Window* window, void* context, bool hidden) {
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

}  // namespace velmora::engine
