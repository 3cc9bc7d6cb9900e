/*
 * Turns delivery records into figures per level and renders them as one self-contained HTML page
 * with inline SVG charts. MakeLevelReport makes one pass over the records, collecting counts,
 * samples from wins and the last level event of each session, then reduces the samples to spreads
 * and sorts the levels into play order. RenderLevelReport reads only that result, writing a table
 * row per level while it fills parallel lists for the charts. Those lists must stay in step,
 * because Bars and Ranges match them by index.
 */
#include "tools/collection/level_report.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <set>
#include <sstream>
#include <tuple>

#include "platform/args/checked_number.h"

namespace velmora::collection {

namespace {

// The number inside a level's name ("level_12" -> 12), for play order; names without one last.
long NumberIn(const std::string& name) {
  const std::size_t first = name.find_first_of("0123456789");
  if (first == std::string::npos) return 1L << 30;
  // A name that ends in its digits gives npos here, which min turns into the name's length. Only
  // the first run of digits counts: "level_12b3" gives 12.
  const std::size_t last = std::min(name.find_first_not_of("0123456789", first), name.size());
  // Digits past what a long holds sort last too.
  const platform::Result<long> number =
      platform::ReadNumber<long>(std::string_view(name).substr(first, last - first), {.min = 0});
  return number ? number.value() : 1L << 30;
}

// Interpolates between the two nearest samples; the input must be sorted ascending. For {10, 20,
// 40} and q 0.25 the position is 0.5, halfway between 10 and 20, so the result is 15.
double Quantile(const std::vector<double>& sorted, double q) {
  if (sorted.empty()) return 0;
  const double at = q * static_cast<double>(sorted.size() - 1);
  const std::size_t low = static_cast<std::size_t>(at);
  // With one sample, or q at 1, low is already the last index, and low + 1 would read past the
  // end.
  const std::size_t high = std::min(low + 1, sorted.size() - 1);
  return sorted[low] + (sorted[high] - sorted[low]) * (at - static_cast<double>(low));
}

// Takes its own copy because it sorts. With no samples the count is 0 and the other fields keep
// their defaults, so readers can tell "no wins" by the count.
Spread SpreadOf(std::vector<double> values) {
  Spread s;
  std::sort(values.begin(), values.end());
  s.count = values.size();
  if (values.empty()) return s;
  s.p25 = Quantile(values, 0.25);
  s.median = Quantile(values, 0.5);
  s.p75 = Quantile(values, 0.75);
  s.max = values.back();
  return s;
}

// A missing key or a value that is not a number gives -1, which callers drop by keeping only
// values of 0 or more.
double Number(const nlohmann::ordered_json& data, const char* key) {
  auto it = data.find(key);
  return it != data.end() && it->is_number() ? it->get<double>() : -1;
}

// Replaces in a single pass, so the ampersand of an entity just written is not escaped again.
// Single quotes stay as they are, so attributes that take this text must use double quotes.
std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string Fixed(double v, int digits = 1) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", digits, v);
  return text;
}

// Rounds down to the minute for times after the epoch: 90000 ms prints as 1970-01-01 00:01 UTC.
// gmtime_r fills the caller's struct instead of shared static storage.
std::string Date(std::int64_t ms) {
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", &tm);
  return text;
}

constexpr const char* kColours[] = {"#4a7bd1", "#3fa65a", "#d1523f", "#d19a3f"};

// Grouped bars: one group per level, one bar per series.
std::string Bars(const std::vector<std::string>& groups, const std::vector<std::string>& series,
                 const std::vector<std::vector<double>>& values, const std::string& caption) {
  const int width = 760, height = 220, left = 40, bottom = 40, top = 24;
  // Starting at 1 keeps the divisions by peak valid when all values are zero.
  double peak = 1;
  for (const auto& row : values)
    for (double v : row) peak = std::max(peak, v);
  std::ostringstream svg;
  svg << "<figure><svg viewBox=\"0 0 " << width << " " << height << "\" role=\"img\" aria-label=\""
      << Escape(caption) << "\">";
  const double plotHeight = height - bottom - top;
  for (int tick = 0; tick <= 4; ++tick) {
    // SVG's y grows downward, so tick 0 lies at the bottom of the plot and tick 4 at its top.
    const double y = top + plotHeight * (1 - tick / 4.0);
    svg << "<line x1=\"" << left << "\" x2=\"" << width << "\" y1=\"" << y << "\" y2=\"" << y
        << "\" class=\"grid\"/><text x=\"" << left - 4 << "\" y=\"" << y + 4
        << "\" class=\"axis\" text-anchor=\"end\">" << Fixed(peak * tick / 4.0, peak < 10 ? 1 : 0)
        << "</text>";
  }
  const double groupWidth = groups.empty() ? 0 : (width - left) / static_cast<double>(groups.size());
  // The bars share 80% of a group's width, leaving a tenth free on either side. With 4 levels a
  // group is 180 wide, so 4 series get 36 each, of which 90% is drawn.
  const double barWidth = groupWidth * 0.8 / std::max<std::size_t>(1, series.size());
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const double x0 = left + g * groupWidth + groupWidth * 0.1;
    for (std::size_t s = 0; s < series.size(); ++s) {
      // Needs a row for each group and a value for each series in it; neither length is checked.
      const double v = values[g][s];
      // The plot is 156 high, so a value of 5 under a peak of 10 gives a bar of 78 whose top is at
      // y 102.
      const double h = plotHeight * v / peak;
      svg << "<rect x=\"" << x0 + s * barWidth << "\" y=\"" << top + plotHeight - h << "\" width=\""
          << barWidth * 0.9 << "\" height=\"" << h << "\" fill=\"" << kColours[s % 4]
          << "\"><title>" << Escape(groups[g]) << " " << Escape(series[s]) << ": " << Fixed(v)
          << "</title></rect>";
    }
    svg << "<text x=\"" << x0 + groupWidth * 0.4 << "\" y=\"" << height - bottom + 16
        << "\" class=\"axis\" text-anchor=\"middle\">" << Escape(groups[g]) << "</text>";
  }
  double legendX = left;
  for (std::size_t s = 0; s < series.size(); ++s) {
    svg << "<rect x=\"" << legendX << "\" y=\"" << height - 14 << "\" width=\"10\" height=\"10\" fill=\""
        << kColours[s % 4] << "\"/><text x=\"" << legendX + 14 << "\" y=\"" << height - 5
        << "\" class=\"axis\">" << Escape(series[s]) << "</text>";
    // Text is not measured; 8 units per character is an estimate. "starts" advances the legend by
    // 72.
    legendX += 24 + 8 * series[s].size();
  }
  svg << "</svg><figcaption>" << Escape(caption) << "</figcaption></figure>\n";
  return svg.str();
}

