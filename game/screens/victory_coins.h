#pragma once
// VictoryCoins: the coins of a won level on the victory screen. Once the level session has
// scored the win it pays the level's purse (CoinEarner) through the economy, with the stars, and
// for today's daily challenge its reward too; then it counts the amount up from 0 over
// `countSeconds` of real time (the victory's slow motion does not drag it out) with a tick of
// `tickFeedbacks` at every step, and ends on the new balance. Nothing shows without a running
// economy. Main thread.

#include <string>

#include "bignum/big_value.h"
#include "engine/behaviour.h"
#include "engine/object.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::engine {
class FeedbackPlayer;
class GameObject;
class Text;
}  // namespace velmora::engine

namespace velmora::game {

class CoinEarner;
class LevelSession;
class UpgradeEffects;

class VictoryCoins : public engine::Behaviour {
 public:
  engine::Handle<engine::GameObject> panel;  ///< shown with the count
  engine::Handle<engine::Text> text;
  engine::Handle<engine::FeedbackPlayer> tickFeedbacks;
  float countSeconds = 1.2f;
  int countSteps = 12;  ///< ticks heard while counting

  /// The coins paid for this win (level and daily); 0 until paid.
  const BigValue& paid() const { return paid_; }
  /// The amount shown now.
  const BigValue& shown() const { return shown_; }
  bool counting() const { return paidYet_ && step_ < countSteps; }

  /// "+1.25K COINS" and below it the daily's line and the balance.
  static std::string Text(const BigValue& shown, const BigValue& daily, const BigValue& balance);

  static void Reflect(platform::TypeBuilder<VictoryCoins>& t);

 protected:
  void Start() override;
  void Update() override;

 private:
  void Pay();
  void Show();

  engine::Handle<LevelSession> session_;
  engine::Handle<CoinEarner> earner_;
  engine::Handle<UpgradeEffects> effects_;
  bool paidYet_ = false;
  BigValue paid_;
  BigValue daily_;
  BigValue shown_;
  float elapsed_ = 0;
  int step_ = 0;
};

}  // namespace velmora::game
