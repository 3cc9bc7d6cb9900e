/*
 * Works out how far a canvas scales for a given screen and in what order enabled canvases draw.
 * Enabling stamps a canvas and lists it; the sort reads that stamp later.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/registry/type_registry.h"

namespace velmora::engine {
namespace {
std::uint64_t nextEnableOrder = 1;
}

void Canvas::Reflect(platform::TypeBuilder<Canvas>& type) {
  type.Base<Behaviour>()
      .Field("referenceResolution", &Canvas::referenceResolution)
      .Field("screenMatchMode", &Canvas::screenMatchMode)
      .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
      .Field("sortingOrder", &Canvas::sortingOrder);
}

float Canvas::ScaleFactor(int screenWidth, int screenHeight) const {
  // Raising both reference sizes to at least 1 avoids a division by zero and keeps the logarithms
  // defined.
  const float w = std::max(referenceResolution.x, 1.0f), h = std::max(referenceResolution.y, 1.0f);
  const float logW = std::log2(std::max(screenWidth, 1) / w);
  const float logH = std::log2(std::max(screenHeight, 1) / h);
  if (screenMatchMode == ScreenMatchMode::Expand) return std::exp2(std::min(logW, logH));
  const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  // For a 1080 x 1920 reference, a 540 x 1920 screen gives logs -1 and 0; match 0.5 yields 2^-0.5,
  // about 0.71.
  return std::exp2(logW + (logH - logW) * match);
}

UiRect Canvas::ScreenRect(int screenWidth, int screenHeight) {
  return {0, 0, static_cast<float>(screenWidth), static_cast<float>(screenHeight)};
}

std::vector<Canvas*> Canvas::InDrawingOrder() {
  std::vector<Canvas*> canvases = EnabledList<Canvas>::items();
  std::sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
    return a->sortingOrder != b->sortingOrder ? a->sortingOrder < b->sortingOrder
                                              : a->enableOrder_ < b->enableOrder_;
  });
  return canvases;
}

void Canvas::OnEnable() {
  // A new number on every enable puts a re-enabled canvas last, so on top, among those with equal
  // sortingOrder.
  enableOrder_ = nextEnableOrder++;
  EnabledList<Canvas>::Add(this, enabledSlot_);
}
void Canvas::OnDisable() {
  EnabledList<Canvas>::Remove(this, enabledSlot_);
}

}  // namespace velmora::engine
