// The level-balance report from a small, hand-counted set of sessions.

#include "tools/collection/level_report.h"

#include <gtest/gtest.h>

namespace velmora::collection {
namespace {

// One session's events in the order they happen; RecordsOf keeps that order, which decides the
// event a session ends on.
struct Play {
  std::string session;
  std::vector<std::pair<std::string, nlohmann::ordered_json>> events;  // name, data
};

// Flattens the plays into delivery records of a single install. seq runs on across sessions
// instead of restarting in each. The plays must hold at least one event, since the property is
// copied from the first record.
std::vector<DeliveryRecord> RecordsOf(const std::vector<Play>& plays) {
  std::vector<DeliveryRecord> out;
  std::int64_t seq = 0;
  for (const Play& play : plays) {
    for (const auto& [name, data] : play.events) {
      DeliveryRecord r;
      r.id = NewRecordId();
      r.install = std::string(32, 'a');
      r.session = play.session;
      r.seq = ++seq;
      r.app = "1.0.0";
      r.platform = "Linux";
      r.name = name;
      r.data = data;
      // One second per record, so time order and seq order agree: seq 1 gives 1799996401000, seq 2
      // gives 1799996402000.
      r.deviceMs = r.clockMs = 1799996400000 + seq * 1000;
      out.push_back(r);
    }
  }
  // A property and an unrelated event count in the totals only.
  DeliveryRecord p = out.front();
  // The copy keeps the first record's session, seq and clock, so it adds one to the records but no
  // session and no install.
  p.id = NewRecordId();
  p.kind = DeliveryKind::Property;
  p.name = "game_Time";
  p.data = {{"value", 3}};
  out.push_back(p);
  return out;
}

nlohmann::ordered_json Outcome(const char* level, double seconds, int throws, int hearts) {
  return {{"level", level}, {"seconds", seconds}, {"throws", throws}, {"heartsLost", hearts}};
}

TEST(LevelReport, CountsTheFunnelTheWinsSpreadAndWhereSessionsEnd) {
  const std::string s1(32, '1'), s2(32, '2'), s3(32, '3');
  const auto records = RecordsOf({
      {s1,
       {{"level_start", {{"level", "level_1"}}},
        {"level_won", Outcome("level_1", 10, 3, 0)},
        {"level_start", {{"level", "level_10"}}},
        {"level_lost", Outcome("level_10", 30, 9, 5)}}},
      {s2,
       {{"level_start", {{"level", "level_1"}}},
        {"level_won", Outcome("level_1", 20, 5, 1)},
        {"level_start", {{"level", "level_2"}}},
        {"level_quit", Outcome("level_2", 4, 1, 0)}}},
      {s3,
       {{"level_start", {{"level", "level_1"}}},
        {"level_won", Outcome("level_1", 40, 7, 2)},
        {"level_start", {{"level", "level_2"}}}}},
  });
  // 4 + 4 + 3 events and the one property make 12 records.
  const LevelReport report = MakeLevelReport(records);
  EXPECT_EQ(report.records, records.size());
  EXPECT_EQ(report.installs, 1u);
  EXPECT_EQ(report.sessions, 3u);
  ASSERT_EQ(report.levels.size(), 3u);
  // Play order by the number in the name: level_10 after level_2.
  EXPECT_EQ(report.levels[0].level, "level_1");
  EXPECT_EQ(report.levels[1].level, "level_2");
  EXPECT_EQ(report.levels[2].level, "level_10");

  const LevelFigures& one = report.levels[0];
  EXPECT_EQ(one.starts, 3u);
  EXPECT_EQ(one.wins, 3u);
  // The wins took 10, 20 and 40 seconds. Quartiles are interpolated between neighbours: p25 lies
  // halfway from 10 to 20, which is 15, and p75 halfway from 20 to 40, which is 30.
  EXPECT_EQ(one.secondsToWin.count, 3u);
  EXPECT_DOUBLE_EQ(one.secondsToWin.median, 20);
  EXPECT_DOUBLE_EQ(one.secondsToWin.p25, 15);
  EXPECT_DOUBLE_EQ(one.secondsToWin.p75, 30);
  EXPECT_DOUBLE_EQ(one.throwsToWin.median, 5);
  EXPECT_DOUBLE_EQ(one.heartsLostToWin.max, 2);
  // All three sessions start another level after winning this one, so none of them ends here.
  EXPECT_TRUE(one.sessionsEndedBy.empty());

  const LevelFigures& two = report.levels[1];
  EXPECT_EQ(two.starts, 2u);
  EXPECT_EQ(two.quits, 1u);
  EXPECT_EQ(two.wins, 0u);
  // The quit carries 4 seconds, but only wins feed the time to win.
  EXPECT_EQ(two.secondsToWin.count, 0u);
  EXPECT_EQ(two.sessionsEndedBy.at("level_quit"), 1u);
  EXPECT_EQ(two.sessionsEndedBy.at("level_start"), 1u);  // a session that stopped mid-attempt

  const LevelFigures& ten = report.levels[2];
  EXPECT_EQ(ten.losses, 1u);
  EXPECT_EQ(ten.sessionsEndedBy.at("level_lost"), 1u);
}

TEST(LevelReport, ThePageIsSelfContainedAndNamesEveryLevel) {
  // A level name with angle brackets shows whether names reach the page as text or as markup.
  const auto records = RecordsOf({{std::string(32, '1'),
                                   {{"level_start", {{"level", "level_<1>"}}},
                                    {"level_won", Outcome("level_<1>", 10, 3, 0)}}}});
  const std::string page = RenderLevelReport(MakeLevelReport(records), "sqlite:/tmp/e.sqlite");
  EXPECT_NE(page.find("<svg"), std::string::npos);
  EXPECT_NE(page.find("level_&lt;1&gt;"), std::string::npos);
  EXPECT_EQ(page.find("level_<1>"), std::string::npos) << "names are escaped";
  // Each of these would let the page load or run something from outside its own text.
  for (const char* fetch : {"src=", "href=", "<script", "@import", "url("}) {
    EXPECT_EQ(page.find(fetch), std::string::npos) << fetch;
  }
  // No records at all must still give a page, with a message in place of the figures.
  const std::string empty = RenderLevelReport(MakeLevelReport({}), "sqlite:/tmp/e.sqlite");
  EXPECT_NE(empty.find("No level events yet"), std::string::npos);
}

}  // namespace
}  // namespace velmora::collection
