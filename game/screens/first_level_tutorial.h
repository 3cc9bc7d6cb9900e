#pragma once
// FirstLevelTutorial: the first level teaches by doing. A ghost finger over the stick shows one
// gesture at a time, with a word or two: hold (a charge with the blade in hand), release (the
// throw), then call the blade back in the call style in force. Each step waits until the player
// has done it through the real input, then the next one starts; each step's start and end go to
// the framework's tutorial step events. It shows only on a play of the level before the lesson
// was done (GameProgress::tutorialDone), never without a running save; SKIP, the last step or a
// win of the level marks it done. It never takes input from the game: the finger and its word
// receive no touches, only the SKIP button does. Main thread; on the level's tutorial canvas.
//
//   step      shown while                          done when
//   hold      the blade is in hand                 charging reaches holdCharge, or a throw
//   release   charging with the blade in hand      a throw
//   call      the hand is empty and the blade      the call gesture sets the blade flying back
//             lies still enough to be called

#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/behaviour.h"
#include "engine/object.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::engine {
class GameObject;
class RectTransform;
class Text;
class UiImage;
}  // namespace velmora::engine

namespace velmora::game {

class NonPhysicsCharacter;
class Slicer;

class FirstLevelTutorial : public engine::Behaviour {
 public:
  enum class Step { Hold = 0, Release = 1, Call = 2, Done = 3 };

  // ---- Content ----
  engine::Handle<engine::GameObject> panel;      ///< everything shown; hidden when not teaching
  engine::Handle<engine::GameObject> prompt;     ///< the finger, its ring and word
  engine::Handle<engine::RectTransform> finger;  ///< the ghost finger; its pivot is the tip
  engine::Handle<engine::UiImage> fingerImage;
  engine::Handle<engine::UiImage> ring;  ///< the press mark under the tip, grows while held
  engine::Handle<engine::Text> word;
  int tutorialVersion = 1;  ///< the events' "tutorialVersion"
  float holdCharge = 0.5f;  ///< charge ratio at which the hold step is done
  std::string holdWord = "HOLD";
  std::string releaseWord = "LET GO";
  /// The call step's word per call style, by the style's value (Hold, TapAndHold, DoubleTap,
  /// TapOrHold, Release).
  std::vector<std::string> callWords{"HOLD TO CALL", "TAP, THEN HOLD", "DOUBLE TAP",
                                     "TAP, THEN PRESS", "TAP TO CALL"};

  /// The step being taught; Done when not teaching (also when never shown).
  Step step() const { return step_; }
  /// The lesson is on screen now (its prompt may wait for the blade).
  bool teaching() const { return step_ != Step::Done; }
  /// The prompt of the current step is showing (the step's condition holds).
  bool prompting() const;
  /// The events' "tutorialStep" of a step: "hold", "release", "call".
  static const char* StepName(Step step);

  /// The SKIP button's action: ends the lesson and marks it done.
  void Skip();

  static void Reflect(platform::TypeBuilder<FirstLevelTutorial>& t);

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void Begin(Step step);
  void Complete();
  void Finish();
  void HandleThrown();
  void HandleSummoned();
  bool StepShowing() const;
  // The ghost finger's gesture at `t` seconds into its loop.
  void Animate(float t);

  Step step_ = Step::Done;
  engine::Handle<NonPhysicsCharacter> character_;
  engine::Handle<Slicer> blade_;
  glm::vec2 fingerBase_{0.0f};  // the finger's place on the stick, as the content puts it
  float time_ = 0;  // game seconds into the current step's loop
  bool thrown_ = false;
  bool summoned_ = false;
  bool listening_ = false;
};

}  // namespace velmora::game
