/*
 * Subscribes to each live target the game loop lists when the component starts, and turns every
 * cut into coins added to one running purse. The handles kept in targets_ let OnDestroy undo
 * exactly those subscriptions, skipping targets that are gone by then.
 */
#include "game/economy/coin_earner.h"

#include "engine/instantiate.h"
#include "engine/ui/text.h"
#include "game/economy/coin_text.h"
#include "game/economy/game_economy.h"
#include "game/gameloop.h"
#include "game/sliceable.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

void CoinEarner::Start() {
  Gameloop* loop = engine::FindObjectOfType<Gameloop>();
  if (!loop) return;
  loop_ = loop;
  // After the level controller's own handlers (it subscribes when it is created), so a cut's
  // combo is already counted when it reaches us.
  for (const engine::Handle<Sliceable>& target : loop->targets()) {
    if (Sliceable* s = target.Get()) {
      s->Sliced.Add(this, &CoinEarner::HandleSliced);
      targets_.push_back(target);
    }
  }
  Show();
}

void CoinEarner::OnDestroy() {
  for (const engine::Handle<Sliceable>& target : targets_) {
    if (Sliceable* s = target.Get()) s->Sliced.Remove(this, &CoinEarner::HandleSliced);
  }
  targets_.clear();
}

void CoinEarner::HandleSliced(Sliceable*) {
  Gameloop* loop = loop_.Get();
  // After a loss the handler stays subscribed, but the purse and the cut count no longer move.
  if (!loop || loop->lost()) return;
  const GameEconomy* economy = GameEconomy::Running();
  if (!economy) return;
  // Fractions stay in the purse: 5 coins at combo 2 with a bonus of 0.5 add 7.5. Rounding down
  // waits for CoinsForWin.
  purse_ = purse_ + CoinsForCut(economy->rules(), loop->currentCombo(), economy->CoinMultiplier());
  purse_.MakeSafe();
  ++cuts_;
  Show();
}

void CoinEarner::Show() {
  engine::Text* text = purseText.Get();
  if (!text) return;
  // Without a running economy the label is blanked rather than showing "+0".
  text->SetText(GameEconomy::Running() ? "+" + CoinText(purse_) : std::string());
}

void CoinEarner::Reflect(platform::TypeBuilder<CoinEarner>& t) {
  t.Base<engine::Behaviour>()
      .Field("purseText", &CoinEarner::purseText);
}

}  // namespace velmora::game
