#include "app/difficulty_report.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/content.h"
#include "engine/headless_runner.h"
#include "engine/random.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/screen.h"
#include "game/level_chapters.h"
#include "game/loader/game_loader.h"
#include "platform/args/checked_number.h"

namespace velmora::app {

namespace {

// ---- Child processes ----

struct Child {
  pid_t pid = -1;
  int fd = -1;          // the read end of the child's answer
  std::size_t job = 0;  // what it was started for
  std::string answer;
};

// Runs `work` in a child process whose stdout (the bot's lines) goes nowhere; its answer comes
// back through a pipe. Empty when no process could be started.
std::optional<Child> Spawn(const std::function<std::string()>& work, std::size_t job) {
  int fds[2];
  if (::pipe(fds) != 0) return std::nullopt;
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return std::nullopt;
  }
  if (pid == 0) {
    ::close(fds[0]);
    if (const int null = ::open("/dev/null", O_WRONLY); null >= 0) ::dup2(null, 1);
    const std::string answer = work();
    for (std::size_t done = 0; done < answer.size();) {
      const ssize_t n = ::write(fds[1], answer.data() + done, answer.size() - done);
      if (n <= 0) ::_exit(1);
      done += static_cast<std::size_t>(n);
    }
    ::close(fds[1]);
    // The run is over and its answer given: nothing of this copy of the parent is to be undone.
    ::_exit(0);
  }
  ::close(fds[1]);
  return Child{pid, fds[0], job, {}};
}

// Reads what is there; true at the end of the answer (the child closed its end). The child is
// then reaped; an answer from a child that did not exit cleanly is dropped.
bool ReadSome(Child& child) {
  char buffer[4096];
  const ssize_t n = ::read(child.fd, buffer, sizeof buffer);
  if (n > 0) {
    child.answer.append(buffer, static_cast<std::size_t>(n));
    return false;
  }
  ::close(child.fd);
  int status = 0;
  ::waitpid(child.pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) child.answer.clear();
  return true;
}

// Runs every job (at most `jobs` at once) and gives each one's answer, empty for a job whose
// child failed.
std::vector<std::string> RunAll(const std::vector<std::function<std::string()>>& work, int jobs) {
  std::vector<std::string> answers(work.size());
  std::vector<Child> running;
  std::size_t next = 0;
  while (next < work.size() || !running.empty()) {
    while (next < work.size() && static_cast<int>(running.size()) < std::max(jobs, 1)) {
      if (std::optional<Child> child = Spawn(work[next], next)) {
        running.push_back(std::move(*child));
      } else {
        std::fprintf(stderr, "spinslice: difficulty report: cannot start a run\n");
      }
      ++next;
    }
    if (running.empty()) continue;
    std::vector<pollfd> waits;
    for (const Child& c : running) waits.push_back({c.fd, POLLIN, 0});
    if (::poll(waits.data(), waits.size(), -1) < 0) continue;
    for (std::size_t i = running.size(); i-- > 0;) {
      if (!(waits[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      if (ReadSome(running[i])) {
        answers[running[i].job] = std::move(running[i].answer);
        running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
  }
  return answers;
}

// ---- One run of the game (in a child) ----

engine::RuntimeOptions GameOptions(const DifficultyReportOptions& o) {
  engine::RuntimeOptions options;
  options.registry = o.registry;
  options.contentRoot = o.contentRoot;
  options.clock = engine::ClockMode::Fixed;
  return options;
}

// The build's levels and chapters, as lines: "chapter\tNAME\tIDEA" followed by its levels,
// "level\tINDEX\tKEY".
std::string Survey(const DifficultyReportOptions& o) {
  engine::Runtime runtime(GameOptions(o));
  if (!runtime.fatalError().empty()) return {};
  std::string out;
  for (const game::ChapterInBuild& chapter : game::ChaptersOfTheBuild()) {
    out += "chapter\t" + chapter.name + "\t" + chapter.idea + "\n";
    for (const int level : chapter.levels) {
      const std::string path = runtime.content().scenePath(level);
      out += "level\t" + std::to_string(level) + "\t" +
             std::filesystem::path(path).stem().string() + "\n";
    }
  }
  return out;
}

// One attempt at `level` from a fresh start (the loader, the consent, the menu, as a player
// comes to it): "WON SECONDS THROWS HEARTS_LOST".
std::string PlayOnce(const DifficultyReportOptions& o, const std::filesystem::path& dataDir,
                     int level, int seed, bool handicapped) {
  engine::Random::InitState(static_cast<std::uint64_t>(seed));
  // The save stays in memory; the stand-ins that write files write them here.
  engine::Application::SetPersistentDataPath(dataDir);
  engine::Runtime runtime(GameOptions(o));
  game::GameLoader::firstScene = level;
  AutoplayOptions bot = handicapped ? o.handicap : AutoplayOptions{};
  bot.oneAttempt = true;
  bot.levelTimeLimit = o.levelTimeLimit;
  bot.noiseSeed = static_cast<std::uint64_t>(seed);
  StartAutoplay(runtime, bot);
  // Past the time limit the bot ends the run itself; this bounds a run that never reached play.
  const long frames = static_cast<long>((o.levelTimeLimit + 120) * 60);
  if (engine::RunHeadless(runtime, {.frames = frames}) != 0) return {};
  const std::vector<AutoplayAttempt> attempts = AutoplayAttempts(runtime);
  if (attempts.empty() || attempts.front().level != level) return {};
  const AutoplayAttempt& a = attempts.front();
  char line[96];
  std::snprintf(line, sizeof line, "%d %.3f %d %d", a.won ? 1 : 0, a.seconds, a.throws,
                a.heartsLost);
  return line;
}

// ---- The table ----

struct Tally {
  int attempts = 0;
  int wins = 0;
  double secondsPlayed = 0;
  std::vector<double> wonSeconds;
  std::vector<double> wonThrows;
  double heartsLost = 0;

  void Add(const AutoplayAttempt& a) {
    ++attempts;
    secondsPlayed += a.seconds;
    heartsLost += a.heartsLost;
    if (!a.won) return;
    ++wins;
    wonSeconds.push_back(a.seconds);
    wonThrows.push_back(a.throws);
  }
  // Game time per won attempt; infinite when none was won.
  double SecondsPerWin() const {
    return wins > 0 ? secondsPlayed / wins : std::numeric_limits<double>::infinity();
  }
};

std::string Median(std::vector<double> v, const char* format) {
  if (v.empty()) return "-";
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  const double m = n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
  char text[32];
  std::snprintf(text, sizeof text, format, m);
  return text;
}

std::string Columns(const Tally& t) {
  char text[96];
  std::snprintf(text, sizeof text, "%4d%% %7s %7s %7.1f",
                t.attempts ? (100 * t.wins + t.attempts / 2) / t.attempts : 0,
                Median(t.wonSeconds, "%.1f").c_str(), Median(t.wonThrows, "%.0f").c_str(),
                t.attempts ? t.heartsLost / t.attempts : 0.0);
  return text;
}

std::string PerWin(double seconds) {
  if (!std::isfinite(seconds)) return "never";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", seconds);
  return text;
}

struct Level {
  int index = 0;
  std::string key;
  Tally bot, handicapped;
};
struct Chapter {
  std::string name, idea;
  std::vector<Level> levels;
};

std::optional<AutoplayAttempt> ParseAttempt(const std::string& answer) {
  std::istringstream in(answer);
  int won = 0;
  AutoplayAttempt a;
  if (!(in >> won >> a.seconds >> a.throws >> a.heartsLost)) return std::nullopt;
  a.won = won != 0;
  return a;
}

}  // namespace

int RunDifficultyReport(const DifficultyReportOptions& o) {
  std::vector<Chapter> chapters;
  {
    const std::vector<std::string> survey = RunAll({[&o] { return Survey(o); }}, 1);
    std::istringstream lines(survey.front());
    for (std::string line; std::getline(lines, line);) {
      std::vector<std::string> f;
      std::istringstream fields(line);
      for (std::string field; std::getline(fields, field, '\t');) f.push_back(field);
      if (f.size() >= 2 && f[0] == "chapter") chapters.push_back({f[1], f.size() > 2 ? f[2] : "", {}});
      // The survey is a child's output: a line it did not finish (a crash) is no level.
      if (f.size() == 3 && f[0] == "level" && !chapters.empty())
        if (platform::Result<int> index = platform::ReadNumber<int>(f[1], {.min = 0}))
          chapters.back().levels.push_back({index.value(), f[2], {}, {}});
    }
  }
  if (chapters.empty()) {
    std::fprintf(stderr, "spinslice: difficulty report: the content has no level to play\n");
    return 1;
  }

  char temp[] = "/tmp/spinslice-difficulty-XXXXXX";
  if (!::mkdtemp(temp)) {
    std::fprintf(stderr, "spinslice: difficulty report: no temporary folder\n");
    return 1;
  }
  struct Job {
    Level* level;
    int seed;
    bool handicapped;
  };
  std::vector<Job> jobs;
  std::vector<std::function<std::string()>> work;
  for (Chapter& chapter : chapters)
    for (Level& level : chapter.levels)
      for (int seed = 1; seed <= o.seeds; ++seed)
        for (const bool handicapped : {false, true}) {
          const std::filesystem::path dir =
              std::filesystem::path(temp) / std::to_string(work.size());
          jobs.push_back({&level, seed, handicapped});
          const int index = level.index;
          work.push_back([&o, dir, index, seed, handicapped] {
            std::error_code ignored;
            std::filesystem::create_directories(dir, ignored);
            return PlayOnce(o, dir, index, seed, handicapped);
          });
        }
  const std::vector<std::string> answers = RunAll(work, o.jobs);
  std::error_code ignored;
  std::filesystem::remove_all(temp, ignored);

  int failed = 0;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    const std::optional<AutoplayAttempt> a = ParseAttempt(answers[i]);
    if (!a) {
      ++failed;
      std::fprintf(stderr, "spinslice: difficulty report: the %s run of level %d, seed %d failed\n",
                   jobs[i].handicapped ? "handicapped" : "bot's", jobs[i].level->index,
                   jobs[i].seed);
      continue;
    }
    (jobs[i].handicapped ? jobs[i].level->handicapped : jobs[i].level->bot).Add(*a);
  }

  std::size_t levels = 0;
  for (Chapter& chapter : chapters) {
    levels += chapter.levels.size();
    // Within a chapter the order is drawn at random: the table shows its easiest level first.
    std::stable_sort(chapter.levels.begin(), chapter.levels.end(),
                     [](const Level& a, const Level& b) {
                       return a.handicapped.SecondsPerWin() < b.handicapped.SecondsPerWin();
                     });
  }
  std::printf("difficulty report: %zu levels x %d seeds, one attempt each, screen %dx%d\n", levels,
              o.seeds, engine::Screen::width(), engine::Screen::height());
  std::printf("bot: the autoplay bot; handicapped: %.2f s slower on every decision, aim noise %.0f "
              "degrees; s/win: the handicapped bot's game time per won attempt\n",
              o.handicap.reactionSeconds, o.handicap.aimNoiseDegrees);
  std::printf("%6s  %-24s %5s %7s %7s %7s %5s %7s %7s %7s %8s\n", "level", "scene", "win",
              "median", "throws", "hearts", "win", "median", "throws", "hearts", "s/win");
  std::optional<double> previous;
  std::string order = "order: rises";
  for (const Chapter& chapter : chapters) {
    std::printf("chapter %zu: %s%s%s\n", static_cast<std::size_t>(&chapter - chapters.data()) + 1,
                chapter.name.c_str(), chapter.idea.empty() ? "" : " - ", chapter.idea.c_str());
    for (const Level& level : chapter.levels) {
      const double perWin = level.handicapped.SecondsPerWin();
      std::printf("%6d  %-24s %s %s %8s\n", level.index, level.key.c_str(),
                  Columns(level.bot).c_str(), Columns(level.handicapped).c_str(),
                  PerWin(perWin).c_str());
      if (previous && perWin < *previous && order == "order: rises") {
        order = "order: falls at level " + std::to_string(level.index) + " (" + PerWin(perWin) +
                " s per win after " + PerWin(*previous) + " s per win)";
      }
      previous = std::max(previous.value_or(perWin), perWin);
    }
  }
  std::printf("%s\n", order.c_str());
  std::fflush(stdout);
  return failed == 0 ? 0 : 1;
}

}  // namespace velmora::app
