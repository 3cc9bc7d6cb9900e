/*
 * Shows the overlay at start when the storage reports an undecodable save that has not been
 * acknowledged, and records the acknowledgement in that same storage on dismissal, so a later
 * instance in the same run finds nothing due.
 */
#include "game/screens/save_notice.h"

#include "core/core.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

// Without an initialized Core the answer is false, and Start then hides the overlay.
bool SaveNotice::Due() {
  Core* core = Core::Instance();
  if (!core || !core->IsInitialized()) return false;
  const SecureStorage& storage = core->save().Secure();
  return storage.StartedOverUndecodableSave() && !storage.StartedOverAcknowledged();
}

void SaveNotice::Start() {
  if (panel) panel->SetActive(Due());
}

void SaveNotice::Dismiss() {
  if (Core* core = Core::Instance()) core->save().Secure().AcknowledgeStartedOver();
  if (panel) panel->SetActive(false);
}

void SaveNotice::Reflect(platform::TypeBuilder<SaveNotice>& t) {
  t.Base<engine::Behaviour>().Field("panel", &SaveNotice::panel).Method("Dismiss", &SaveNotice::Dismiss);
}

}  // namespace velmora::game