// Median with its interquartile range, one column per level.
std::string Ranges(const std::vector<std::string>& groups, const std::vector<Spread>& spreads,
                   const std::string& caption) {
  const int width = 760, height = 200, left = 40, bottom = 28, top = 16;
  double peak = 1;
  // Scaled by the third quartile rather than the maximum, so one very long win does not flatten
  // the other boxes. The median never exceeds p75 and therefore fits as well.
  for (const Spread& s : spreads) peak = std::max(peak, s.p75);
  std::ostringstream svg;
  svg << "<figure><svg viewBox=\"0 0 " << width << " " << height << "\" role=\"img\" aria-label=\""
      << Escape(caption) << "\">";
  const double plotHeight = height - bottom - top;
  // Maps a value to its height on the page: 0 lands at 172, the peak at 16.
  auto y = [&](double v) { return top + plotHeight * (1 - v / peak); };
  for (int tick = 0; tick <= 4; ++tick) {
    svg << "<line x1=\"" << left << "\" x2=\"" << width << "\" y1=\"" << y(peak * tick / 4.0)
        << "\" y2=\"" << y(peak * tick / 4.0) << "\" class=\"grid\"/><text x=\"" << left - 4
        << "\" y=\"" << y(peak * tick / 4.0) + 4 << "\" class=\"axis\" text-anchor=\"end\">"
        << Fixed(peak * tick / 4.0, peak < 10 ? 1 : 0) << "</text>";
  }
  const double column = groups.empty() ? 0 : (width - left) / static_cast<double>(groups.size());
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const double cx = left + column * (g + 0.5);
    const Spread& s = spreads[g];
    // A level without wins gets no box but keeps its column and label, so the charts stay aligned
    // by level.
    if (s.count > 0) {
      // A single win, or equal quartiles, would give a box of height 0; the minimum of 1 keeps it
      // visible.
      svg << "<rect x=\"" << cx - column * 0.25 << "\" y=\"" << y(s.p75) << "\" width=\""
          << column * 0.5 << "\" height=\"" << std::max(1.0, y(s.p25) - y(s.p75))
          << "\" class=\"iqr\"/><line x1=\"" << cx - column * 0.25 << "\" x2=\""
          << cx + column * 0.25 << "\" y1=\"" << y(s.median) << "\" y2=\"" << y(s.median)
          << "\" class=\"median\"><title>" << Escape(groups[g]) << ": median " << Fixed(s.median)
          << " (" << s.count << " wins)</title></line>";
    }
    svg << "<text x=\"" << cx << "\" y=\"" << height - bottom + 16
        << "\" class=\"axis\" text-anchor=\"middle\">" << Escape(groups[g]) << "</text>";
  }
  svg << "</svg><figcaption>" << Escape(caption) << "</figcaption></figure>\n";
  return svg.str();
}

}  // namespace

