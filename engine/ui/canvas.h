#pragma once
// Canvas: the root of a screen-space user interface drawn over the 3D frame. Elements below it
// (objects with a RectTransform) are laid out in reference pixels and scaled with the window:
// the scale factor blends (logarithmically) between width / reference width and height / reference
// height by `matchWidthOrHeight` (0: match the width, 1: match the height); with `screenMatchMode`
// Expand it is the smaller of the two ratios instead, so that the whole reference rectangle fits on
// any screen (a layout made for 540 x 960 keeps every element on a 768 x 1024 tablet and on a
// 390 x 844 phone, with room to spare along one side). Canvases draw in
// ascending `sortingOrder`; within a canvas, children draw after their parents and later siblings
// over earlier ones.

#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/behaviour.h"
#include "engine/render/enabled_list.h"
#include "engine/ui/ui_rect.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}  // namespace velmora::platform

namespace velmora::engine {

enum class ScreenMatchMode { MatchWidthOrHeight, Expand };

class Canvas : public Behaviour {
 public:
  glm::vec2 referenceResolution{1080, 1920};
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  float matchWidthOrHeight = 0.5f;
  int sortingOrder = 0;

  // Reference pixels to screen pixels for a screen of the given size.
  float ScaleFactor(int screenWidth, int screenHeight) const;
  // The whole screen.
  static UiRect ScreenRect(int screenWidth, int screenHeight);

  // Enabled canvases in drawing order.
  static std::vector<Canvas*> InDrawingOrder();
  static void Reflect(platform::TypeBuilder<Canvas>& type);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class EnabledList<Canvas>;
  std::size_t enabledSlot_ = EnabledList<Canvas>::kNone;
  std::uint64_t enableOrder_ = 0;
};

}  // namespace velmora::engine
