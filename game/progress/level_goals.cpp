/*
 * Judges an attempt against a level's three star rules and writes the result as text. Judge is the
 * one place where the limits are compared: Stars counts its Met results, and RulesText draws an
 * array of such states.
 */
#include "game/progress/level_goals.h"

#include <algorithm>

#include "engine/instantiate.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

// Judging as won leaves no rule open and always meets the first, so the result is at least 1. With
// parTime 60 and parThrows 10, a win in 45 s with 12 throws gives Met, Met, Missed: 2 stars.
int LevelGoals::Stars(float time, int throws) const {
  const std::array<GoalState, 3> states = Judge(time, throws, true);
  return static_cast<int>(std::count(states.begin(), states.end(), GoalState::Met));
}

namespace {

constexpr const char* kFilledStar = "\xE2\x98\x85";
constexpr const char* kHollowStar = "\xE2\x98\x86";
constexpr const char* kTick = "\xE2\x9C\x93";
constexpr const char* kCross = "\xE2\x9C\x97";

}  // namespace

std::string LevelGoals::RulesText() const {
  return RulesText({GoalState::Open, GoalState::Open, GoalState::Open});
}

std::array<GoalState, 3> LevelGoals::Judge(float time, int throws, bool won) const {
  // A passed limit is Missed whether or not the level is won, as time and throws only grow. The
  // limits are inclusive: exactly 60 s against a parTime of 60 still counts.
  auto rule = [won](bool withinReach) {
    return !withinReach ? GoalState::Missed : won ? GoalState::Met : GoalState::Open;
  };
  return {won ? GoalState::Met : GoalState::Open, rule(time <= parTime), rule(throws <= parThrows)};
}

std::string LevelGoals::RulesText(const std::array<GoalState, 3>& states) const {
  const std::string rules[3] = {"clear the level",
                                "within " + std::to_string(static_cast<int>(parTime)) + " s",
                                "in " + std::to_string(parThrows) + " throws or fewer"};
  std::string text;
  for (std::size_t i = 0; i < 3; ++i) {
    if (i > 0) text += "\n";
    switch (states[i]) {
      case GoalState::Open:
        text += std::string(kFilledStar) + " " + rules[i];
        break;
      case GoalState::Met:
        text += "<color=#7CFFB2>" + std::string(kTick) + " " + kFilledStar + " " + rules[i] +
                "</color>";
        break;
      case GoalState::Missed:
        text += "<color=#FF8A8A>" + std::string(kCross) + " " + kHollowStar + " " + rules[i] +
                "</color>";
        break;
    }
  }
  return text;
}

const LevelGoals* LevelGoals::Find() {
  return engine::FindObjectOfType<LevelGoals>();
}

std::string StarText(int stars) {
  // Keeps the text at three glyphs for any count: -1 shows none filled, 5 shows all three.
  stars = std::clamp(stars, 0, 3);
  std::string text;
  for (int i = 0; i < 3; ++i) text += i < stars ? kFilledStar : kHollowStar;
  return text;
}

void LevelGoals::Reflect(platform::TypeBuilder<LevelGoals>& t) {
  t.Base<engine::Behaviour>()
      .Field("parTime", &LevelGoals::parTime)
      .Field("parThrows", &LevelGoals::parThrows);
}

}  // namespace velmora::game
