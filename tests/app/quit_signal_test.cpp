// A running game that is told to stop (a signal) or killed keeps what the player did: the signals
// end the run as a quit does, and a won level is in the store before anyone hears of it.
// Real processes: the game runs, is signalled after a line it prints, and the save tool reads
// what reached the store.

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "engine/testing/shell_run.h"

namespace {

namespace fs = std::filesystem;

using velmora::engine::testing::Shell;
using velmora::engine::testing::ShellRun;

const std::string kApp = std::string(VELMORA_BINARY_DIR) + "/app/spinslice";
const std::string kTool = std::string(VELMORA_BINARY_DIR) + "/tools/save/velmora-save";

struct SignalledRun {
  int status = -1;     // the game's exit status as the shell saw it (128 + N: killed by N)
  std::string before;  // the decoded save when the line came
  std::string after;   // the decoded save once the game ended
  std::string err;     // what the game wrote on stderr
};

// Starts the game with `args` on a fresh data folder, waits until the shell condition `ready`
// holds ($D is the folder, $D/out the game's output), reads the save, sends `signal`, waits for
// the game to end and reads the save again.
SignalledRun RunAndSignal(const std::string& name, const std::string& env, const std::string& args,
                          const std::string& ready, const std::string& signal) {
  // Per process: other checkouts on the machine run these tests into the same temporary folder.
  const fs::path dir = fs::path(testing::TempDir()) /
                       ("quit_signal_" + std::to_string(::getpid()) + "_" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string d = "'" + dir.string() + "'";
  const std::string decode = kTool + " --data-dir " + d + " decode 2>/dev/null";
  const ShellRun run = Shell(
      "D=" + d + "; " + env + " " + kApp + " " + args +
      " --data-dir \"$D\" >\"$D/out\" 2>\"$D/err\" & "
      "pid=$!; i=0; "
      "until " +
      ready +
      "; do "
      "  i=$((i+1)); if [ $i -gt 1200 ] || ! kill -0 $pid 2>/dev/null; then break; fi; sleep 0.05; "
      "done; " +
      decode + " >\"$D/before\"; kill -" + signal + " $pid; wait $pid; echo \"status $?\"; " +
      decode + " >\"$D/after\"");
  SignalledRun result;
  std::smatch m;
  if (std::regex_search(run.out, m, std::regex("status (\\d+)"))) result.status = std::stoi(m[1]);
  auto read = [&](const char* file) { return Shell("cat " + d + "/" + file).out; };
  result.before = read("before");
  result.after = read("after");
  result.err = read("err") + read("out");
  fs::remove_all(dir);
  return result;
}

// The play time the decoded save holds, or nullopt.
std::optional<double> SecondsPlayed(const std::string& decoded) {
  std::smatch m;
  if (!std::regex_search(decoded, m, std::regex(R"(SecondsPlayed\\":([-0-9.eE+]+))")))
    return std::nullopt;
  return std::stod(m[1]);
}

// Whether the decoded save holds `level` as won.
bool Won(const std::string& decoded, const std::string& level) {
  std::smatch m;
  if (!std::regex_search(decoded, m,
                         std::regex(R"re("GameProgress":\s*\{\s*"data":\s*"([^"]+)")re")))
    return false;
  const std::string xml = Shell("printf '%s' '" + m[1].str() + "' | base64 -d").out;
  return xml.find("<level>" + level + "</level>\n\t\t\t<won>true</won>") != std::string::npos;
}

// The bot's line for a won level has come.
std::string WonLine(const std::string& level) {
  return "grep -q 'level " + level + ": won' \"$D/out\"";
}

TEST(QuitSignals, TerminationSignalsEndAHeadlessRunAsAQuitDoes) {
  for (const char* signal : {"TERM", "INT", "HUP"}) {
    SCOPED_TRACE(signal);
    const SignalledRun run =
        RunAndSignal(signal, "", "--headless --autoplay --seed 1", WonLine("1"), signal);
    ASSERT_GE(run.status, 0) << run.err;
    EXPECT_LT(run.status, 128) << "the game ended itself, not the signal\n" << run.err;
    EXPECT_NE(run.err.find(std::string("spinslice: SIG") + signal +
                           ": the run ended as a quit does (saved, then exited)"),
              std::string::npos)
        << run.err;
    EXPECT_TRUE(Won(run.before, "level_1")) << "the win was saved when it came\n" << run.before;
    EXPECT_TRUE(Won(run.after, "level_1")) << run.after;
    const std::optional<double> before = SecondsPlayed(run.before);
    const std::optional<double> after = SecondsPlayed(run.after);
    ASSERT_TRUE(before && after) << run.before << "\n" << run.after;
    EXPECT_GT(*after, *before) << "the quit saved the play time since the win";
  }
}

TEST(QuitSignals, AKillRightAfterAWonLevelKeepsTheWin) {
  for (const char* level : {"1", "3"}) {
    SCOPED_TRACE(level);
    const SignalledRun run = RunAndSignal(std::string("kill_") + level, "",
                                          "--headless --autoplay --seed 1", WonLine(level), "KILL");
    EXPECT_EQ(run.status, 128 + 9) << run.err;
    EXPECT_TRUE(Won(run.after, "level_" + std::string(level))) << run.err << "\n" << run.after;
  }
}

TEST(QuitSignals, HangUpAndQuitEndAWindowedRunAsAQuitDoes) {
  // Mesa's software driver, kept loaded (see window_handover_test.cpp for why).
  const std::string driver = "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so";
  const std::string env =
      (fs::exists(driver) ? "LD_PRELOAD=" + driver +
                                " ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}"
                                "verify_asan_link_order=0\" "
                          : std::string()) +
      "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy";
  for (const char* signal : {"HUP", "QUIT"}) {
    SCOPED_TRACE(signal);
    // Software rendering is slow: the first save (at the Core's start) is signal enough that
    // the run is under way.
    const SignalledRun run =
        RunAndSignal(std::string("window_") + signal, env, "--autoplay --seed 1",
                     "[ -s \"$D/preferences.sqlite\" ]", signal);
    if (run.err.find("cannot start the window host") != std::string::npos ||
        run.err.find("Window") != std::string::npos)
      GTEST_SKIP() << "no offscreen window: " << run.err;
    EXPECT_LT(run.status, 128) << "the game ended itself, not the signal\n" << run.err;
    EXPECT_NE(run.err.find(std::string("spinslice: SIG") + signal + ": the run ended"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.after.find("\"UserConsent\""), std::string::npos) << run.after;
  }
}

}  // namespace
