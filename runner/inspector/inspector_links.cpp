#include "runner/inspector/inspector_links.h"

#include <memory>

#include <imgui.h>

#include "core/core.h"
#include "core/type_name.h"
#include "engine/game_object.h"
#include "engine/inspector/inspector.h"
#include "engine/runtime.h"
#include "engine/ui/ui_system.h"
#include "persistence/json_storage.h"
#include "persistence/save_data_wrapper_xml.h"
#include "persistence/save_game_manager.h"
#include "persistence/serialization_utility.h"

namespace velmora::runner {
namespace {

// A block readable: an envelope opened to JSON, a record kept as Base64 XML shown as its XML;
// anything else as the handler wrote it.
std::string Decoded(const std::optional<std::string>& block) {
  if (!block) return "(empty)";
  if (const auto envelope = SerializationUtility::DeserializeFromBase64<SaveDataWrapper>(*block))
    return JSONStorage::EnvelopeToJson(*envelope);
  if (block->empty() || block->front() == '{' || block->front() == '<') return *block;
  const auto bytes = SerializationUtility::FromStringBase64(*block);
  if (!bytes || bytes->empty() || (*bytes)[0] != '<') return *block;
  return std::string(bytes->begin(), bytes->end());
}

// The running Core: its services in order with their state, and every save block as its handler
// writes it (the block decoded, before the storage's compression and encryption).
class CoreServicesPanel : public engine::InspectorPanel {
 public:
  std::string title() const override { return "Core services and save blocks"; }
  void Draw(engine::Runtime&) override {
    Core* core = Core::Instance();
    if (!core || !core->services()) {
      ImGui::TextDisabled("No Core is running.");
      return;
    }
    for (IVelmoraService* s : core->services()->Services())
      ImGui::BulletText("%s: %s", ShortTypeName(typeid(*s)).c_str(),
                        s->IsInitialized() ? "initialised" : "not initialised");
    ImGui::Separator();
    for (const auto& [key, handler] : core->save().DataHandlers()) {
      const std::string text = Decoded(handler->GetSaveData());
      const bool expanded =
          ImGui::TreeNode(key.c_str(), "%s  v%d%s", key.c_str(), handler->SaveDataVersion(),
                          handler->IsDirtySaveData() ? "  (unsaved changes)" : "");
      // Closed, the start of the block is enough to tell one save from another.
      if (!expanded) {
        ImGui::TextDisabled("  %.90s%s", text.c_str(), text.size() > 90 ? "..." : "");
        continue;
      }
      ImGui::TextWrapped("%s", text.c_str());
      ImGui::TreePop();
    }
  }
};

}  // namespace

void InspectorLinks::Attach(engine::Runtime& runtime, engine::Presentation& presentation) {
  inner_.Attach(runtime, presentation);
  inspector_ = &runtime.AddSystem<engine::Inspector>(runtime);
  inspector_->AddPanel(std::make_unique<CoreServicesPanel>());
  if (presentation.ui) presentation.ui->SetOverlay(inspector_);
  if (!openOn_.empty()) {
    inspector_->SetOpen(true);
    inspector_->SelectByName(openOn_);
  }
}

std::string InspectorLinks::MissedObject() const {
  if (openOn_.empty() || found_) return "";
  return "--inspect: no object named '" + openOn_ + "' in this run; nothing was inspected";
}

void InspectorLinks::Release(engine::Presentation& presentation) {
  // The inspector is the runtime's system and may go with it; what it found is kept here.
  found_ = found_ || (inspector_ && inspector_->foundByName());
  if (presentation.ui) presentation.ui->SetOverlay(nullptr);
  inner_.Release(presentation);
}

}  // namespace velmora::runner
