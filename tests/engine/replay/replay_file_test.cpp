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

// The stream is a temporary that closes at the end of its statement, so the text is on disk before
// the path is returned. Writing the same name again replaces the file.
fs::path Write(const std::string& name, const std::string& text) {
  const fs::path path = fs::path(testing::TempDir()) / name;
  std::ofstream(path) << text;
  return path;
}

TEST(ReplayFile, EveryLineReadsBackToTheSameBits) {
  ReplayRecord header;
  header.seed = 0xfedcba9876543210ull;  // beyond a double's exact integers
  // The highest and lowest bits are both set: a reader going through a signed number or a double
  // would lose one of them.
  header.contentHash = 0x8000000000000001ull;
  header.frameSeconds = 1.0 / 60.0;
  header.settings = {{"level", "2"}, {"script", "tap:30:270.5:188"}};
  const ReplayInput input{.frame = 42, .inFrame = false, .kind = "touch.move", .index = 7,
                          .x = 0.1f, .y = -1e-7f};
  // This is the next double above 1/30. Printed with too few digits it would read back as 1/30
  // itself, so equality below proves that full precision is written.
  const double oddDelta = std::nextafter(1.0 / 30.0, 1.0);
  // The time lies only three representable steps above 1, and the hash begins with a zero digit,
  // which has to be kept for the fixed width of 16.
  const ReplayCheck check{61, 1.0000000000000007, 0x0123456789abcdefull};
  // The lines stand in the order the loader demands: header first, frames rising from 42 to 61,
  // and the end line last with a count of 99 that covers them all.
  const fs::path path = Write("roundtrip.jsonl", HeaderLine(header) + "\n" + InputLine(input) +
                                                     "\n" + DeltaLine(43, oddDelta) + "\n" +
                                                     CheckLine(check) + "\n" +
                                                     EndLine(99, 7, {"a: won", "b"}) + "\n");
  platform::Result<ReplayRecord> loaded = LoadReplay(path);
  ASSERT_TRUE(loaded) << loaded.error();
  const ReplayRecord* read = &loaded.value();
  EXPECT_EQ(read->version, ReplayRecord::kVersion);
  EXPECT_EQ(read->seed, header.seed);
  EXPECT_EQ(read->contentHash, header.contentHash);
  EXPECT_EQ(read->frameSeconds, header.frameSeconds);
  EXPECT_EQ(read->settings, header.settings);
  ASSERT_EQ(read->inputs.size(), 1u);
  EXPECT_EQ(read->inputs[0], input);
  EXPECT_EQ(read->Delta(43), oddDelta);
  // Frame 44 has no delta line of its own, so it takes the fixed frame time from the header. Only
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
  // The end line is written last, so a run cut short lacks it. The file still loads, and the ended
  // flag tells the two kinds apart.
  const auto read = LoadReplay(Write("no_end.jsonl", HeaderLine({}) + "\n"));
  ASSERT_TRUE(read) << read.error();
  EXPECT_FALSE(read.value().ended);
}

TEST(ReplayFile, AFileThatIsNotAReplayIsRefusedNamingTheLine) {
  const std::string header = HeaderLine({});
  // Written out by hand, because HeaderLine always writes the current version.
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
    const auto read = LoadReplay(Write(std::string(c.name) + ".jsonl", c.text));
    // The check is fatal because the next one reads the error, which exists only on a refused
    // file.
    ASSERT_FALSE(read) << c.name;
    EXPECT_NE(read.error().find(c.error), std::string::npos) << c.name << ": " << read.error();
  }
  // A missing file must be told apart from an empty one, which fails with "no header line"
  // instead.
  const auto absent = LoadReplay(fs::path(testing::TempDir()) / "absent.jsonl");
  ASSERT_FALSE(absent);
  EXPECT_NE(absent.error().find("cannot be read"), std::string::npos) << absent.error();
}

