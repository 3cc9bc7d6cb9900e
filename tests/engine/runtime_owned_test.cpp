// State that each runtime owns: what one runtime changes is gone with it, and the next runtime
// starts where the program left it before any runtime ran.
#include <gtest/gtest.h>

#include <vector>

#include "engine/key_input.h"
#include "engine/random.h"
#include "engine/runtime.h"
#include "engine/screen.h"

namespace velmora::engine {
namespace {

std::vector<float> Draws() {
  std::vector<float> values;
  for (int i = 0; i < 4; ++i) values.push_back(Random::value());
  return values;
}

TEST(RuntimeOwnedState, TheScreenSizeARuntimeSetsGoesWithIt) {
  Screen::SetSize(390, 844);  // as a program's --screen does before its runtime
  {
    Runtime first;
    EXPECT_EQ(Screen::width(), 390);
    Screen::SetSize(1080, 1920);  // its window opened
    Screen::SetDpi(480);
    EXPECT_EQ(Screen::height(), 1920);
  }
  {
    Runtime second;
    EXPECT_EQ(Screen::width(), 390);
    EXPECT_EQ(Screen::height(), 844);
    EXPECT_EQ(Screen::dpi(), 160.0f);
  }
  Screen::SetSize(Screen::kDefaultWidth, Screen::kDefaultHeight);
}

TEST(RuntimeOwnedState, EachRuntimeDrawsFromTheSeedSetBeforeIt) {
  Random::InitState(42);
  std::vector<float> first, second;
  {
    Runtime runtime;
    first = Draws();
  }
  {
    Runtime runtime;
    second = Draws();
  }
  EXPECT_EQ(first, second);
  // Reseeding inside a runtime changes only that runtime's numbers.
  {
    Runtime runtime;
    Random::InitState(7);
    EXPECT_NE(Draws(), first);
  }
  Runtime last;
  EXPECT_EQ(Draws(), first);
}

TEST(RuntimeOwnedState, AKeyHandlerHearsOnlyItsOwnRuntimesPresses) {
  int heard = 0;
  auto listen = [&heard](Key) { ++heard; };
  {
    Runtime first;
    KeyInput::Pressed.Add(listen);  // never taken off: it goes with its runtime
    KeyInput::Press(Key::Escape);
    EXPECT_EQ(heard, 1);
  }
  Runtime second;
  KeyInput::Press(Key::Escape);
  EXPECT_EQ(heard, 1);
  EXPECT_TRUE(KeyInput::Pressed.Empty());
}

}  // namespace
}  // namespace velmora::engine
