#pragma once
// An OpenGL 3.3 core context on SDL2: in a visible window, or hidden for offscreen rendering.
//
// Offscreen works without any display when SDL's "offscreen" video driver is selected
// (SDL_VIDEODRIVER=offscreen; EGL with Mesa's software rasteriser). Callers that must not touch a
// display set that variable before creating the context; `CreateOffscreen` does so itself when no
// driver is chosen and no display is present.

#include <memory>
#include <string>

struct SDL_Window;

namespace velmora::engine {

class GlContext {
 public:
  ~GlContext();
  GlContext(const GlContext&) = delete;
  GlContext& operator=(const GlContext&) = delete;

  // A resizable window of the given size in screen pixels, with vsync when available.
  // Null (and the reason in `LastError()`) when SDL or GL cannot start.
  static std::unique_ptr<GlContext> CreateWindowed(const std::string& title, int width, int height);
  // A hidden window whose context renders into framebuffer objects.
  static std::unique_ptr<GlContext> CreateOffscreen(int width, int height);
  static const std::string& LastError();

  SDL_Window* window() const { return window_; }
  // Drawable size in pixels (may differ from the window size on high-density screens).
  void DrawableSize(int& width, int& height) const;
  void Present();
  bool offscreen() const { return offscreen_; }

 private:
  GlContext() = default;
  static std::unique_ptr<GlContext> Create(const std::string& title, int width, int height, bool hidden);
  static std::unique_ptr<GlContext> Adopt(SDL_Window* window, void* context, bool hidden);

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool offscreen_ = false;
};

}  // namespace velmora::engine
