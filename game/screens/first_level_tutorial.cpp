/*
 * Runs a short lesson as a small state machine: hold, release, call, done. Events from the thrower
 * and the character only set flags; Update reads them together with the live charge, moves the
 * step on and animates the prompt. Begin and Complete report each step to analytics, while Finish
 * hides the panel and records the lesson as done. The component starts in the done state and
 * leaves it only if Start finds all it needs, so every other path can simply ask teaching().
 */
#include "game/screens/first_level_tutorial.h"

#include <cmath>

#include "analytics/analytics_service.h"
#include "analytics/standard_events.h"
#include "core/core.h"
#include "engine/game_object.h"
#include "engine/instantiate.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "game/gameloop.h"
#include "game/non_physics_character.h"
#include "game/progress/game_progress.h"
#include "game/slice_thrower.h"
#include "game/slicer.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

namespace {

// The ghost finger's loop: it comes down (`lead` seconds), makes its presses (seconds each, a
// short lift between two), then lifts away and rests before the next loop.
struct Gesture {
  std::vector<float> presses;
  float lead = 0.3f;
};
// Seconds the finger is up after each press, the last one included.
constexpr float kGap = 0.18f;
constexpr float kRest = 0.8f;
constexpr float kLift = 40;  // reference pixels the finger hovers above the stick

// The gesture of each call style, by the style's value.
Gesture CallGesture(SummonStyle style) {
  // The numbers are press lengths in seconds: short ones read as taps, long ones as holds.
  switch (style) {
    case SummonStyle::Hold:
      return {{1.2f}};
    case SummonStyle::TapAndHold:
      return {{0.12f, 1.0f}};
    case SummonStyle::DoubleTap:
      return {{0.1f, 0.1f}};
    case SummonStyle::TapOrHold:
      return {{0.12f, 0.5f}};
    case SummonStyle::Release:
      return {{0.15f}};
  }
  // Reached only by a value outside the enumeration, which is shown as a hold.
  return {{1.2f}};
}

struct Pose {
  bool down = false;
  float press = 0;  // 0..1 through the current press
  float lift = 1;   // 0 on the stick, 1 hovering
};

// Wraps t into one loop, then walks through its parts, subtracting each one passed. For the double
// tap a loop lasts 0.3 + 0.8 + 2 * (0.1 + 0.18) = 1.66 s. At t = 0.5 the lead leaves 0.2 and the
// first press 0.1, which lies in the gap, so the finger is up at 0.4. At t = 0.63 the second press
// is half done: down, with press 0.5.
Pose PoseAt(const Gesture& g, float t) {
  float total = g.lead + kRest;
  for (float d : g.presses) total += d + kGap;
  float u = std::fmod(t, total);
  // A lead of 0 never enters this branch, so the division cannot be by zero; the release step
  // relies on that.
  if (u < g.lead) return {false, 0, 1 - u / g.lead};
  u -= g.lead;
  for (float d : g.presses) {
    if (u < d) return {true, u / d, 0};
    u -= d;
    if (u < kGap) return {false, 0, 0.4f};
    u -= kGap;
  }
  // The finger reaches its full height in 0.25 s and stays there for the rest of the pause.
  return {false, 0, std::min(1.0f, u / 0.25f)};
}

// Gives null when no Core exists, so callers test the result and the lesson runs without events.
AnalyticsService* Analytics() {
  return Core::Instance() ? Core::GetService<AnalyticsService>() : nullptr;
}

}  // namespace

const char* FirstLevelTutorial::StepName(Step step) {
  switch (step) {
    case Step::Hold:
      return "hold";
    case Step::Release:
      return "release";
    case Step::Call:
      return "call";
    case Step::Done:
      break;
  }
  return "done";
}

