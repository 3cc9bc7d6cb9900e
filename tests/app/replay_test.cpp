// --record and --replay end to end, on the game's own content: an autoplay replays to the same
// results, a changed content value is refused or, when asked to play anyway, caught at the frame
// where the run first differs, and another build of these sources plays the same recording alike.

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/testing/shell_run.h"

#include "engine/replay/replay_file.h"

namespace {

namespace fs = std::filesystem;
using velmora::engine::LoadReplay;
using velmora::engine::ReplayRecord;

using velmora::engine::testing::ShellRun;

// Stderr is folded into the captured output, so the tests can search one string for both results
// and error messages.
ShellRun Shell(const std::string& command) {
  return velmora::engine::testing::Shell(command + " 2>&1");
}

const fs::path kBuild = VELMORA_BINARY_DIR;
const fs::path kContent = fs::path(VELMORA_SOURCE_DIR) / "content";

// A second call with the same name wipes what the first one left. Recordings therefore live under
// names of their own ("..._file", "..._files"), apart from the data folders that Spinslice clears
// before it starts the game.
fs::path Fresh(const std::string& name) {
  // Per process: other checkouts on the machine run these tests into the same temporary folder.
  const fs::path dir =
      fs::path(testing::TempDir()) / ("replay_app_" + std::to_string(::getpid())) / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// A run of `program` on a data folder of its own.
ShellRun Spinslice(const std::string& name, const std::string& args,
                   const fs::path& program = kBuild / "app" / "spinslice") {
  // The program goes into the command unquoted, so it may carry a prefix: the damaged-recording
  // test passes "timeout 60 .../spinslice" as the path. The folder is emptied before the command
  // runs, so state from an earlier run under the same name cannot leak in.
  return Shell(program.string() + " --headless --data-dir '" + Fresh(name).string() + "' " + args);
}

// A failed load is reported but does not stop the test: the caller goes on with an empty record.
// ASSERT_TRUE cannot be used here, because gtest's fatal assertions need a function that returns
// void.
ReplayRecord Load(const fs::path& path) {
  velmora::platform::Result<ReplayRecord> record = LoadReplay(path);
  EXPECT_TRUE(record) << record.error();
  return record ? std::move(record).value() : ReplayRecord{};
}

// The frame of the first per-second check where two recordings differ; 0 when none does.
std::uint64_t FirstDifferentCheck(const ReplayRecord& a, const ReplayRecord& b) {
  // The common length is what gets compared; extra checks at the end of the longer recording do
  // not count as a difference. With checks at frames 60, 120 and 180 whose hashes first differ in
  // the second, the result is 120.
  for (std::size_t i = 0; i < std::min(a.checks.size(), b.checks.size()); ++i) {
    // Checks are paired by index, so the pair must belong to the same frame for its hash and time
    // to be comparable.
    EXPECT_EQ(a.checks[i].frame, b.checks[i].frame) << "check " << i;
    if (a.checks[i].hash != b.checks[i].hash || a.checks[i].time != b.checks[i].time)
      return a.checks[i].frame;
  }
  return 0;
}

TEST(Replay, AnAutoplayOfTwoLevelsReplaysToTheSameResults) {
  const fs::path file = Fresh("two_levels_file") / "run.jsonl";
  const ShellRun recorded =
      Spinslice("two_levels_record", "--autoplay --levels 2 --level 1 --seed 3 --record '" +
                                         file.string() + "'");
  ASSERT_EQ(recorded.status, 0) << recorded.out;
  const ReplayRecord record = Load(file);
  ASSERT_TRUE(record.ended);
  ASSERT_EQ(record.results.size(), 2u);
  // Both levels must have been won, so the replay has real results to reproduce and not two early
  // failures.
  for (const std::string& line : record.results)
    EXPECT_NE(line.find(": won, best"), std::string::npos) << line;
  EXPECT_EQ(record.seed, 3u);
  EXPECT_EQ(record.settings.at("level"), "1");
  // Inputs and a fair number of checks must be there; a nearly empty recording would replay "the
  // same" while proving little.
  EXPECT_FALSE(record.inputs.empty());
  EXPECT_GT(record.checks.size(), 10u);

  // The replay gets a data folder of its own, since the recorded run has already written to the
  // first one.
  const ShellRun replayed = Spinslice("two_levels_replay", "--replay '" + file.string() + "'");
  EXPECT_EQ(replayed.status, 0) << replayed.out;
  EXPECT_NE(replayed.out.find("replay: the same in all " + std::to_string(record.frames) +
                              " frames"),
            std::string::npos)
      << replayed.out;

  // The save the recorded run left behind would change the menus: not the same start.
  const fs::path used = Fresh("two_levels_used");
  // Five frames are enough to leave a save behind. This calls Shell directly and keeps the folder,
  // because Spinslice would empty it again before the replay below.
  ASSERT_EQ(Shell(kBuild.string() + "/app/spinslice --headless --frames 5 --data-dir '" +
                  used.string() + "'")
                .status,
            0);
  const ShellRun onUsed =
      Shell(kBuild.string() + "/app/spinslice --headless --data-dir '" + used.string() +
            "' --replay '" + file.string() + "'");
  EXPECT_EQ(onUsed.status, 1) << onUsed.out;
  EXPECT_NE(onUsed.out.find("fresh save"), std::string::npos) << onUsed.out;
}

TEST(Replay, AChangedContentValueIsRefusedOrCaughtAtTheFrameItFirstShows) {
  // The edits work on raw text, so they depend on how the JSON is laid out. In target_position the
  // first "0," after the anchor becomes "0.3,": a value written 10, would turn into 10.3, as well.
  // In bumper_force the anchor skips any earlier "bumpForce" that stands before the Bumper type.
  struct Case {
    const char* name;
    int level;
    const char* file;    // below the content root
    const char* anchor;  // the edit is the first `from` after it
    const char* from;
    const char* to;
  } cases[] = {
      {"target_position", 1, "scenes/level_1.json", "\"name\": \"Target A\"", "0,", "0.3,"},
      {"bumper_force", 2, "templates/bumper.json", "\"type\": \"Bumper\"", "\"bumpForce\": 3",
       "\"bumpForce\": 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The edit is made in a copy, so the source tree stays as it is for the other tests.
    const fs::path content = Fresh(std::string(c.name) + "_content") / "content";
    fs::copy(kContent, content, fs::copy_options::recursive);
    {
      std::ifstream in(content / c.file);
      std::stringstream text;
      text << in.rdbuf();
      std::string s = text.str();
      // If the anchor is absent, the inner find gives npos and the outer one then gives npos too,
      // so nothing is replaced; the two assertions tell which text was not found.
      const std::size_t at = s.find(c.from, s.find(c.anchor));
      ASSERT_NE(s.find(c.anchor), std::string::npos);
      ASSERT_NE(at, std::string::npos);
      s.replace(at, std::string(c.from).size(), c.to);
      // The stream is a temporary, so the file is flushed and closed at the end of this statement,
      // before the game reads it.
      std::ofstream(content / c.file, std::ios::trunc) << s;
    }
    // Level and seed are shared by both recordings, which leaves the content as the one intended
    // difference between them.
    const std::string run = "--autoplay --levels 1 --seed 9 --level " + std::to_string(c.level);
    const fs::path files = Fresh(std::string(c.name) + "_files");
    ASSERT_EQ(Spinslice(std::string(c.name) + "_a", run + " --record '" +
                                                        (files / "original.jsonl").string() + "'")
                  .status,
              0);
    ASSERT_EQ(Spinslice(std::string(c.name) + "_b",
                        run + " --content '" + content.string() + "' --record '" +
                            (files / "changed.jsonl").string() + "'")
                  .status,
              0);
    const ReplayRecord original = Load(files / "original.jsonl");
    const ReplayRecord changed = Load(files / "changed.jsonl");
    EXPECT_NE(original.contentHash, changed.contentHash);
    // Where the two runs part: the same input up to there, so the replay must find the same.
    const std::uint64_t expected = FirstDifferentCheck(original, changed);
    // Zero means no check differed. The divergence message looked for below would then have no
    // frame to name, so the edited value has to be one the run really touches.
    ASSERT_NE(expected, 0u) << "the change never showed in the run";

    const std::string replay = "--replay '" + (files / "original.jsonl").string() +
                               "' --content '" + content.string() + "'";
    const ShellRun refused = Spinslice(std::string(c.name) + "_refused", replay);
    EXPECT_EQ(refused.status, 1) << refused.out;
    EXPECT_NE(refused.out.find("was recorded with other content"), std::string::npos)
        << refused.out;
    // The "audio:" line serves as the sign that play began; a refusal must come before it.
    EXPECT_EQ(refused.out.find("audio:"), std::string::npos) << "it played: " << refused.out;

    const ShellRun anyway =
        Spinslice(std::string(c.name) + "_anyway", replay + " --ignore-content");
    EXPECT_EQ(anyway.status, 1) << anyway.out;
    // The trailing space closes the number: without it, an expected frame 60 would also match a
    // message about frame 600.
    EXPECT_NE(anyway.out.find("replay diverged: the state differs first at frame " +
                              std::to_string(expected) + " "),
              std::string::npos)
        << anyway.out;
  }
}

// Debug and release (and the sanitizer build) of one checkout: whichever of them are built.
TEST(Replay, AnotherBuildOfTheSameSourcesPlaysTheRecordingAlike) {
  const fs::path self = kBuild / "app" / "spinslice";
  std::vector<fs::path> others;
  for (const char* preset : {"debug", "release", "asan"}) {
    const fs::path other = kBuild.parent_path() / preset / "app" / "spinslice";
    // exists comes first because equivalent fails on missing files. Comparing the files
    // themselves, not their paths, leaves out this build even when it is reached by another
    // spelling or a link.
    if (fs::exists(other) && !fs::equivalent(other, self)) others.push_back(other);
  }
  if (others.empty()) GTEST_SKIP() << "no other build of this checkout beside " << kBuild;
  const fs::path files = Fresh("builds_files");
  const std::string run = "--autoplay --levels 2 --level 2 --seed 21 --record ";
  ASSERT_EQ(Spinslice("builds_self", run + "'" + (files / "self.jsonl").string() + "'").status, 0);
  // The check runs both ways: the other build replays this one's recording, and this one replays
  // the other's.
  for (std::size_t i = 0; i < others.size(); ++i) {
    SCOPED_TRACE(others[i].string() + " (rebuild it when it is older than these sources)");
    const fs::path theirs = files / ("other" + std::to_string(i) + ".jsonl");
    ASSERT_EQ(Spinslice("builds_other", run + "'" + theirs.string() + "'", others[i]).status, 0);
    const ShellRun there = Spinslice(
        "builds_there", "--replay '" + (files / "self.jsonl").string() + "'", others[i]);
    EXPECT_EQ(there.status, 0) << there.out;
    const ShellRun here = Spinslice("builds_here", "--replay '" + theirs.string() + "'");
    EXPECT_EQ(here.status, 0) << here.out;
  }
}

// A recording changed by hand or damaged: each is refused with one line and status 2 before it
// plays (these aborted on an uncaught exception, overflowed the clocks or played on for ever; the
// time-out turns a hang into a failure).
TEST(Replay, ADamagedRecordingIsRefusedWithOneLineBeforeItPlays) {
  const fs::path files = Fresh("damaged_files");
  const fs::path original = files / "original.jsonl";
  // The table below relies on these options: 90 frames gives the text "frames":90, and leaving out
  // --level gives the empty "level" that two cases replace.
  ASSERT_EQ(Spinslice("damaged_record", "--frames 90 --seed 4 --record '" + original.string() + "'")
                .status,
            0);
  std::string text;
  {
    std::ifstream in(original);
    std::stringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
  }
  // Most edits keep the line valid JSON, so the value itself is what gets refused. For
  // frame_seconds the old number is kept under a new key "was"; delta puts a whole line before the
  // first check. 99999999999 is all digits but beyond a 32-bit int, and 1e12 equals the
  // frames_huge count but is refused for being written as a float.
  struct Case {
    const char* name;
    const char* from;  // the first occurrence is replaced
    const char* to;
    const char* error;
  } cases[] = {
      {"level_text", "\"level\":\"\"", "\"level\":\"abc\"", "the recorded level 'abc' is not a level number"},
      {"level_beyond_int", "\"level\":\"\"", "\"level\":\"99999999999\"", "the recorded level '99999999999'"},
      {"frames_huge", "\"frames\":90,", "\"frames\":1000000000000,", "no state check in frames"},
      {"frames_largest", "\"frames\":90,", "\"frames\":18446744073709551615,", "no state check in frames"},
      {"frames_negative", "\"frames\":90,", "\"frames\":-1,", "\"frames\" must be a whole number >= 0"},
      {"frames_float", "\"frames\":90,", "\"frames\":1e12,", "\"frames\" must be a whole number >= 0"},
      {"frame_seconds", "\"frameSeconds\":", "\"frameSeconds\":1e308,\"was\":", "\"frameSeconds\" must be seconds"},
      {"delta", "{\"type\":\"check\"", "{\"type\":\"delta\",\"frame\":5,\"seconds\":1e308}\n{\"type\":\"check\"",
       "\"seconds\" must be seconds from 0 to 60"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts again from the undamaged text, so the edits do not pile up.
    std::string changed = text;
    const std::size_t at = changed.find(c.from);
    ASSERT_NE(at, std::string::npos) << text;
    changed.replace(at, std::string(c.from).size(), c.to);
    const fs::path file = files / (std::string(c.name) + ".jsonl");
    std::ofstream(file, std::ios::trunc) << changed;
    const ShellRun run = Spinslice(std::string(c.name), "--replay '" + file.string() + "'",
                                   "timeout 60 " + (kBuild / "app" / "spinslice").string());
    // Status 2 marks a recording that cannot be used at all, where refused content and a diverged
    // replay give 1. A run stopped by timeout ends with 124 and fails here too.
    EXPECT_EQ(run.status, 2) << run.out;
    EXPECT_NE(run.out.find("spinslice: " + file.string()), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(c.error), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("audio:"), std::string::npos) << "it played: " << run.out;
  }
}

// A replay takes its seed, level, input and length from the file, so options that would set them
// again are refused, as is --ignore-content without a replay.
TEST(Replay, TheCommandLineRefusesWhatTheRecordingDecides) {
  for (const char* args : {"--replay f --autoplay", "--replay f --seed 2", "--replay f --level 1",
                           "--replay f --tap 1:2:3", "--replay f --frames 9",
                           "--replay f --record g", "--ignore-content", "--levels 0"}) {
    const ShellRun run = Spinslice("cli", args);
    EXPECT_EQ(run.status, 2) << args << "\n" << run.out;
  }
  const ShellRun help = Shell(kBuild.string() + "/app/spinslice --help");
  // The flags are matched together with their argument names, so rewording the help text means
  // changing this list.
  for (const char* flag : {"--record FILE", "--replay FILE", "--ignore-content", "--levels N"})
    EXPECT_NE(help.out.find(flag), std::string::npos) << flag;
}

}  // namespace
