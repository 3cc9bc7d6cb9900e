// Recorder and player together: inputs come back at the same point of the same frame, a run
// played with its recorded deltas comes to the same state, and a run that changed is caught at
// the first check after the change.

#include "engine/replay/replay_player.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/behaviour.h"
#include "engine/game_object.h"
#include "engine/replay/replay_recorder.h"
#include "engine/runtime.h"
#include "engine/testing/test_world.h"
#include "engine/time.h"
#include "engine/transform.h"

namespace velmora::engine {
namespace {

namespace fs = std::filesystem;

// Writes where in the frame loop it is, after the player's own entry points.
class Marker final : public System {
 public:
  explicit Marker(std::vector<std::string>& log) : log_(log) {}
  void BeginFrame(Runtime& r) override { log_.push_back("begin " + std::to_string(r.frameCount())); }
  void EndFrame(Runtime& r) override { log_.push_back("end " + std::to_string(r.frameCount())); }

 private:
  std::vector<std::string>& log_;
};

TEST(ReplayPlayer, AnInputComesBackAtItsFrameOnTheSideOfTheFrameItWasMadeOn) {
  ReplayRecord record;
  record.inputs = {{.frame = 0, .inFrame = false, .kind = "before the first frame"},
                   {.frame = 3, .inFrame = true, .kind = "in frame 3"},
                   {.frame = 3, .inFrame = false, .kind = "after frame 3"},
                   {.frame = 5, .inFrame = true, .kind = "in frame 5"}};
  testing::TestWorld world;
  std::vector<std::string> log;
  world.runtime().AddSystem<ReplayPlayer>(record, [&](const ReplayInput& in) {
    log.push_back(in.kind + " @" + std::to_string(world.runtime().frameCount()));
  });
  world.runtime().AddSystem<Marker>(log);
  world.Step(5);
  EXPECT_EQ(log, (std::vector<std::string>{
                     "before the first frame @1", "begin 1", "end 1", "begin 2", "end 2",
                     "in frame 3 @3", "begin 3", "after frame 3 @3", "end 3", "begin 4", "end 4",
                     "in frame 5 @5", "begin 5", "end 5"}));
}

// Moves along x, and once game time passes `jumpAt` jumps to the height of the time it did.
class Mover final : public Behaviour {
 public:
  float jumpAt = 1.5f;

 protected:
  void Update() override {
    transform().SetLocalPosition(transform().localPosition() +
                                 Vector3(Time::deltaTime(), 0, 0));
    if (!jumped_ && Time::time() >= jumpAt) {
      jumped_ = true;
      transform().SetLocalPosition(transform().localPosition() +
                                   Vector3(0, static_cast<float>(Time::time()), 0));
    }
  }