void FirstLevelTutorial::Start() {
  character_ = engine::FindObjectOfType<NonPhysicsCharacter>();
  blade_ = engine::FindObjectOfType<Slicer>();
  // Read before the first Animate, which places the finger relative to this point.
  if (finger) fingerBase_ = finger->anchoredPosition;
  GameProgress* progress = GameProgress::Running();
  NonPhysicsCharacter* c = character_.Get();
  // On any of these step_ keeps its initial Done, so Update returns at once and no event is
  // subscribed.
  if (!progress || progress->tutorialDone() || !c || !c->thrower) {
    if (panel) panel->SetActive(false);
    return;
  }
  c->thrower->Thrown.Add(this, &FirstLevelTutorial::HandleThrown);
  c->Summoned.Add(this, &FirstLevelTutorial::HandleSummoned);
  listening_ = true;
  if (panel) panel->SetActive(true);
  Begin(Step::Hold);
  // Sets the prompt to match the blade's state at once instead of leaving it as the content has it
  // until the next update.
  Update();
}

void FirstLevelTutorial::OnDestroy() {
  // Only a lesson that started has subscribed. The character and its thrower are looked up again,
  // since they may already be destroyed when the level goes.
  if (!listening_) return;
  if (NonPhysicsCharacter* c = character_.Get()) {
    if (c->thrower) c->thrower->Thrown.Remove(this, &FirstLevelTutorial::HandleThrown);
    c->Summoned.Remove(this, &FirstLevelTutorial::HandleSummoned);
  }
}

// Only notes the throw. The step changes in Update, not in the middle of the thrower's event.
void FirstLevelTutorial::HandleThrown() {
  thrown_ = true;
}

void FirstLevelTutorial::HandleSummoned() {
  summoned_ = true;
}

// Clears both flags, so that a throw or call made during an earlier step cannot complete this one.
void FirstLevelTutorial::Begin(Step step) {
  step_ = step;
  time_ = 0;
  thrown_ = false;
  summoned_ = false;
  if (AnalyticsService* a = Analytics())
    a->standardEvents().SendTutorialStepStartedEvent(tutorialVersion, StepName(step));
}

void FirstLevelTutorial::Complete() {
  if (AnalyticsService* a = Analytics())
    a->standardEvents().SendTutorialStepCompletedEvent(tutorialVersion, StepName(step_));
  // Relies on the steps having consecutive values with Done last: Call is 2, so the next is 3,
  // which ends the lesson.
  const Step next = static_cast<Step>(static_cast<int>(step_) + 1);
  if (next == Step::Done) {
    Finish();
  } else {
    Begin(next);
  }
}

// Also reached by a skip or a win, and then no completion event is sent for the open step, since
// only Complete sends it. The subscriptions stay until OnDestroy; the flags they set are no longer
// read.
void FirstLevelTutorial::Finish() {
  step_ = Step::Done;
  if (panel) panel->SetActive(false);
  if (GameProgress* progress = GameProgress::Running()) progress->SetTutorialDone();
}

void FirstLevelTutorial::Skip() {
  if (teaching()) Finish();
}

bool FirstLevelTutorial::StepShowing() const {
  const NonPhysicsCharacter* c = character_.Get();
  if (!c || !c->enabled()) return false;
  switch (step_) {
    case Step::Hold:
      return c->IsHoldingSlicer();
    case Step::Release:
      return c->IsHoldingSlicer() && c->charging();
    case Step::Call: {
      const Slicer* b = blade_.Get();
      // The blade must have been thrown, not be on its way back and be slow enough, so the prompt
      // shows only while the gesture could work.
      return !c->IsHoldingSlicer() && b && b->launched() && !b->returning &&
             !b->IsGoingTooFastToSummon();
    }
    case Step::Done:
      break;
  }
  return false;
}

bool FirstLevelTutorial::prompting() const {
  return teaching() && prompt && prompt->activeSelf();
}

