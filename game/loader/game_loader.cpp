#include "game/loader/game_loader.h"

#include "analytics/analytics_service.h"
#include "analytics/consent_types.h"
#include "analytics/user_consent_service.h"
#include "core/core.h"
#include "engine/game_object.h"
#include "engine/instantiate.h"
#include "engine/scene.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

int GameLoader::firstScene = 1;
bool GameLoader::menuDue = false;

void GameLoader::Start() {
  StartRoutine(Load());
}

engine::Routine GameLoader::Load() {
  // Plain loops: checked once per frame, and no lambda temporaries across the suspension.
  while (Core::Instance() == nullptr || !Core::Instance()->IsInitialized())
    co_await engine::NextFrame{};
  auto* consent = Core::GetService<UserConsentService>();
  if (consent && consent->GdprAccepted() != ConsentStatus::Accepted && consentPopup) {
    engine::Handle<engine::GameObject> popup(&engine::Instantiate(*consentPopup));
    while (popup) co_await engine::NextFrame{};
  }
  // The service sends nothing until it tracks; consent (now answered) decides which platforms
  // receive what it sends.
  if (auto* analytics = Core::GetService<AnalyticsService>()) analytics->StartTracking();
  if (timeTracker) {
    engine::Instantiate(*timeTracker);
    // The tracker makes itself survive scene loads before its first frame; a load requested in
    // the frame of its creation would take it away with the loader scene first.
    co_await engine::NextFrame{};
  }
  menuDue = true;
  engine::SceneManager::LoadScene(firstScene);
}

void GameLoader::Reflect(platform::TypeBuilder<GameLoader>& t) {
  t.Base<engine::Behaviour>()
      .Field("timeTracker", &GameLoader::timeTracker)
      .Field("consentPopup", &GameLoader::consentPopup);
}

}  // namespace velmora::game
