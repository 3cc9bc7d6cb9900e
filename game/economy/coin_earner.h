#pragma once
// CoinEarner: the level's purse. Every cut adds its coins at the combo it was made in (the level
// controller counts the cut first, so the combo read here includes it) under the coin
// multiplier; the purse is paid out by the victory screen (stars applied there) and forgotten on
// a loss. `cutCoins` shows the purse while the level runs ("+45"), `lastCut` the last cut's share.
//
// Placed on the HUD's root object, which every level scene carries. Main thread.

#include <vector>

#include "bignum/big_value.h"
#include "engine/behaviour.h"
#include "engine/object.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::engine {
class Text;
}

namespace velmora::game {

class Gameloop;
class Sliceable;

class CoinEarner : public engine::Behaviour {
 public:
  engine::Handle<engine::Text> purseText;  ///< "+45" while the level runs; optional

  const BigValue& purse() const { return purse_; }
  int cuts() const { return cuts_; }

  static void Reflect(platform::TypeBuilder<CoinEarner>& t);

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void HandleSliced(Sliceable* target);
  void Show();

  engine::Handle<Gameloop> loop_;
  std::vector<engine::Handle<Sliceable>> targets_;
  BigValue purse_;
  int cuts_ = 0;
};

}  // namespace velmora::game
