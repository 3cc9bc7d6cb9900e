/*
 * Works in two steps: EndFrame samples the running game once per frame while open, and Draw shows
 * the sample as an ImGui window. The sample is the frame graph plus components_, which Refresh
 * rebuilds from the selected object. Clicks, in the scene through Press or in the hierarchy,
 * change the selection and call Refresh themselves, so the new object's fields are there without
 * waiting for the next EndFrame. An edit goes from a widget to the live component and is then read
 * back into components_. Selection and components are held as handles and resolved again at each
 * use, because the game may destroy them in between.
 */
#include "engine/inspector/inspector.h"

#include <imgui.h>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/inspector/picking.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/screen.h"
#include "engine/transform.h"
#include "platform/registry/type_registry.h"

namespace velmora::engine {

void Inspector::EndFrame(Runtime& runtime) {
  if (!open_) return;
  ++framesSampled_;
  // The name is looked up only while nothing is selected, and it is kept after a match: if the
  // selected object is destroyed later, the search resumes. foundByName_ stays true once set.
  if (!pendingName_.empty() && !selected_.Get()) {
    selected_ = GameObject::Find(pendingName_);
    foundByName_ = foundByName_ || selected_.Get() != nullptr;
  }
  graph_.Push(runtime.frameTimes());
  Refresh();
}

// Clears first, so with no selection the list ends up empty and keeps no views of the former
// object.
void Inspector::Refresh() {
  components_.clear();
  GameObject* object = selected_.Get();
  if (!object) return;
  const platform::TypeRegistry& registry = runtime_.registry();
  for (Component* c : object->components()) {
    // typeid of the dereferenced pointer gives the dynamic type, so a derived component is looked
    // up as itself and not as Component.
    const platform::TypeInfo* type = registry.Find(typeid(*c));
    components_.push_back(
        {Handle<Component>(c), type ? type->Name() : "(unregistered)", ReadFields(registry, *c)});
  }
}

// A miss returns false and leaves the selection as it was.
bool Inspector::Press(glm::vec2 screen) {
  GameObject* hit = Pick(screen);
  if (!hit) return false;
  Select(hit);
  Refresh();
  return true;
}

void Inspector::Draw(Runtime& runtime) {
  const float w = static_cast<float>(Screen::width());
  const float h = static_cast<float>(Screen::height());
  // FirstUseEver makes these defaults only, so a window the user moved stays put. On a 1000 x 500
  // screen it starts at (20, 15) with size 960 x 470.
  ImGui::SetNextWindowPos(ImVec2(w * 0.02f, h * 0.03f), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize(ImVec2(w * 0.96f, h * 0.94f), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowBgAlpha(0.82f);
  // ImGui requires End even when Begin returns false, unlike TreePop below, which belongs only to
  // a node that opened.
  if (!ImGui::Begin("Inspector (F2)")) {
    ImGui::End();
    return;
  }
  if (ImGui::CollapsingHeader("Hierarchy", ImGuiTreeNodeFlags_DefaultOpen)) {
    ImGui::BeginChild("hierarchy", ImVec2(0, h * 0.14f), true);
    for (Scene* scene : runtime.scenes()) {
      if (!ImGui::TreeNodeEx(scene, ImGuiTreeNodeFlags_DefaultOpen, "%s", scene->name().c_str()))
        continue;
      // Only roots start here; DrawHierarchy reaches the children by recursion.
      for (GameObject* o : scene->objects())
        if (!o->transform().parent()) DrawHierarchy(*o);
      ImGui::TreePop();
    }
    ImGui::EndChild();
  }
  // Read after the hierarchy is drawn, so a click there already shows in this frame.
  if (GameObject* object = selected_.Get()) {
    if (ImGui::CollapsingHeader(("Components of " + object->name()).c_str(),
                                ImGuiTreeNodeFlags_DefaultOpen)) {
      // Its own scrolled part, so that the body, the panels and the graph stay in view.
      ImGui::BeginChild("components", ImVec2(0, h * 0.25f), true);
      DrawComponents();
      ImGui::EndChild();
    }
    if (object->GetComponent<Rigidbody>() &&
        ImGui::CollapsingHeader("Body", ImGuiTreeNodeFlags_DefaultOpen))
      DrawBody();
  } else {
    ImGui::TextDisabled("Click an object in the scene or a name above to inspect it.");
  }
  if (ImGui::CollapsingHeader("Frame time", ImGuiTreeNodeFlags_DefaultOpen)) DrawGraph();
  for (const auto& panel : panels_) {
    if (!ImGui::CollapsingHeader(panel->title().c_str(), ImGuiTreeNodeFlags_DefaultOpen)) continue;
    // Keeps equally labelled widgets of two panels apart.
    ImGui::PushID(panel.get());
    panel->Draw(runtime);
    ImGui::PopID();
  }
  ImGui::End();
}

void Inspector::DrawHierarchy(GameObject& object) {
  const std::size_t children = object.transform().childCount();
  ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
  // A leaf pushes nothing onto ImGui's tree stack, hence the children > 0 test before TreePop
  // below.
  if (children == 0) flags |= ImGuiTreeNodeFlags_Leaf | ImGuiTreeNodeFlags_NoTreePushOnOpen;
  if (selected_.Get() == &object) flags |= ImGuiTreeNodeFlags_Selected;
  if (!object.activeInHierarchy()) ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(150, 150, 150, 255));
  const bool expanded = ImGui::TreeNodeEx(&object, flags, "%s", object.name().c_str());
  if (!object.activeInHierarchy()) ImGui::PopStyleColor();
  // Refers to the last item submitted, so it must come before the children are drawn.
  if (ImGui::IsItemClicked()) {
    Select(&object);
    Refresh();
  }
  if (expanded && children > 0) {
    for (std::size_t i = 0; i < children; ++i)
      DrawHierarchy(object.transform().GetChild(i).gameObject());
    ImGui::TreePop();
  }
}

void Inspector::DrawComponents() {
  const platform::TypeRegistry& registry = runtime_.registry();
  for (ComponentView& view : components_) {
    Component* component = view.component.Get();
    if (!component) continue;
    // Two components of one type share a label; the pointer keeps their ids distinct.
    ImGui::PushID(component);
    if (ImGui::TreeNodeEx(view.type.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) {
      for (FieldView& field : view.fields) {
        platform::Value edit = field.value;
        if (DrawFieldWidget(registry, field, edit)) {
          // Cleared on a new edit and not every frame, so a message stays readable until then.
          editError_.clear();
          if (WriteField(registry, *component, field.field->name, edit, &editError_))
            field.value = platform::Value(field.field->Get(dynamic_cast<void*>(component)));
        }
      }
      ImGui::TreePop();
    }
    ImGui::PopID();
  }
  if (!editError_.empty()) ImGui::TextColored(ImVec4(1, 0.4f, 0.4f, 1), "%s", editError_.c_str());
}

void Inspector::DrawBody() {
  GameObject* object = selected_.Get();
  Rigidbody* body = object ? object->GetComponent<Rigidbody>() : nullptr;
  if (!body) return;
  const Vector3 v = body->velocity();
  const Vector3 av = body->angularVelocity();
  ImGui::Text("velocity %.2f %.2f %.2f m/s (%.2f)", v.x, v.y, v.z, glm::length(v));
  ImGui::Text("angular  %.2f %.2f %.2f rad/s", av.x, av.y, av.z);
  ImGui::Text("%s%s", body->IsSleeping() ? "sleeping" : "awake",
              body->isKinematic() ? ", kinematic" : "");
  const PhysicsSystem* physics = runtime_.GetSystem<PhysicsSystem>();
  if (!physics) return;
  // Sums over the object's own colliders without merging: two colliders reporting one solid pair
  // each give "2 touching".
  int solid = 0, triggers = 0;
  for (Collider* c : object->GetComponents<Collider>())
    for (const ContactEnd& pair : physics->world().TouchingPairs(c->handle()))
      ++(pair.trigger ? triggers : solid);
  ImGui::Text("contacts: %d touching, %d in triggers", solid, triggers);
}

void Inspector::DrawGraph() {
  struct Line {
    const char* name;
    double FrameTimes::*group;
  };
  static constexpr Line kLines[] = {{"scripts", &FrameTimes::scripts},
                                    {"physics", &FrameTimes::physics},
                                    {"rendering", &FrameTimes::rendering},
                                    {"UI", &FrameTimes::ui},
                                    {"frame", &FrameTimes::total}};
  // One buffer serves all lines; only the first graph_.size() entries are plotted.
  std::array<float, FrameGraph::kFrames> series{};
  for (const Line& line : kLines) {
    graph_.Series(line.group, series);
    char label[48];
    std::snprintf(label, sizeof label, "%s %.2f ms", line.name, graph_.MeanMs(line.group));
    // FLT_MAX lets ImGui take the top from the data, so each line has its own scale: a 2 ms peak
    // in one is as tall as a 16 ms peak in another.
    ImGui::PlotLines(label, series.data(), static_cast<int>(graph_.size()), 0, nullptr, 0.0f,
                     FLT_MAX, ImVec2(Screen::width() * 0.55f, 22));
  }
}

}  // namespace velmora::engine
