/*
 * Steps a Runtime by hand and checks what tweens have done to transforms at chosen moments. Tests
 * that run tweens create the Runtime first, then the objects, then the tweens, and tween time
 * passes only through the frames they run. The returned handles tell whether a tween is still
 * going and can end it early.
 */
#include "engine/packages/tween/tween.h"

#include <gtest/gtest.h>

#include "engine/behaviour.h"
#include "engine/game_object.h"
#include "engine/runtime.h"
#include "engine/transform.h"

namespace velmora::engine {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// Summing 1/60 leaves rounding error, so the 1e-9 margin keeps a sum just short of the target from
// adding a frame: 0.5 s gives 30 frames.
void Advance(Runtime& runtime, double seconds) {
  for (double t = 0; t < seconds - 1e-9; t += kFrame) runtime.Frame(kFrame);
}

TEST(Tween, MoveFollowsItsEasingAndEndsOnTheTarget) {
  Runtime runtime;
  GameObject& object = GameObject::Create("mover");
  TweenHandle move = Tweens::Move(object.transform(), {0, 0, 8}, 1.0f);  // OutQuad by default
  Advance(runtime, 0.5);
  // OutQuad at half time has covered three quarters of the way.
  EXPECT_NEAR(object.transform().position().z, 6.0f, 0.25f);
  EXPECT_TRUE(move.IsActive());
  // 1.1 s in total, past the 1 s duration, so the position must equal the target exactly rather
  // than nearly.
  Advance(runtime, 0.6);
  EXPECT_EQ(object.transform().position(), glm::vec3(0, 0, 8));
  EXPECT_FALSE(move.IsActive());
}

TEST(Tween, EasingCurvesStartAtZeroAndEndAtOne) {
  for (Ease e : {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::OutCubic, Ease::OutBack}) {
    EXPECT_FLOAT_EQ(Evaluate(e, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(Evaluate(e, 1.0f), 1.0f);
  }
  EXPECT_FLOAT_EQ(Evaluate(Ease::OutQuad, 0.5f), 0.75f);
  EXPECT_GT(Evaluate(Ease::OutBack, 0.8f), 1.0f);  // overshoots
}

TEST(Tween, PunchSwingsAndReturnsToTheStartScale) {
  Runtime runtime;
  GameObject& object = GameObject::Create("text");
  object.transform().SetLocalScale({2, 2, 2});
  TweenHandle punch = Tweens::PunchScale(object.transform(), {0.1f, 0.1f, 0.1f}, 0.1f, 10, 1.0f);
  float largest = 0;
  // Three samples end at 0.06 s, inside the 0.1 s punch, and keep the largest offset from the
  // start scale of 2, whichever way it swings.
  for (int i = 0; i < 3; ++i) {
    runtime.Frame(0.02);
    largest = std::max(largest, std::abs(object.transform().localScale().x - 2.0f));
  }
  EXPECT_GT(largest, 0.0f);
  EXPECT_LE(largest, 0.1f + 1e-6f);
  Advance(runtime, 0.2);
  EXPECT_EQ(object.transform().localScale(), glm::vec3(2, 2, 2));
  EXPECT_FALSE(punch.IsActive());
}

TEST(Tween, CompleteJumpsToTheEndAndKillStopsWhereItIs) {
  Runtime runtime;
  GameObject& a = GameObject::Create("a");
  GameObject& b = GameObject::Create("b");
  int completions = 0;
  TweenHandle ta = Tweens::Move(a.transform(), {4, 0, 0}, 1.0f);
  ta.OnComplete([&] { ++completions; });
  TweenHandle tb = Tweens::Move(b.transform(), {4, 0, 0}, 1.0f);
  Advance(runtime, 0.25);
  ta.Complete();
  EXPECT_EQ(a.transform().position(), glm::vec3(4, 0, 0));
  EXPECT_EQ(completions, 1);
  // Read before Kill, so the later comparison also catches a kill that itself moves the object.
  const glm::vec3 where = b.transform().position();
  tb.Kill();
  Advance(runtime, 1.0);
  EXPECT_EQ(b.transform().position(), where);
  ta.Complete();  // a second completion is a no-op
  EXPECT_EQ(completions, 1);
}

TEST(Tween, EndsWhenItsTargetIsDestroyed) {
  Runtime runtime;
  GameObject& object = GameObject::Create("doomed");
  TweenHandle move = Tweens::Move(object.transform(), {0, 5, 0}, 1.0f);
  // The handle must turn inactive at once, before another frame runs.
  Object::DestroyImmediate(object);
  EXPECT_FALSE(move.IsActive());
  Advance(runtime, 0.1);  // advancing must not touch the dead transform
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

class Waiter : public Behaviour {
 public:
  bool resumed = false;
  Routine WaitForMove() {
    // The 0.5 s move is still running after 0.4 s and over by 0.6 s, which brackets the moment the
    // routine resumes.
    TweenHandle move = Tweens::Move(transform(), {1, 0, 0}, 0.5f);
    co_await move;
    resumed = true;
  }
};

TEST(Tween, RoutinesCanAwaitATween) {
  Runtime runtime;
  GameObject& object = GameObject::Create("waiter");
  Waiter& waiter = object.AddComponent<Waiter>();
  waiter.StartRoutine(waiter.WaitForMove());
  Advance(runtime, 0.4);
  EXPECT_FALSE(waiter.resumed);
  Advance(runtime, 0.2);
  EXPECT_TRUE(waiter.resumed);
}

}  // namespace
}  // namespace velmora::engine