// Numbers a damaged or hostile file may hold: each refused before anything plays (a -1 frame count
// read as 2^64-1 played on for ever; 1e308 s overflowed the clocks).
TEST(ReplayFile, ANumberOfTheWrongKindOrOutOfRangeIsRefusedNamingTheLine) {
  // An unfinished JSON object: each header case adds its own seed and frameSeconds and closes it,
  // so that only the field under test is wrong.
  const std::string head = R"({"type":"replay","version":1,"contentHash":"0000000000000000","settings":{},)";
  const std::string header = HeaderLine({});
  const std::string check = CheckLine({1, 0, 0});
  auto input = [](const std::string& fields) {
    return R"({"type":"input","frame":1,"inFrame":true,"kind":"touch.up",)" + fields + "}";
  };
  // The cases separate the kind of a number from its range. 1e12 has a whole value but is written
  // as a float, so it is refused as a frame count; 99999999999 is whole but does not fit an int
  // index; 1e300 is finite as a double but not as a float.
  struct Case {
    const char* name;
    std::string line;  // after the header (or the header itself)
    std::string error;
  } cases[] = {
      {"seed_negative", head + R"("seed":-1,"frameSeconds":0.1})", ":1: \"seed\" must be a whole number >= 0"},
      {"seed_float", head + R"("seed":1e300,"frameSeconds":0.1})", ":1: \"seed\" must be a whole number"},
      {"version_zero", R"({"type":"replay","version":0,"seed":1,"contentHash":"0000000000000000","frameSeconds":0.1,"settings":{}})",
       ":1: \"version\" must be a whole number from 1"},
      {"frame_seconds_huge", head + R"("seed":1,"frameSeconds":1e308})", ":1: \"frameSeconds\" must be seconds from 0 to 0.333"},
      {"frame_seconds_zero", head + R"("seed":1,"frameSeconds":0})", ":1: \"frameSeconds\" must be above 0"},
      {"frame_seconds_text", head + R"("seed":1,"frameSeconds":"fast"})", ":1: \"frameSeconds\" must be seconds"},
      {"delta_huge", R"({"type":"delta","frame":1,"seconds":1e308})", ":2: \"seconds\" must be seconds from 0 to 60"},
      {"delta_negative", R"({"type":"delta","frame":1,"seconds":-0.5})", ":2: \"seconds\" must be seconds"},
      {"delta_frame_negative", R"({"type":"delta","frame":-1,"seconds":0.5})", ":2: \"frame\" must be a whole number >= 0"},
      {"index_beyond_int", input(R"("index":99999999999,"x":0,"y":0)"), ":2: \"index\" must be a whole number from"},
      {"index_float", input(R"("index":1.5,"x":0,"y":0)"), ":2: \"index\" must be a whole number"},
      {"x_beyond_float", input(R"("index":1,"x":1e300,"y":0)"), ":2: \"x\" must be a finite number"},
      {"y_missing", input(R"("index":1,"x":0)"), ":2: bad field: no \"y\""},
      {"check_time_negative", R"({"type":"check","frame":1,"time":-1,"hash":"0000000000000000"})", ":2: \"time\" must be seconds"},
      {"end_frames_negative", check + "\n" + R"({"type":"end","frames":-1,"hash":"0000000000000000","results":[]})", ":3: \"frames\" must be a whole number >= 0"},
      {"end_frames_float", check + "\n" + R"({"type":"end","frames":1e12,"hash":"0000000000000000","results":[]})", ":3: \"frames\" must be a whole number >= 0"},
  };
  for (const Case& c : cases) {
    const bool isHeader = c.line.rfind(R"({"type":"replay")", 0) == 0;
    const auto read = LoadReplay(
        Write(std::string(c.name) + ".jsonl", (isHeader ? "" : header + "\n") + c.line + "\n"));
    ASSERT_FALSE(read) << c.name;
    EXPECT_NE(read.error().find(c.error), std::string::npos) << c.name << ": " << read.error();
  }
}

