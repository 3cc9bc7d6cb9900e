#pragma once
// UiSystem: the frame hook of the user interface. It
//  - claims every finger that lands on an interactable element (a pointer handler under the
//    topmost raycast-target graphic, not a switched-off button): that finger is the UI's until it
//    lifts and gameplay never sees it (engine/packages/touch). A press goes to the topmost
//    raycast-target graphic under the finger, a release over the same handler object is a click
//    (pointer_events.h);
//  - paints, after the 3D frame, the screen elements that paint themselves (screen_element.h: the
//    fixed joystick), then the canvases in sorting order, then the debug console, with Dear ImGui
//    into the render system's output.
//
// Painting and hit testing need no GL: Paint(painter) and HitTest work headless (tests, bots).
// InitializeGraphics needs the current GL context of the render system. Add the UI system after
// the render system. Main thread only; one UI system per runtime.

#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/system.h"
#include "engine/ui/debug_console.h"
#include "engine/ui/ui_overlay.h"
#include "engine/ui/ui_painter.h"
#include "engine/ui/ui_rect.h"

union SDL_Event;
struct ImGuiContext;

namespace velmora::engine {

class GameObject;
class Graphic;
struct Finger;

class UiSystem : public System {
 public:
  UiSystem();
  ~UiSystem() override;
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  // The runtime's UI system, added on first use.
  static UiSystem& Of(class Runtime& runtime);

  // Sets up ImGui's GL renderer; false when it cannot start (the UI then is not drawn).
  [[nodiscard]] bool InitializeGraphics();
  // Frees the GL objects while the context is still current; nothing is drawn afterwards.
  void ReleaseGraphics();
  // Feeds a window event to the debug console and the overlay; true when they use it (a press
  // over their window, a pick, keys while the overlay edits a field), so that it is not also a
  // finger or a key of the game.
  bool ProcessEvent(const SDL_Event& event);
  // Screen pixels per window unit (high-density displays), for the console's pointer.
  void SetPointerScale(glm::vec2 scale) { pointerScale_ = scale; }

  void Render(Runtime& runtime) override;
  SystemGroup group() const override { return SystemGroup::Ui; }

  // The screen elements and the canvases, in drawing order.
  void Paint(UiPainter& painter) const;
  // One visible graphic and its rectangle on screen, in drawing order.
  struct Element {
    const Graphic* graphic;
    UiRect rect;
    float scale;
  };
  static void CollectElements(std::vector<Element>& out);
  // The object that would receive a press at `screen`: the topmost raycast-target graphic's object;
  // null when none.
  static GameObject* HitTest(glm::vec2 screen);
  // Whether a finger going down at `screen` is the UI's (see the top of this file).
  static bool Claims(glm::vec2 screen);

  DebugConsole& console() { return console_; }

  // The developer's overlay drawn after the console (ui_overlay.h); null: none. Not owned: detach
  // (null) before it goes.
  void SetOverlay(UiOverlay* overlay) { overlay_ = overlay; }
  UiOverlay* overlay() const { return overlay_; }

  // A line shown across the top of the screen over everything, until set empty: content saved
  // while the game runs that has an error. Painted headless too (Paint).
  void SetNotice(std::string line) { notice_ = std::move(line); }
  const std::string& notice() const { return notice_; }

 private:
  void HandleFingerDown(Finger* finger);
  void HandleFingerUp(Finger* finger);

  struct Press {
    int finger;
    glm::vec2 position;
    GameObject* target;  // checked against the live objects before use
    std::int64_t targetId;
  };
  std::vector<Press> presses_;
  DebugConsole console_;
  UiOverlay* overlay_ = nullptr;
  bool overlayDrawn_ = false;
  std::string notice_;
  ImGuiContext* imgui_ = nullptr;
  bool graphics_ = false;
  bool consoleDrawn_ = false;
  glm::vec2 pointerScale_{1.0f, 1.0f};
  struct Textures;
  std::unique_ptr<Textures> textures_;
};

}  // namespace velmora::engine
