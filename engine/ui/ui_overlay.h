#pragma once
// UiOverlay: a developer's tool drawn with Dear ImGui over the game while it is open (the
// inspector). The UI system owns no overlay: the program attaches one (UiSystem::SetOverlay) and
// the window host toggles it with F2, beside the console's F1. While it is closed the UI system
// only reads open(), so a closed overlay costs the frame nothing.

#include <glm/vec2.hpp>

namespace velmora::engine {

class Runtime;

class UiOverlay {
 public:
  virtual ~UiOverlay() = default;
  virtual bool open() const = 0;
  virtual void SetOpen(bool open) = 0;
  /// Draws into the current ImGui frame; called only while open.
  virtual void Draw(Runtime& runtime) = 0;
  /// A press at `screen` (pixels, top left origin) over no ImGui window while open. True when the
  /// overlay takes it (the game then never sees it as a finger).
  virtual bool Press(glm::vec2 screen) {
    (void)screen;
    return false;
  }
};

}  // namespace velmora::engine