void FirstLevelTutorial::Update() {
  if (!teaching()) return;
  if (Gameloop::GameEnded) {
    // A win of the level is a lesson learnt; a lost level teaches it again next time.
    const Gameloop* loop = engine::FindObjectOfType<Gameloop>();
    if (loop && loop->won()) {
      Finish();
    } else if (panel) {
      // step_ is left as it is, so a loss hides the lesson without marking it done.
      panel->SetActive(false);
    }
    return;
  }
  const NonPhysicsCharacter* c = character_.Get();
  if (!c) return;
  if (step_ == Step::Hold &&
      (thrown_ || (c->charging() && c->IsHoldingSlicer() && c->ChargeRatio() >= holdCharge))) {
    // A throw before the charge got far still was a hold, and a release as well.
    const bool threw = thrown_;
    // Complete leads to Begin, which clears thrown_; hence the copy taken before it. The second
    // call then completes the release step in the same frame.
    Complete();
    if (threw) Complete();
  } else if (step_ == Step::Release && thrown_) {
    Complete();
  } else if (step_ == Step::Call && summoned_) {
    Complete();
  }
  // Completing the call step ends the lesson, and the prompt must not be switched on again after
  // that.
  if (!teaching()) return;

  const bool showing = StepShowing();
  if (prompt && prompt->activeSelf() != showing) prompt->SetActive(showing);
  if (!showing) {
    // The gesture starts from its beginning when the prompt comes back.
    time_ = 0;
    return;
  }
  time_ += engine::Time::deltaTime();
  Animate(time_);
}

void FirstLevelTutorial::Animate(float t) {
  const NonPhysicsCharacter* c = character_.Get();
  Gesture gesture;
  std::string text;
  switch (step_) {
    case Step::Hold:
      gesture = {{1.2f}};
      text = holdWord;
      break;
    case Step::Release:
      // The finger starts on the stick and comes off it.
      gesture = {{0.6f}, 0.0f};
      text = releaseWord;
      break;
    case Step::Call: {
      const SummonStyle style = c ? c->summonStyle : SummonStyle::Hold;
      gesture = CallGesture(style);
      const auto index = static_cast<std::size_t>(style);
      // Content may list fewer words than there are styles: with three words, TapOrHold (3) shows
      // the first one.
      text = index < callWords.size() ? callWords[index] : callWords.front();
      break;
    }
    case Step::Done:
      return;
  }
  const Pose pose = PoseAt(gesture, t);
  if (engine::Text* w = word.Get(); w && w->text != text) w->SetText(text);
  if (engine::RectTransform* f = finger.Get()) {
    // Always computed from the base, so the offsets do not add up over frames. A lift of 0.4 puts
    // the finger 16 pixels above the stick.
    f->anchoredPosition = fingerBase_ + glm::vec2(0, pose.lift * kLift);
    f->transform().SetLocalScale(engine::Vector3(pose.down ? 0.9f : 1.0f));
  }
  // Alpha is 0.95 on the stick and falls to 0.5 at full height.
  if (engine::UiImage* image = fingerImage.Get()) image->SetAlpha(0.95f - 0.45f * pose.lift);
  if (engine::UiImage* r = ring.Get()) {
    // Over a press the ring fades from 0.75 to 0.375 while it grows from 0.6 to 1.4 times its
    // size; between presses it is invisible.
    r->SetAlpha(pose.down ? 0.75f * (1 - 0.5f * pose.press) : 0.0f);
    r->transform().SetLocalScale(engine::Vector3(0.6f + 0.8f * pose.press));
  }
}

void FirstLevelTutorial::Reflect(platform::TypeBuilder<FirstLevelTutorial>& t) {
  t.Base<engine::Behaviour>()
      .Field("panel", &FirstLevelTutorial::panel)
      .Field("prompt", &FirstLevelTutorial::prompt)
      .Field("finger", &FirstLevelTutorial::finger)
      .Field("fingerImage", &FirstLevelTutorial::fingerImage)
      .Field("ring", &FirstLevelTutorial::ring)
      .Field("word", &FirstLevelTutorial::word)
      .Field("tutorialVersion", &FirstLevelTutorial::tutorialVersion)
      .Field("holdCharge", &FirstLevelTutorial::holdCharge)
      .Field("holdWord", &FirstLevelTutorial::holdWord)
      .Field("releaseWord", &FirstLevelTutorial::releaseWord)
      .Field("callWords", &FirstLevelTutorial::callWords)
      .Method("Skip", &FirstLevelTutorial::Skip);
}

}  // namespace velmora::game
