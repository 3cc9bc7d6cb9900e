#pragma once
// Shared fixture pieces for the UI tests: a world with touch and UI systems on a fixed screen, and
// a painter that records what was drawn.

#include <string>
#include <vector>

#include "engine/game_object.h"
#include "engine/packages/touch/touch.h"
#include "engine/screen.h"
#include "engine/testing/test_world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/register_ui_types.h"
#include "engine/ui/ui_painter.h"
#include "engine/ui/ui_system.h"

namespace velmora::engine::uitest {

struct RecordingPainter : UiPainter {
  struct Op {
    std::string kind;
    UiRect rect;
    glm::vec2 center{0};
    float radius = 0;
    float sweep = 0;
    std::string text;
  };
  std::vector<Op> ops;
  void FillRect(const UiRect& r, Color, float) override {
    ops.push_back({"rect", r, {}, 0, 0, {}});
  }
  void Texture(const UiRect& r, const Image&, glm::vec2, glm::vec2, Color) override {
    ops.push_back({"texture", r, {}, 0, 0, {}});
  }
  void FillPie(glm::vec2 c, float radius, float, float sweep, Color) override {
    ops.push_back({"pie", {}, c, radius, sweep, {}});
  }
  void Circle(glm::vec2 c, float radius, Color, bool, float) override {
    ops.push_back({"circle", {}, c, radius, 0, {}});
  }
  void Text(glm::vec2 p, float, Color, const char* b, const char* e) override {
    ops.push_back({"text", {p.x, p.y, 0, 0}, {}, 0, 0, std::string(b, e)});
  }
};

// A 1080 x 1920 screen under a canvas of the same reference size: reference pixels are pixels.
class UiWorld {
 public:
  UiWorld() : world_({.registerTypes = {&RegisterUiTypes}}) {
    Screen::SetSize(1080, 1920);
    TouchSystem::Of(world_.runtime());
    ui_ = &UiSystem::Of(world_.runtime());
    canvas_ = &world_.Create("Canvas");
    canvas_->AddComponent<Canvas>();
  }
  ~UiWorld() {
    Touch::ReleaseAll();
    world_.Step();
  }

  testing::TestWorld& world() { return world_; }
  UiSystem& ui() { return *ui_; }
  Transform& root() { return canvas_->transform(); }

  // An element with a fixed size whose centre sits at `center` (screen pixels, y down).
  GameObject& Element(const std::string& name, glm::vec2 center, glm::vec2 size,
                      Transform* parent = nullptr) {
    GameObject& go = world_.Create(name);
    go.transform().SetParent(parent ? parent : &root());
    auto& rect = go.AddComponent<RectTransform>();
    rect.anchorMin = rect.anchorMax = {0, 1};  // top left of the canvas
    rect.pivot = {0.5f, 0.5f};
    rect.anchoredPosition = {center.x, -center.y};
    rect.sizeDelta = size;
    return go;
  }

  // A press and release of one finger, a frame apart.
  void Tap(glm::vec2 down, glm::vec2 up) {
    Touch::InjectDown(7, down);
    world_.Step();
    Touch::InjectMove(7, up);
    Touch::InjectUp(7);
    world_.Step();
  }
  void Tap(glm::vec2 at) { Tap(at, at); }

 private:
  testing::TestWorld world_;
  UiSystem* ui_ = nullptr;
  GameObject* canvas_ = nullptr;
};

}  // namespace velmora::engine::uitest