// The result does not depend on records arriving in sequence order, since the last event is found
// by comparing seq.
LevelReport MakeLevelReport(const std::vector<DeliveryRecord>& records) {
  LevelReport report;
  report.records = records.size();
  std::set<std::string> installs, sessions;
  std::map<std::string, LevelFigures> levels;
  std::map<std::string, std::vector<double>> seconds, throws, hearts;
  // The last level event of each session: (install, seq) orders a session's records.
  std::map<std::string, std::tuple<std::int64_t, std::string, std::string>> lastOfSession;
  for (const DeliveryRecord& r : records) {
    installs.insert(r.install);
    sessions.insert(r.session);
    // A firstMs of 0 means no time has been taken yet. Installs, sessions and the time range cover
    // all records, because the filter for level events comes after them.
    if (report.firstMs == 0 || r.clockMs < report.firstMs) report.firstMs = r.clockMs;
    report.lastMs = std::max(report.lastMs, r.clockMs);
    if (r.kind != DeliveryKind::Event || !r.name.starts_with("level_")) continue;
    auto level = r.data.find("level");
    if (level == r.data.end() || !level->is_string()) continue;
    const std::string name = level->get<std::string>();
    LevelFigures& f = levels[name];
    f.level = name;
    if (r.name == "level_start") {
      ++f.starts;
    } else if (r.name == "level_won") {
      ++f.wins;
      // A win that lacks a measure still counts as a win but adds no sample, so the three spreads
      // of a level can have different counts.
      if (const double v = Number(r.data, "seconds"); v >= 0) seconds[name].push_back(v);
      if (const double v = Number(r.data, "throws"); v >= 0) throws[name].push_back(v);
      if (const double v = Number(r.data, "heartsLost"); v >= 0) hearts[name].push_back(v);
    } else if (r.name == "level_lost") {
      ++f.losses;
    } else if (r.name == "level_quit") {
      ++f.quits;
    } else {
      // Other level_ events do not count as a session's last event, though their level already has
      // its entry by now.
      continue;
    }
    auto& last = lastOfSession[r.session];
    // The empty name marks a fresh entry. Without that test a first event with seq 0 would lose to
    // the default seq of 0 and never be recorded.
    if (std::get<1>(last).empty() || r.seq > std::get<0>(last)) last = {r.seq, name, r.name};
  }
  for (const auto& [session, last] : lastOfSession) {
    // Adds each session once, to the level and event it ended on.
    ++levels[std::get<1>(last)].sessionsEndedBy[std::get<2>(last)];
  }
  report.installs = installs.size();
  report.sessions = sessions.size();
  for (auto& [name, f] : levels) {
    // Indexing creates an empty list for a level nobody won, which SpreadOf turns into a count of
    // 0.
    f.secondsToWin = SpreadOf(seconds[name]);
    f.throwsToWin = SpreadOf(throws[name]);
    f.heartsLostToWin = SpreadOf(hearts[name]);
    report.levels.push_back(f);
  }
  // The map yields names in text order, where "level_10" precedes "level_2"; comparing the numbers
  // first puts 2 before 10. The name breaks ties, such as between levels without a number.
  std::sort(report.levels.begin(), report.levels.end(), [](const auto& a, const auto& b) {
    return std::make_pair(NumberIn(a.level), a.level) < std::make_pair(NumberIn(b.level), b.level);
  });
  return report;
}

