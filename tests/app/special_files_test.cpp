// The programs over data and content folders where something else stands in a file's place: a
// FIFO, a link loop, an opener that fails. Each run ends by itself with a line saying what it met;
// every run is bounded by timeout(1), so that a program that waits for ever fails its case.

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/testing/shell_run.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

const fs::path kBuild = VELMORA_BINARY_DIR;
constexpr int kKilled = 128 + 9;  // timeout -s KILL

TEST(SpecialFiles, EveryProgramEndsBySelfAndSaysWhatItMet) {
  const fs::path dir = fs::path(testing::TempDir()) / "special_files";
  const std::string game = (kBuild / "app" / "spinslice").string();
  const std::string checker = (kBuild / "tools" / "content" / "velmora-content-check").string();
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;  // in the case's folder
    std::string command;                         // {dir} stands for that folder
    int status;
    std::string expected;
  };
  const auto fifo = [](const char* name) {
    return [name](const fs::path& d) {
      fs::create_directories(d / "data");
      ::mkfifo((d / "data" / name).c_str(), 0600);
    };
  };
  const Case cases[] = {
      // Both used to hang in open for ever.
      {"a FIFO as the game's instance lock", fifo("instance.lock"),
       game + " --headless --frames 3 --data-dir {dir}/data", 1,
       "instance.lock: a FIFO, not a regular file"},
      {"a FIFO as the game's events file", fifo("fb-events.jsonl"),
       game + " --headless --frames 3 --data-dir {dir}/data", 0,
       "[Facebook SDK] Could not write {dir}/data/fb-events.jsonl (cannot open "
       "{dir}/data/fb-events.jsonl: a FIFO, not a regular file)"},
      // Used to abort on an uncaught filesystem error.
      {"a link loop in the content folder",
       [](const fs::path& d) {
         fs::create_directories(d / "content" / "templates");
         std::ofstream(d / "content" / "build.json") << R"({"scenes": []})";
         fs::create_symlink("loop", d / "content" / "templates" / "loop");
       },
       checker + " --content {dir}/content", 1,
       "templates/loop: Too many levels of symbolic links"},
      // Used to end with status 0 whatever the opener did.
      {"a file browser that fails",
       [](const fs::path& d) {
         fs::create_directories(d / "bin");
         std::ofstream(d / "bin" / "xdg-open") << "#!/bin/sh\nexit 3\n";
         fs::permissions(d / "bin" / "xdg-open", fs::perms::owner_all);
       },
       "env PATH={dir}/bin " + checker + " --open {dir}", 1,
       "velmora-content-check: cannot open {dir}: xdg-open ended with status 3"},
      {"a file browser that opens",
       [](const fs::path& d) {
         fs::create_directories(d / "bin");
         std::ofstream(d / "bin" / "xdg-open") << "#!/bin/sh\nexit 0\n";
         fs::permissions(d / "bin" / "xdg-open", fs::perms::owner_all);
       },
       "env PATH={dir}/bin " + checker + " --open {dir}", 0, ""},
      {"a folder to open that is not there", [](const fs::path&) {},
       checker + " --open {dir}/missing/x.json", 1,
       "velmora-content-check: no folder at '{dir}/missing/x.json'"},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path here = dir / std::to_string(index++);
    fs::remove_all(here);
    fs::create_directories(here);
    c.make(here);
    auto place = [&](std::string text) {
      for (std::size_t at; (at = text.find("{dir}")) != std::string::npos;)
        text.replace(at, 5, here.string());
      return text;
    };
    const auto run = velmora::engine::testing::Shell("timeout -s KILL 60 " + place(c.command) +
                                                     " 2>&1");
    ASSERT_NE(run.status, kKilled) << "still running after 60 s:\n" << run.out;
    EXPECT_EQ(run.status, c.status) << run.out;
    EXPECT_THAT(run.out, HasSubstr(place(c.expected)));
  }
  fs::remove_all(dir);
}

}  // namespace
