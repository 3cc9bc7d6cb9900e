/*
 * Waits for the level's LevelWon event, then plays the effect bundle at the player character's
 * position and starts the result panel's scale tween. Start remembers the Gameloop it subscribed
 * to, so OnDestroy can unsubscribe from that same one. Without a Gameloop in the scene nothing is
 * ever triggered.
 */
#include "game/screens/victory_celebration.h"

#include "engine/instantiate.h"
#include "engine/packages/feedback/feedback_player.h"
#include "engine/transform.h"
#include "game/feedback.h"
#include "game/gameloop.h"
#include "game/non_physics_character.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

void VictoryCelebration::Start() {
  if (Gameloop* loop = engine::FindObjectOfType<Gameloop>()) {
    loop_ = loop;
    loop->LevelWon.Add(this, &VictoryCelebration::HandleWon);
  }
}

void VictoryCelebration::OnDestroy() {
  if (Gameloop* loop = loop_.Get()) loop->LevelWon.Remove(this, &VictoryCelebration::HandleWon);
  // Finishes a running entrance, so that no tween started here goes on after this object is gone.
  entrance_.Complete();
}

void VictoryCelebration::HandleWon() {
  // The confetti goes up where the winner stands, whatever the HUD's own place.
  engine::FeedbackPlayer* player = feedback.Get();
  if (const NonPhysicsCharacter* winner = engine::FindObjectOfType<NonPhysicsCharacter>(true);
      player && winner)
    player->transform().SetPosition(winner->transform().position());
  Play(feedback);
  engine::Transform* t = panel.Get();
  // A duration of zero or less turns the entrance off and leaves the panel's scale untouched; the
  // effects have already played by then.
  if (!t || entranceSeconds <= 0) return;
  // An entrance still running is finished before the start scale is set, since two tweens would
  // otherwise write the same scale. With the default values, x and y then grow from 0.6 to 1 while
  // z stays 1.
  entrance_.Complete();
  t->SetLocalScale(engine::Vector3(entranceScale, entranceScale, 1.0f));
  entrance_ =
      engine::Tweens::Scale(*t, engine::Vector3(1.0f), entranceSeconds, engine::Ease::OutBack);
  entrance_.SetUpdateUnscaled(true);
}

void VictoryCelebration::Reflect(platform::TypeBuilder<VictoryCelebration>& t) {
  t.Base<engine::Behaviour>()
      .Field("feedback", &VictoryCelebration::feedback)
      .Field("panel", &VictoryCelebration::panel)
      .Field("entranceScale", &VictoryCelebration::entranceScale)
      .Field("entranceSeconds", &VictoryCelebration::entranceSeconds);
}

}  // namespace velmora::game
