#pragma once
// An OpenGL 3.3 core context on SDL2: in a visible window, or hidden for offscreen rendering.
//
// Offscreen works without any display when SDL's "offscreen" video driver is selected
// (SDL_VIDEODRIVER=offscreen; EGL with Mesa's software rasteriser). Callers that must not touch a
// display set that variable before creating the context; `CreateOffscreen` does so itself when no
// driver is chosen and no display is present.

#include <memory>
#include <string>

#include "platform/errors/result.h"

struct SDL_Window;

namespace velmora::engine {

class GlContext {
 public:
  ~GlContext();
  GlContext(const GlContext&) = delete;
  GlContext& operator=(const GlContext&) = delete;

  using Made = platform::Result<std::unique_ptr<GlContext>>;
  /// A resizable window of the given size in screen pixels, with vsync when available. A failure,
  /// with the reason, when SDL or GL cannot start.
  [[nodiscard]] static Made CreateWindowed(const std::string& title, int width, int height);
  /// A hidden window whose context renders into framebuffer objects; fails as CreateWindowed.
  [[nodiscard]] static Made CreateOffscreen(int width, int height);

  SDL_Window* window() const { return window_; }
  // Drawable size in pixels (may differ from the window size on high-density screens).
  void DrawableSize(int& width, int& height) const;
  void Present();
  bool offscreen() const { return offscreen_; }

 private:
  GlContext() = default;
  static Made Create(const std::string& title, int width, int height, bool hidden);
  static std::unique_ptr<GlContext> Adopt(SDL_Window* window, void* context, bool hidden);

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool offscreen_ = false;
};

}  // namespace velmora::engine
