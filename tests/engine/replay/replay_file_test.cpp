// The replay file: what is written reads back the same, to the bit, and a file that is not a
// replay (or a newer one) is refused with the line that says why.

#include "engine/replay/replay_file.h"

#include <cmath>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/replay/content_hash.h"

namespace velmora::engine {
namespace {

namespace fs = std::filesystem;

fs::path Write(const std::string& name, const std::string& text) {
  const fs::path path = fs::path(testing::TempDir()) / name;
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the path is handed to a reader. An existing file of that name is overwritten.
  std::ofstream(path) << text;
  return path;
}

TEST(ReplayFile, EveryLineReadsBackToTheSameBits) {
  ReplayRecord header;
  header.seed = 0xfedcba9876543210ull;  // beyond a double's exact integers
  // Highest and lowest bit set: a double near 2^63 has steps of 2048 and would lose the final 1.
  header.contentHash = 0x8000000000000001ull;
  header.frameSeconds = 1.0 / 60.0;
  header.settings = {{"level", "2"}, {"script", "tap:30:270.5:188"}};
  const ReplayInput input{.frame = 42, .inFrame = false, .kind = "touch.move", .index = 7,
                          .x = 0.1f, .y = -1e-7f};
  // The next double above 1/30, so a delta printed with too few digits would read back as its
  // neighbour and fail the exact comparison.
  const double oddDelta = std::nextafter(1.0 / 30.0, 1.0);
  const ReplayCheck check{61, 1.0000000000000007, 0x0123456789abcdefull};
  const fs::path path = Write("roundtrip.jsonl", HeaderLine(header) + "\n" + InputLine(input) +
                                                     "\n" + DeltaLine(43, oddDelta) + "\n" +
                                                     CheckLine(check) + "\n" +
                                                     EndLine(99, 7, {"a: won", "b"}) + "\n");
  std::string error;
  std::optional<ReplayRecord> read = LoadReplay(path, error);
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(read->version, ReplayRecord::kVersion);
  EXPECT_EQ(read->seed, header.seed);
  EXPECT_EQ(read->contentHash, header.contentHash);
  EXPECT_EQ(read->frameSeconds, header.frameSeconds);
  EXPECT_EQ(read->settings, header.settings);
  ASSERT_EQ(read->inputs.size(), 1u);
  EXPECT_EQ(read->inputs[0], input);
  EXPECT_EQ(read->Delta(43), oddDelta);
  // Frame 44 has no delta line, so Delta falls back to the header's fixed frame length; only
  // frames that differ need a line.
  EXPECT_EQ(read->Delta(44), header.frameSeconds);
  ASSERT_EQ(read->checks.size(), 1u);
  EXPECT_EQ(read->checks[0].frame, check.frame);
  EXPECT_EQ(read->checks[0].time, check.time);
  EXPECT_EQ(read->checks[0].hash, check.hash);
  EXPECT_TRUE(read->ended);
  EXPECT_EQ(read->frames, 99u);
  EXPECT_EQ(read->finalHash, 7u);
  EXPECT_EQ(read->results, (std::vector<std::string>{"a: won", "b"}));
}

TEST(ReplayFile, ARunThatDiedLeavesARecordWithoutAnEnd) {
  std::string error;
  // A missing end line is not an error: the record loads and ended stays false, which is how a
  // reader tells an unfinished run.
  auto read = LoadReplay(Write("no_end.jsonl", HeaderLine({}) + "\n"), error);
  ASSERT_TRUE(read) << error;
  EXPECT_FALSE(read->ended);
}

TEST(ReplayFile, AFileThatIsNotAReplayIsRefusedNamingTheLine) {
  const std::string header = HeaderLine({});
  // Spelt out by hand because HeaderLine writes the version this code supports, and this case
  // needs a later one.
  const std::string newer = R"({"type":"replay","version":2,"seed":1,"contentHash":"0000000000000000","frameSeconds":0.1,"settings":{}})";
  struct Case {
    const char* name;
    std::string text;
    std::string error;  // a part of the message
  } cases[] = {
      {"empty", "", "no header line"},
      {"input_first", InputLine({}) + "\n", ":1: not a replay file"},
      {"not_json", header + "\n{nope\n", ":2: not a replay line"},
      {"newer", newer + "\n", ":1: replay version 2 is newer"},
      {"short_hash", header + "\n" + R"({"type":"check","frame":1,"time":0,"hash":"12"})" + "\n",
       ":2: bad state hash"},
      {"missing_field", header + "\n" + R"({"type":"input","frame":1})" + "\n", ":2: bad field"},
      {"unknown_type", header + "\n" + R"({"type":"mouse"})" + "\n", ":2: unknown line type"},
      {"after_end", header + "\n" + EndLine(1, 1, {}) + "\n" + InputLine({}) + "\n",
       ":3: a line after the end line"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(LoadReplay(Write(std::string(c.name) + ".jsonl", c.text), error)) << c.name;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
  }
  std::string error;
  // Nothing writes this file, so the failure is in opening it and the message names no line.
  EXPECT_FALSE(LoadReplay(fs::path(testing::TempDir()) / "absent.jsonl", error));
  EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
}

TEST(ContentHash, AnyChangeOfAFileItsNameOrTheSetChangesTheHash) {
  const fs::path root = fs::path(testing::TempDir()) / "content_hash";
  // Files left by an earlier run would belong to the hashed set and change the base hash.
  fs::remove_all(root);
  fs::create_directories(root / "scenes");
  std::ofstream(root / "build.json") << "{}";
  std::ofstream(root / "scenes" / "a.json") << R"({"force": 3})";
  std::string error;
  const auto base = HashContent(root, error);
  ASSERT_TRUE(base) << error;
  EXPECT_EQ(HashContent(root, error), base) << "the same tree, the same hash";

  // Same name and same length, one digit different, so only reading the contents can reveal the
  // change.
  std::ofstream(root / "scenes" / "a.json") << R"({"force": 4})";
  const auto changedValue = HashContent(root, error);
  std::ofstream(root / "scenes" / "a.json") << R"({"force": 3})";
  // Writing the old contents back restores the hash although the file was rewritten, so the time
  // of writing plays no part.
  EXPECT_EQ(HashContent(root, error), base);
  fs::rename(root / "scenes" / "a.json", root / "scenes" / "b.json");
  const auto renamed = HashContent(root, error);
  // Undone before the next change, so that each variant differs from the base in one respect only.
  fs::rename(root / "scenes" / "b.json", root / "scenes" / "a.json");
  // Creates an empty file: with no contents to add, its presence in the tree alone has to change
  // the hash.
  std::ofstream(root / "extra.txt");
  const auto added = HashContent(root, error);
  for (const auto& h : {changedValue, renamed, added}) {
    // Checked before the dereference below, as HashContent returns an empty optional on failure.
    ASSERT_TRUE(h);
    EXPECT_NE(*h, *base);
  }
  EXPECT_FALSE(HashContent(root / "absent", error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace velmora::engine
