#pragma once
// ShopRow: one upgrade in the shop: its name, its level and what it does now, and a button with
// the price of the next level ("MAX" at the last). The button asks the shop to buy it.

#include <string>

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

class GameEconomy;
class ShopScreen;

class ShopRow : public engine::Behaviour {
 public:
  std::string upgrade;  ///< the upgrade's id in the economy's rules
  engine::Handle<engine::Text> title;
  engine::Handle<engine::Text> detail;  ///< "LV 3/10  x1.12"
  engine::Handle<engine::Text> price;   ///< on the button
  engine::Handle<ShopScreen> shop;

  /// The button's action.
  void Buy();
  void Show(const GameEconomy& economy);

  /// What the row says of the upgrade's effect at `level` ("x1.12", "+2 HEARTS").
  static std::string EffectText(const GameEconomy& economy, const std::string& upgrade, int level);

  static void Reflect(platform::TypeBuilder<ShopRow>& t);
};

}  // namespace velmora::game
