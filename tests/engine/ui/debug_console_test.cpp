/*
 * Tests a debug console that lists and runs static methods of a registered type and builds status
 * lines from frame times, an object count and named counters. The options are looked up in the
 * type registry by type name, so a test world has to register the type before the console can find
 * it.
 */
#include "engine/ui/debug_console.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "engine/testing/test_world.h"
#include "platform/registry/type_registry.h"

namespace velmora::engine {
namespace {

// Offers two methods that qualify as options and two that must be left out.
struct SampleOptions {
  static inline int resets = 0;
  static void ResetSave() { ++resets; }
  static void SkipLevel() {}
  static void Scale(float) {}  // takes an argument: not a button
  void Instance() {}           // not static: not a button
};

void RegisterOptions(platform::TypeRegistry& registry) {
  auto game = registry.BeginAssembly("console.test");
  if (!game) return;
  // The registered name, not the C++ one, is what counts: the first test finds this type with the
  // console's default optionsTypeName.
  game->Type<SampleOptions>("DebugOptions")
      .StaticMethod("ResetSave", &SampleOptions::ResetSave)
      .StaticMethod("SkipLevel", &SampleOptions::SkipLevel)
      .StaticMethod("Scale", &SampleOptions::Scale)
      .Method("Instance", &SampleOptions::Instance);
}

TEST(DebugConsole, FindsItsOptionsByNameAndRunsThem) {
  testing::TestWorld world({.registerTypes = {&RegisterOptions}});
  DebugConsole console;
  EXPECT_EQ(console.OptionNames(world.registry()),
            (std::vector<std::string>{"ResetSave", "SkipLevel"}));
  // The counter is static and keeps its value between runs in one process, so it starts from zero
  // here.
  SampleOptions::resets = 0;
  EXPECT_TRUE(console.RunOption(world.registry(), "ResetSave"));
  EXPECT_EQ(SampleOptions::resets, 1);
  EXPECT_FALSE(console.RunOption(world.registry(), "Scale"));
  EXPECT_FALSE(console.RunOption(world.registry(), "resetsave")) << "names are exact";

  // With an unknown type name the lookup gives null, the list is empty and running an option
  // returns false.
  console.optionsTypeName = "NoSuchOptions";
  EXPECT_EQ(console.FindOptions(world.registry()), nullptr);
  EXPECT_TRUE(console.OptionNames(world.registry()).empty());
  EXPECT_FALSE(console.RunOption(world.registry(), "ResetSave"));
}

TEST(DebugConsole, StatusShowsFrameTimeObjectsAndCounters) {
  testing::TestWorld world;
  world.Create("A");
  // B sits below C and still counts, which makes three objects.
  world.Create("B").transform().SetParent(&world.Create("C").transform());
  DebugConsole console;
  long bodies = 4;
  console.SetCounter("Bodies", [&] { return bodies; });
  // Equal samples keep the expected line exact however they are averaged: 0.020 s is 20.0 ms, or
  // 50 fps.
  for (int i = 0; i < 200; ++i) console.AddFrameTime(0.020f);
  const std::vector<std::string> lines = console.StatusLines(world.runtime());
  auto has = [&](const std::string& text) {
    return std::find(lines.begin(), lines.end(), text) != lines.end();
  };
  EXPECT_TRUE(has("Frame: 20.0 ms (50 fps)")) << lines.front();
  EXPECT_TRUE(has("Objects: 3"));
  EXPECT_TRUE(has("Bodies: 4"));
  bodies = 7;
  // Setting a counter under an existing name swaps its function, so one line remains and shows 7 *
  // 2 = 14.
  console.SetCounter("Bodies", [&] { return bodies * 2; });  // replaced, not added
  const std::vector<std::string> again = console.StatusLines(world.runtime());
  EXPECT_EQ(std::count_if(again.begin(), again.end(),
                          [](const std::string& l) { return l.starts_with("Bodies"); }),
            1);
  EXPECT_NE(std::find(again.begin(), again.end(), "Bodies: 14"), again.end());
}

}  // namespace
}  // namespace velmora::engine