 private:
  bool jumped_ = false;
};

// 150 frames, some of them of odd lengths as a real clock gives them, recorded to `path`.
ReplayRecord Record(const fs::path& path, float jumpAt) {
  testing::TestWorld world;
  ReplayRecord header;
  header.seed = 5;
  auto& recorder = world.runtime().AddSystem<ReplayRecorder>(world.runtime(), path, header);
  EXPECT_TRUE(recorder.ok());
  world.Create("Mover").AddComponent<Mover>().jumpAt = jumpAt;
  for (int frame = 1; frame <= 150; ++frame) {
    if (frame % 7 == 0) {
      world.StepFrame(0.0312345);
    } else {
      world.Step();
    }
    if (frame == 20) recorder.Record("tap", 1, 2, 3);
  }
  EXPECT_TRUE(recorder.Finish({"done"}));
  platform::Result<ReplayRecord> read = LoadReplay(path);
  EXPECT_TRUE(read) << read.error();
  return read ? std::move(read).value() : ReplayRecord{};
}

struct Played {
  std::string verdict;
  std::optional<ReplayPlayer::Divergence> divergence;
  bool quit = false;
  int inputs = 0;
};

Played Play(const ReplayRecord& record, float jumpAt, std::vector<std::string> results) {
  testing::TestWorld world;
  Played played;
  auto& player = world.runtime().AddSystem<ReplayPlayer>(
      record, [&](const ReplayInput&) { ++played.inputs; });
  world.Create("Mover").AddComponent<Mover>().jumpAt = jumpAt;
  for (std::uint64_t frame = 1; frame <= record.frames && !world.runtime().quitRequested(); ++frame)
    world.runtime().Frame(record.Delta(frame));
  played.verdict = player.Verdict(world.runtime(), results);
  played.divergence = player.divergence();
  played.quit = world.runtime().quitRequested();
  return played;
}

TEST(ReplayPlayer, ARunPlayedWithItsDeltasIsTheSameAndAChangedOneDivergesAtTheNextCheck) {
  const ReplayRecord record = Record(fs::path(::testing::TempDir()) / "mover.jsonl", 1.5f);
  ASSERT_TRUE(record.ended);
  EXPECT_EQ(record.frames, 150u);
  EXPECT_EQ(record.deltas.size(), 150u / 7);
  ASSERT_EQ(record.inputs.size(), 1u);
  EXPECT_EQ(record.inputs[0].frame, 20u);
  EXPECT_FALSE(record.inputs[0].inFrame) << "recorded between frames 20 and 21";
  // One check per second of game time, the first at the end of the first frame.
  ASSERT_GE(record.checks.size(), 3u);
  EXPECT_EQ(record.checks[0].frame, 1u);
  for (std::size_t i = 1; i < record.checks.size(); ++i) {
    EXPECT_GE(record.checks[i].time, static_cast<double>(i));
    EXPECT_LT(record.checks[i - 1].time, static_cast<double>(i));
  }

  const Played same = Play(record, 1.5f, {"done"});
  EXPECT_EQ(same.verdict, "");
  EXPECT_FALSE(same.quit);
  EXPECT_EQ(same.inputs, 1);

  // The jump comes after the check of second 1 and before that of second 2.
  const Played later = Play(record, 1.9f, {"done"});
  ASSERT_TRUE(later.divergence);
  EXPECT_EQ(later.divergence->frame, record.checks[2].frame);
  EXPECT_EQ(later.divergence->lastMatch, record.checks[1].frame);
  EXPECT_TRUE(later.quit) << "a diverged replay stops";
  EXPECT_NE(later.verdict.find("differs first at frame " + std::to_string(record.checks[2].frame)),
            std::string::npos)
      << later.verdict;

  // After the last check: only the final state tells.
  const ReplayRecord lateJump = Record(fs::path(::testing::TempDir()) / "late.jsonl", 2.4f);
  ASSERT_LT(lateJump.checks.back().time, 2.4);
  const Played last = Play(lateJump, 2.5f, {"done"});
  EXPECT_FALSE(last.divergence);
  EXPECT_NE(last.verdict.find("the final state differs"), std::string::npos) << last.verdict;

  const Played other = Play(record, 1.5f, {"done", "more"});
  EXPECT_EQ(other.verdict, "replay diverged: result 'more', recorded '(none)'");
}

// Game time stands still on a pause screen; the checks go on by frames, so the file still shows
// how long the run was and reads back.
TEST(ReplayRecorder, APausedRunStillWritesACheckEveryFewHundredFrames) {
  const fs::path path = fs::path(::testing::TempDir()) / "paused.jsonl";
  constexpr std::uint64_t kGap = ReplayRecord::kMaxFramesBetweenChecks;
  {
    testing::TestWorld world;
    auto& recorder = world.runtime().AddSystem<ReplayRecorder>(world.runtime(), path, ReplayRecord{});
    world.Step();
    Time::SetTimeScale(0);
    world.Step(static_cast<int>(3 * kGap + 10));
    ASSERT_TRUE(recorder.Finish({}));
  }
  const platform::Result<ReplayRecord> read = LoadReplay(path);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read.value().frames, 3 * kGap + 11);
  ASSERT_EQ(read.value().checks.size(), 4u);
  for (std::size_t i = 0; i < read.value().checks.size(); ++i)
    EXPECT_EQ(read.value().checks[i].frame, 1 + i * kGap);
}

}  // namespace
}  // namespace velmora::engine
