// Every program reads its numbers through the one checked parser: a number of the wrong kind or
// out of range is one error line naming the option, and exit status 2, never an exception out of
// main (which ended a run with status 134) nor a number read up to its first bad letter.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/testing/shell_run.h"

namespace {

using velmora::engine::testing::Shell;
using velmora::engine::testing::ShellRun;

const std::string kBin = VELMORA_BINARY_DIR;

// path is the start of a shell command, not just a file: it may carry fixed options, and a test
// appends its own after them.
struct Program {
  const char* name;
  std::string path;
};

// Lists the programs with the options each run here needs, such as --headless for the games. The
// /nonexistent paths point the collector and the report at places that are not there, so a run
// that got past its option checks would have no real store or page to touch.
std::vector<Program> Programs() {
  std::vector<Program> programs = {
      {"spinslice", kBin + "/app/spinslice --headless"},
      {"velmora-time", kBin + "/tools/time/velmora-time"},
      {"velmora-collector", kBin + "/tools/collector/velmora-collector --store sqlite:/nonexistent"},
      {"velmora-report", kBin + "/tools/report/velmora-report --out /nonexistent/r.html"},
      {"velmora-content-check", kBin + "/tools/content/velmora-content-check"},
      {"velmora-save", kBin + "/tools/save/velmora-save"},
      {"velmora_render_sample", kBin + "/samples/render_sample/velmora_render_sample"},
      {"minimal-game", kBin + "/samples/minimal_game/minimal-game --headless"},
  };
#ifdef VELMORA_LEVEL_FRAMES
  // Present only when the build defines the macro, which then holds the program's whole path.
  programs.push_back({"velmora_level_frames", VELMORA_LEVEL_FRAMES});
#endif
  return programs;
}

// Gives an empty string for a program this build does not have; callers must check for it before
// running anything.
std::string PathOf(const char* name) {
  for (const Program& p : Programs())
    if (std::string(p.name) == name) return p.path;
  return "";
}

// The order of the redirections matters: stderr is first sent to the captured output, then stdout
// alone is dropped. The other way round, both would be lost. A run that hangs is ended by timeout
// after 60 seconds with status 124, which matches no expected status.
ShellRun Stderr(const std::string& program, const std::string& args) {
  return Shell("timeout 60 " + program + " " + args + " 2>&1 >/dev/null");
}

// The inputs cover trailing letters, signs, fractions, hex, nan, inf, a missing value and numbers
// just past a limit. 4294967296 is 2^32, one more than an unsigned 32-bit number holds, and
// 99999999999999999999 is beyond 64 bits. Without a range check, such values could wrap round to a
// valid number.
TEST(CommandLines, ABadNumberIsOneErrorLineAndExitStatusTwoInEveryProgram) {
  const struct {
    const char* program;
    const char* args;
    const char* says;
  } cases[] = {
      {"spinslice", "--frames 12abc", "--frames needs a whole number >= 0, got '12abc'"},
      {"spinslice", "--frames -3", "--frames needs a whole number >= 0, got '-3'"},
      {"spinslice", "--frames 99999999999999999999", "--frames needs a whole number >= 0"},
      {"spinslice", "--seed -1", "--seed needs a whole number >= 0, got '-1'"},
      {"spinslice", "--seed 1.5", "--seed needs a whole number >= 0, got '1.5'"},
      {"spinslice", "--level x", "--level needs a whole number >= 0, got 'x'"},
      {"spinslice", "--level 4294967296", "--level needs a whole number >= 0"},
      {"spinslice", "--autoplay --levels 0", "--levels needs a whole number >= 1, got '0'"},
      {"spinslice", "--difficulty-report --seeds 1001",
       "--seeds needs a whole number from 1 to 1000, got '1001'"},
      {"spinslice", "--screen 540x96o", "--screen needs WIDTHxHEIGHT in pixels, each 200 to 4096"},
      {"spinslice", "--screen 99999x960", "--screen needs WIDTHxHEIGHT in pixels"},
      {"spinslice", "--tap 30:270:nan", "--tap needs FRAME:X:Y"},
      {"spinslice", "--tap 30:1e99:10", "--tap needs FRAME:X:Y"},
      {"spinslice", "--escape 0x10", "--escape needs a frame number >= 0, got '0x10'"},
      {"spinslice", "--frames", "--frames needs a value"},
      {"spinslice", "--collector ftp://host", "--collector needs an http:// or https:// address"},
      {"spinslice", "--monkey 1.5", "--monkey needs a whole number >= 1, got '1.5'"},
      {"spinslice", "--monkey 2 --monkey-seconds -1",
       "--monkey-seconds needs a number of seconds > 0, got '-1'"},
      {"velmora-time", "--port 0 host", "--port needs a whole number from 1 to 65535, got '0'"},
      {"velmora-time", "--port 65536 host", "--port needs a whole number from 1 to 65535"},
      {"velmora-time", "--port 12x host", "--port needs a whole number from 1 to 65535, got '12x'"},
      {"velmora-time", "--timeout 0 host", "--timeout needs a number > 0 and <= 3600, got '0'"},
      {"velmora-time", "--timeout inf host", "--timeout needs a number > 0 and <= 3600"},
      {"velmora-time", "--timeout 1e40 host", "--timeout needs a number > 0 and <= 3600"},
      {"velmora-collector", "--listen 127.0.0.1:70000", "the port of --listen must be 0..65535"},
      {"velmora-collector", "--listen 127.0.0.1:-1", "the port of --listen must be 0..65535"},
      {"velmora-collector", "--listen 127.0.0.1:80a", "the port of --listen must be 0..65535"},
      {"velmora-report", "--store clickhouse://host:99999/db", "is not a port (1..65535)"},
      {"velmora_render_sample", "--frames 4x", "--frames needs a whole number from 1 to 100000"},
      {"velmora_render_sample", "--size 540", "--size needs WIDTHxHEIGHT in pixels"},
      {"velmora_render_sample", "--frames 0", "--frames needs a whole number from 1 to 100000"},
      {"minimal-game", "--seed 0x1f", "--seed needs a whole number >= 0, got '0x1f'"},
      {"minimal-game", "--tap 1:2:3:4", "--tap needs FRAME:X:Y"},
      {"velmora_level_frames", "--frames abc", "--frames needs a whole number from 1 to 1000000"},
      {"velmora_level_frames", "--frames -5", "--frames needs a whole number from 1 to 1000000"},
  };
  for (const auto& c : cases) {
    // The program column must match a name in Programs() letter for letter, because a name that is
    // not found is passed over.
    const std::string path = PathOf(c.program);
    if (path.empty()) continue;  // a build without benchmarks
    const ShellRun run = Stderr(path, c.args);
    // velmora-report opens its store before it writes: its port fault is a store failure.
    const int expected = std::string(c.program) == "velmora-report" ? 1 : 2;
    EXPECT_EQ(run.status, expected) << c.program << " " << c.args << ": " << run.out;
    // The expected text may be any part of the output, so a row can leave out the tail of the
    // message, such as the quoted input.
    EXPECT_NE(run.out.find(c.says), std::string::npos) << c.program << " " << c.args << ": " << run.out;
  }
}

// Help is asked of the bare program, while the unknown option comes after the fixed options, so
// those have to parse before it is refused.
TEST(CommandLines, EveryProgramAnswersHelpAndRefusesAnUnknownOption) {
  for (const Program& p : Programs()) {
    // Cuts the fixed options off at the first space; a path without one is kept whole, as find
    // then gives npos. The binary folder itself must therefore have no space in its path.
    const std::string bare = p.path.substr(0, p.path.find(' '));
    // Both streams are captured here, so the usage text may come on either one.
    const ShellRun help = Shell("timeout 60 " + bare + " --help 2>&1");
    EXPECT_EQ(help.status, 0) << p.name << ": " << help.out;
    EXPECT_NE(help.out.find("usage: "), std::string::npos) << p.name << ": " << help.out;
    // Only stderr is looked at, so a refusal printed on stdout would fail the test.
    const ShellRun unknown = Stderr(p.path, "--no-such-option");
    EXPECT_EQ(unknown.status, 2) << p.name << ": " << unknown.out;
    EXPECT_NE(unknown.out.find("unknown option '--no-such-option'"), std::string::npos)
        << p.name << ": " << unknown.out;
  }
}

}  // namespace
