#pragma once
// ShopScreen: the shop over the menu: the balance, the workshop's news, a row per upgrade, the
// stand-in store's coin packs, and a status line that says what the last action did. A refused
// store receipt is shown as a failure ("PURCHASE FAILED"), never as coins. Opening the shop is a
// visit to the workshop. Main thread.

#include <string>
#include <vector>

#include "engine/behaviour.h"
#include "engine/object.h"
#include "game/economy/stand_in_store.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::engine {
class GameObject;
class Text;
}  // namespace velmora::engine

namespace velmora::game {

class GameEconomy;
class ShopRow;

class ShopScreen : public engine::Behaviour {
 public:
  engine::Handle<engine::GameObject> panel;
  engine::Handle<engine::Text> balanceText;
  engine::Handle<engine::Text> workshopText;
  engine::Handle<engine::Text> statusText;
  std::vector<engine::Handle<ShopRow>> rows;
  /// The coin packs' labels, in the order of the rules' packs.
  std::vector<engine::Handle<engine::Text>> packLabels;

  void Open();
  void Close();
  bool isOpen() const;

  void Buy(const std::string& upgrade);
  /// The button of the rules' pack `index`: bought through the stand-in store.
  void BuyPack(int index);
  void BuyFirstPack() { BuyPack(0); }
  void BuySecondPack() { BuyPack(1); }
  /// The stand-in store's refused receipt, to see what a refusal looks like.
  void BuyRefused();
  /// Shows the state of the economy again.
  void Refresh();

  /// The status line now (what the last action did).
  const std::string& status() const { return status_; }
  /// The workshop's line for the economy as it is.
  static std::string WorkshopLine(const GameEconomy& economy, bool trusted);

  static void Reflect(platform::TypeBuilder<ShopScreen>& t);

 protected:
  void Start() override;

 private:
  void BuyWith(int index, StandInOutcome outcome);
  void SetStatus(std::string text);

  StandInStore store_;
  std::string status_;
};

}  // namespace velmora::game
