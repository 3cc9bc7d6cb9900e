/*
 * Exercises the haptics switch and its events: pulses reach OnPulse only while the switch is on,
 * and OnActiveChanged reports real changes. The switch is stored in the shared preferences, so
 * tests reset that store around themselves, and one reopens it from a file. The last test runs two
 * worlds in turn to show that listeners end with their runtime.
 */
#include "engine/packages/haptics/haptics.h"

#include <filesystem>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/preferences.h"
#include "engine/testing/test_world.h"

namespace velmora::engine {
namespace {

namespace fs = std::filesystem;

class HapticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Preferences::ResetShared();
    Haptics::OnPulse.Add(this, &HapticsTest::Pulse);
  }
  void TearDown() override {
    Haptics::OnPulse.RemoveAll(this);
    Preferences::ResetShared();
  }
  void Pulse(const HapticPulse& p) { pulses_.push_back(p); }
  std::vector<HapticPulse> pulses_;
};

TEST_F(HapticsTest, OnByDefaultAndPulsesPassOnlyWhileOn) {
  EXPECT_TRUE(Haptics::IsActive());
  EXPECT_TRUE(Haptics::Play({HapticType::Heavy, 3.0f, 0.1f}));
  ASSERT_EQ(pulses_.size(), 1u);
  EXPECT_EQ(pulses_[0].type, HapticType::Heavy);
  EXPECT_EQ(pulses_[0].amplitude, 1.0f) << "amplitude is clamped to 0..1";

  Haptics::SetActive(false);
  EXPECT_FALSE(Haptics::Play({}));
  EXPECT_EQ(pulses_.size(), 1u);
  Haptics::SetActive(true);
  EXPECT_TRUE(Haptics::Play({}));
  EXPECT_EQ(pulses_.size(), 2u);
}

TEST_F(HapticsTest, TheSwitchSurvivesARestartThroughThePreferenceFile) {
  const fs::path file =
      fs::temp_directory_path() / ("velmora_haptics_" + std::to_string(::getpid()) + ".db");
  // A file left behind by an earlier process with the same id could hold a stored switch and spoil
  // the starting state.
  fs::remove(file);
  const platform::Result<void> opened = Preferences::OpenShared(file);
  ASSERT_TRUE(opened) << opened.error();
  Haptics::SetActive(false);
  // A new process: a fresh store opened on the same file.
  Preferences::ResetShared();
  EXPECT_TRUE(Haptics::IsActive()) << "a memory store knows nothing of the file";
  const platform::Result<void> reopened = Preferences::OpenShared(file);
  ASSERT_TRUE(reopened) << reopened.error();
  EXPECT_FALSE(Haptics::IsActive());
  // The shared store is taken off the file before the file is deleted.
  Preferences::ResetShared();
  fs::remove(file);
}

TEST_F(HapticsTest, ChangeEventsComeOnlyForRealChanges) {
  std::vector<bool> changes;
  const auto id = Haptics::OnActiveChanged.Add([&](bool on) { changes.push_back(on); });
  // Of the four calls only the second and the fourth change the state, hence the expected false,
  // true.
  Haptics::SetActive(true);  // already on
  Haptics::SetActive(false);
  Haptics::SetActive(false);
  Haptics::SetActive(true);
  Haptics::OnActiveChanged.Remove(id);
  EXPECT_EQ(changes, (std::vector<bool>{false, true}));
}

// The events belong to the runtime that is running: a listener of one run never hears the next
// (it may be gone by then), and a run's own listeners go with it.
TEST(HapticsEvents, AListenerOfOneRunDoesNotHearTheNext) {
  Preferences::ResetShared();
  // The counters are declared outside both blocks so that they outlive the listeners that refer to
  // them.
  int first = 0, second = 0;
  {
    testing::TestWorld world;
    Haptics::OnPulse.Add([&first](const HapticPulse&) { ++first; });
    EXPECT_TRUE(Haptics::Play({}));
    EXPECT_EQ(first, 1);
  }
  {
    testing::TestWorld world;
    // The first listener was never removed by hand, so an empty event here means it went with the
    // first world.
    EXPECT_TRUE(Haptics::OnPulse.Empty());
    Haptics::OnPulse.Add([&second](const HapticPulse&) { ++second; });
    EXPECT_TRUE(Haptics::Play({}));
  }
  // Still 1 after the second world's pulse, so that pulse did not reach the first listener.
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
  Preferences::ResetShared();
}

}  // namespace
}  // namespace velmora::engine