std::string RenderLevelReport(const LevelReport& report, const std::string& title) {
  std::ostringstream html;
  html << "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Level balance: "
       << Escape(title)
       << "</title><style>body{font:14px/1.4 sans-serif;margin:24px;max-width:820px;color:#222}"
          "table{border-collapse:collapse;margin:12px 0}td,th{padding:3px 8px;text-align:right;"
          "border-bottom:1px solid #ddd}th:first-child,td:first-child{text-align:left}"
          "svg{width:100%;height:auto}.grid{stroke:#eee}.axis{font-size:11px;fill:#555}"
          ".iqr{fill:#c9d8f2}.median{stroke:#1d3f86;stroke-width:3}"
          "figcaption{color:#555;margin-bottom:18px}</style></head><body>\n";
  html << "<h1>Level balance</h1><p>" << Escape(title) << ": " << report.records << " records, "
       << report.installs << " installs, " << report.sessions << " sessions";
  if (report.records > 0) html << ", " << Date(report.firstMs) << " to " << Date(report.lastMs);
  html << ".</p>\n";
  // This early return has to close the document itself, as the closing tags below are not reached.
  if (report.levels.empty()) {
    html << "<p>No level events yet.</p></body></html>\n";
    return html.str();
  }
  html << "<table><tr><th>level</th><th>starts</th><th>wins</th><th>losses</th><th>quits</th>"
          "<th>win rate</th><th>median s to win</th><th>median throws</th>"
          "<th>median hearts lost</th><th>sessions ended here</th></tr>\n";
  std::vector<std::string> names;
  std::vector<std::vector<double>> funnel, endings;
  std::vector<Spread> seconds, throws, hearts;
  for (const LevelFigures& f : report.levels) {
    std::size_t ended = 0;
    for (const auto& [how, n] : f.sessionsEndedBy) ended += n;
    // Multiplying by 100.0 first keeps the division in floating point: 1 win in 3 starts gives
    // 33.3, shown as 33%. A level without starts shows 0.
    const double rate = f.starts ? 100.0 * f.wins / f.starts : 0;
    html << "<tr><td>" << Escape(f.level) << "</td><td>" << f.starts << "</td><td>" << f.wins
         << "</td><td>" << f.losses << "</td><td>" << f.quits << "</td><td>" << Fixed(rate, 0)
         << "%</td><td>" << Fixed(f.secondsToWin.median) << "</td><td>"
         << Fixed(f.throwsToWin.median) << "</td><td>" << Fixed(f.heartsLostToWin.median)
         << "</td><td>" << ended << "</td></tr>\n";
    names.push_back(f.level);
    // The order of these values must match the series names given to Bars for the funnel.
    funnel.push_back({double(f.starts), double(f.wins), double(f.losses), double(f.quits)});
    // An ending that never occurred has no entry in the map and counts as 0.
    auto count = [&](const char* how) {
      auto it = f.sessionsEndedBy.find(how);
      return it == f.sessionsEndedBy.end() ? 0.0 : double(it->second);
    };
    // The order follows the labels of the last chart. A session whose last level event is a start
    // was left during the attempt, hence "mid-attempt".
    endings.push_back({count("level_won"), count("level_lost"), count("level_quit"),
                       count("level_start")});
    seconds.push_back(f.secondsToWin);
    throws.push_back(f.throwsToWin);
    hearts.push_back(f.heartsLostToWin);
  }
  html << "</table>\n";
  html << Bars(names, {"starts", "wins", "losses", "quits"}, funnel,
               "The funnel: attempts started, won, lost and left unfinished, per level");
  html << Ranges(names, seconds, "Seconds to win (median, box from first to third quartile)");
  html << Ranges(names, throws, "Throws to win");
  html << Ranges(names, hearts, "Hearts lost on the way to a win");
  html << Bars(names, {"after a win", "after a loss", "after a quit", "mid-attempt"}, endings,
               "Where sessions end: the level of each session's last level event, and what it was");
  html << "</body></html>\n";
  return html.str();
}

}  // namespace velmora::collection
