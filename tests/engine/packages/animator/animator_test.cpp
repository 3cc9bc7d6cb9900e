/*
 * Drives an Animator through a small two-object character: parameters are set, the world is
 * stepped, and the motion is read back from the child's transform. Booleans are held on and then
 * dropped, triggers are taken up by a step, and in both cases the child must come back to its
 * starting pose. The last test needs no world and samples Animator::Evaluate directly. Animations
 * are addressed by their index in the list the character sets up, so the IsPlaying and StartCount
 * checks depend on that order.
 */
#include "engine/packages/animator/animator.h"

#include <gtest/gtest.h>

#include "engine/testing/test_world.h"

namespace velmora::engine {
namespace {

// The animator sits on the root while its motions show on the child, so a test can tell the two
// apart. Animation indices follow the list below: 0 is isRunning, 1 is throw, 2 is Dance. No
// animation names the parameter "unused".
struct Character {
  explicit Character(testing::TestWorld& world)
      : root(world.Create("character")), model(GameObject::Create("model")) {
    model.transform().SetParent(&root.transform(), false);
    // The model rests one unit up rather than at zero, so a motion that replaced the position
    // instead of adding to it would show up in AtRest.
    model.transform().SetLocalPosition({0, 1, 0});
    root.SetActive(false);  // as content does: fields first, then the animator wakes
    animator = &root.AddComponent<Animator>();
    animator->parameters = {{.name = "isRunning", .type = AnimatorParameterType::Bool},
                            {.name = "Dance", .type = AnimatorParameterType::Bool},
                            {.name = "throw", .type = AnimatorParameterType::Trigger},
                            {.name = "unused", .type = AnimatorParameterType::Trigger}};
    animator->animations = {
        {.parameter = "isRunning", .motion = ProceduralMotion::Run, .frequency = 2.0f},
        {.parameter = "throw", .motion = ProceduralMotion::Throw, .duration = 0.3f},
        {.parameter = "Dance", .motion = ProceduralMotion::Dance}};
    root.SetActive(true);
  }
  bool AtRest() const {
    const Transform& t = model.transform();
    return glm::length(t.localPosition() - Vector3(0, 1, 0)) < 1e-5f &&
           Angle(t.localRotation(), IdentityRotation()) < 0.01f &&
           glm::length(t.localScale() - Vector3(1, 1, 1)) < 1e-5f;
  }
  GameObject& root;
  GameObject& model;
  Animator* animator;
};

TEST(Animator, ABooleanLoopsItsMotionOnTheModelWhileTrueAndFadesBackToRest) {
  testing::TestWorld world({.registerTypes = {&RegisterAnimatorTypes}});
  Character c(world);
  world.Step();
  EXPECT_TRUE(c.AtRest());
  c.animator->SetBool("isRunning", true);
  EXPECT_TRUE(c.animator->GetBool("isRunning"));
  float highest = 0;
  for (int i = 0; i < 60; ++i) {
    world.Step();
    highest = std::max(highest, c.model.transform().localPosition().y - 1.0f);
  }
  EXPECT_GT(highest, 0.05f) << "the run bobs";
  EXPECT_TRUE(c.animator->IsPlaying(0));
  EXPECT_EQ(c.root.transform().position(), Vector3(0, 0, 0)) << "only the model moves";

  c.animator->SetBool("isRunning", false);
  // Twelve frames of 1/60 s leave room for the fade, so the pose is not compared on the frame the
  // flag drops.
  world.StepSeconds(0.2);
  EXPECT_FALSE(c.animator->IsPlaying(0));
  EXPECT_TRUE(c.AtRest());
}

TEST(Animator, ATriggerPlaysItsOneShotOnceAndIsConsumed) {
  testing::TestWorld world({.registerTypes = {&RegisterAnimatorTypes}});
  Character c(world);
  world.Step();
  c.animator->SetTrigger("throw");
  c.animator->SetTrigger("unused");
  EXPECT_TRUE(c.animator->GetTrigger("throw"));
  // Setting a trigger only raises it; this step starts the one-shot and lowers the flag.
  world.Step();
  EXPECT_FALSE(c.animator->GetTrigger("throw"));
  EXPECT_TRUE(c.animator->GetTrigger("unused")) << "no animation consumed it";
  EXPECT_TRUE(c.animator->IsPlaying(1));
  world.StepSeconds(0.1);
  EXPECT_FALSE(c.AtRest());
  // One step, 0.1 s and 0.3 s make about 0.42 s, past the throw's 0.3 s duration.
  world.StepSeconds(0.3);
  EXPECT_FALSE(c.animator->IsPlaying(1));
  EXPECT_TRUE(c.AtRest());
  EXPECT_EQ(c.animator->StartCount(1), 1);

  c.animator->SetTrigger("throw");
  // No step runs between the two calls, so no update sees the raised trigger and the start count
  // stays at 1.
  c.animator->ResetTrigger("throw");
  world.StepSeconds(0.2);
  EXPECT_EQ(c.animator->StartCount(1), 1) << "a reset trigger plays nothing";
}

TEST(Animator, UnknownParametersWarnOncePerNameAndChangeNothing) {
  testing::TestWorld world({.registerTypes = {&RegisterAnimatorTypes}});
  Character c(world);
  c.animator->SetBool("isRuning", true);
  c.animator->SetBool("isRuning", true);
  c.animator->SetTrigger("isRunning");  // a bool, not a trigger
  EXPECT_FALSE(c.animator->GetBool("isRuning"));
  EXPECT_FALSE(c.animator->GetBool("isRunning"));
  // Only warnings that name the misspelt parameter are counted, so anything logged for the
  // SetTrigger call on a bool does not disturb the result.
  int warnings = 0;
  for (const LogLine& line : world.log().lines())
    if (line.type == LogType::Warning &&
        line.message.find("'isRuning' does not exist") != std::string::npos)
      ++warnings;
  EXPECT_EQ(warnings, 1);
}

TEST(Animator, DancingSwaysTheModelAndDisablingPutsItBack) {
  testing::TestWorld world({.registerTypes = {&RegisterAnimatorTypes}});
  Character c(world);
  world.Step();
  c.animator->SetBool("Dance", true);
  float widest = 0;
  for (int i = 0; i < 60; ++i) {
    world.Step();
    widest = std::max(widest, Angle(c.model.transform().localRotation(), IdentityRotation()));
  }
  EXPECT_GT(widest, 10.0f);
  // No step follows before the check, so disabling has to take the offset off within the call.
  c.animator->SetEnabled(false);
  EXPECT_TRUE(c.AtRest());
}

TEST(Animator, MotionsRideOnTopOfWhatGameplayDoesToTheSameTarget) {
  testing::TestWorld world({.registerTypes = {&RegisterAnimatorTypes}});
  Character c(world);
  world.Step();
  c.animator->SetBool("isRunning", true);
  // Gameplay spins the model about y by 90 degrees per second meanwhile.
  for (int i = 0; i < 60; ++i) {
    // 60 steps of 1.5 degrees add up to 90. The turn is applied to the pose with the run's offset
    // in it, so the animator must later remove its own share and nothing more.
    c.model.transform().Rotate({0, 1.5f, 0}, Space::World);
    world.Step();
  }
  c.animator->SetBool("isRunning", false);
  world.StepSeconds(0.2);
  const Transform& t = c.model.transform();
  EXPECT_LT(Angle(t.localRotation(), AngleAxis(90, axis::up)), 0.05f) << "the spin is kept";
  EXPECT_LT(glm::length(t.localPosition() - Vector3(0, 1, 0)), 1e-5f);
}

TEST(Animator, MotionsStartAndEndAtRest) {
  for (ProceduralMotion m : {ProceduralMotion::Throw, ProceduralMotion::Catch}) {
    for (float phase : {0.0f, 1.0f}) {
      const Animator::Offset o = Animator::Evaluate(m, phase, 0.0f);
      // Lengths cannot cancel each other, so a sum near zero means each part is near zero. Scale
      // is an offset as well: rest is 0, not 1.
      EXPECT_NEAR(glm::length(o.position) + glm::length(o.euler) + glm::length(o.scale), 0.0f,
                  1e-4f);
    }
  }
  EXPECT_LT(Animator::Evaluate(ProceduralMotion::Throw, 0.3f, 30.0f).euler.x, 0.0f)
      << "winds up backwards";
  EXPECT_GT(Animator::Evaluate(ProceduralMotion::Throw, 0.6f, 30.0f).euler.x, 0.0f)
      << "then swings forwards";
}

}  // namespace
}  // namespace velmora::engine