// The frame count of the end line is the one the run had: every line lies within it, and the
// checks (at least every kMaxFramesBetweenChecks frames) reach up to it.
TEST(ReplayFile, AnEndFrameCountTheChecksDoNotReachIsRefused) {
  constexpr std::uint64_t kGap = ReplayRecord::kMaxFramesBetweenChecks;
  const std::string header = HeaderLine({});
  // Time and hash are 0 because only the frame numbers matter here.
  auto checks = [](std::initializer_list<std::uint64_t> frames) {
    std::string text;
    for (std::uint64_t f : frames) text += CheckLine({f, 0, 0}) + "\n";
    return text;
  };
  // The limit is exact. Checks at 1, 1 + kGap and 1 + 2 * kGap with an end at 1 + 3 * kGap are
  // each kGap apart and load, while 1 followed by 2 + kGap is one frame too many. Counting starts
  // from frame 0, so a first check at kGap + 1 is late as well. An end count of 0 needs no check.
  // Two deltas for the same frame are refused, since a frame has one duration.
  struct Case {
    const char* name;
    std::string lines;
    std::string error;  // empty: read
  } cases[] = {
      {"covered", checks({1, 1 + kGap, 1 + 2 * kGap}) + EndLine(1 + 3 * kGap, 0, {}), ""},
      {"no_frame", EndLine(0, 0, {}), ""},
      {"beyond_the_checks", checks({1, 61}) + EndLine(1000000000000, 0, {}),
       ":4: no state check in frames 62..1000000000000"},
      {"largest_count", checks({1}) + EndLine(UINT64_MAX, 0, {}), ":3: no state check in frames 2.."},
      {"first_check_late", checks({kGap + 1}), ":2: no state check in frames 1.."},
      {"checks_apart", checks({1, 2 + kGap}), ":3: no state check in frames 2.."},
      {"checks_out_of_order", checks({5, 3}), ":3: a state check out of frame order"},
      {"input_beyond_end", checks({1}) + InputLine({.frame = 7, .inFrame = false, .kind = "touch.up"}) + "\n" + EndLine(5, 0, {}),
       ":4: the end frame count 5 is below frame 7"},
      {"inputs_out_of_order", InputLine({.frame = 7, .inFrame = false, .kind = "touch.up"}) + "\n" + InputLine({.frame = 6, .inFrame = false, .kind = "touch.up"}),
       ":3: an input before the one above it"},
      {"deltas_out_of_order", DeltaLine(7, 0.5) + "\n" + DeltaLine(7, 0.5),
       ":3: a frame delta out of frame order"},
  };
  for (const Case& c : cases) {
    const auto read =
        LoadReplay(Write(std::string(c.name) + ".jsonl", header + "\n" + c.lines + "\n"));
    // Accepted and refused cases share one table, so the limit is tested from both sides.
    if (c.error.empty()) {
      EXPECT_TRUE(read) << c.name << ": " << read.error();
    } else {
      ASSERT_FALSE(read) << c.name;
      EXPECT_NE(read.error().find(c.error), std::string::npos) << c.name << ": " << read.error();
    }
  }
}

TEST(ContentHash, AnyChangeOfAFileItsNameOrTheSetChangesTheHash) {
  const fs::path root = fs::path(testing::TempDir()) / "content_hash";
  // Files left from an earlier run would count as part of the tree and change its hash.
  fs::remove_all(root);
  fs::create_directories(root / "scenes");
  std::ofstream(root / "build.json") << "{}";
  std::ofstream(root / "scenes" / "a.json") << R"({"force": 3})";
  // The hash of the tree as it is now; the test stops at a tree that cannot be read.
  auto hash = [&root]() {
    const platform::Result<std::uint64_t> h = HashContent(root);
    EXPECT_TRUE(h) << h.error();
    return h ? h.value() : 0;
  };
  const std::uint64_t base = hash();
  EXPECT_EQ(hash(), base) << "the same tree, the same hash";

  // 3 becomes 4, so the file keeps its length and only the contents can give the change away.
  std::ofstream(root / "scenes" / "a.json") << R"({"force": 4})";
  const std::uint64_t changedValue = hash();
  std::ofstream(root / "scenes" / "a.json") << R"({"force": 3})";
  // Writing the old text back restores the old hash, so the time of the last write plays no part
  // in it.
  EXPECT_EQ(hash(), base);
  // The bytes stay the same under another name, so the name itself must enter the hash. The file
  // is moved back before the next change, so that each one is measured alone.
  fs::rename(root / "scenes" / "a.json", root / "scenes" / "b.json");
  const std::uint64_t renamed = hash();
  fs::rename(root / "scenes" / "b.json", root / "scenes" / "a.json");
  // Opening the stream creates an empty file. It adds a name but no contents, and must still
  // change the hash.
  std::ofstream(root / "extra.txt");
  const std::uint64_t added = hash();
  for (std::uint64_t h : {changedValue, renamed, added}) EXPECT_NE(h, base);
  // A missing directory is an error, not the hash of an empty tree.
  const platform::Result<std::uint64_t> absent = HashContent(root / "absent");
  ASSERT_FALSE(absent);
  EXPECT_FALSE(absent.error().empty());
}

}  // namespace
}  // namespace velmora::engine
