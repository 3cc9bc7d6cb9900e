#pragma once
// Inspector: the live inspector over a running game (F2 in a window, beside the console's F1).
//   - the hierarchy of the loaded scenes; click a name, or an object in the scene (picking.h);
//   - the selected object's components, every registered field shown by its kind and editable
//     while the game runs (field_view.h; edits go through the registry's setters);
//   - its rigid body: velocity, angular velocity, sleeping, the pairs it touches;
//   - frame time per system group (scripts, physics, rendering, UI) as a graph;
//   - panels the program adds (InspectorPanel): what only the program knows, such as its
//     services and save blocks.
// Closed, it does nothing in a frame but read its flag: it samples the frame times and reads the
// selected object's fields only while open. Add it as a system of the runtime and attach it as the
// UI system's overlay (UiSystem::SetOverlay).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/inspector/field_view.h"
#include "engine/inspector/frame_graph.h"
#include "engine/game_object.h"
#include "engine/system.h"
#include "engine/ui/ui_overlay.h"

namespace velmora::engine {

class GameObject;
class Runtime;

/// A section the program adds to the inspector; drawn into the current ImGui window while open.
class InspectorPanel {
 public:
  virtual ~InspectorPanel() = default;
  virtual std::string title() const = 0;
  virtual void Draw(Runtime& runtime) = 0;
};

class Inspector : public System, public UiOverlay {
 public:
  explicit Inspector(Runtime& runtime) : runtime_(runtime) {}

  bool open() const override { return open_; }
  void SetOpen(bool open) override { open_ = open; }
  void Draw(Runtime& runtime) override;
  bool Press(glm::vec2 screen) override;
  void EndFrame(Runtime& runtime) override;

  void AddPanel(std::unique_ptr<InspectorPanel> panel) { panels_.push_back(std::move(panel)); }
  void Select(GameObject* object) { selected_ = object; }
  GameObject* selected() const { return selected_.Get(); }
  /// Selects the first active object of that name once it exists (a run opened on an object).
  void SelectByName(std::string name) { pendingName_ = std::move(name); }
  /// Whether the object asked for by SelectByName was found in some frame.
  bool foundByName() const { return foundByName_; }

  const FrameGraph& graph() const { return graph_; }
  /// The selected object's components and fields as last read (while open, once a frame).
  struct ComponentView {
    Handle<Component> component;
    std::string type;
    std::vector<FieldView> fields;
  };
  const std::vector<ComponentView>& components() const { return components_; }
  /// Frames in which the inspector did its work (it was open).
  std::uint64_t framesSampled() const { return framesSampled_; }

 private:
  void Refresh();
  void DrawHierarchy(GameObject& object);
  void DrawComponents();
  void DrawBody();
  void DrawGraph();

  Runtime& runtime_;
  bool open_ = false;
  Handle<GameObject> selected_;
  FrameGraph graph_;
  std::vector<ComponentView> components_;
  std::vector<std::unique_ptr<InspectorPanel>> panels_;
  std::uint64_t framesSampled_ = 0;
  std::string editError_;
  std::string pendingName_;
  bool foundByName_ = false;
};

/// One field's widget by its kind; true when the user changed it (`value` then holds the edit).
bool DrawFieldWidget(const platform::TypeRegistry& registry, const FieldView& field,
                     platform::Value& value);

}  // namespace velmora::engine
