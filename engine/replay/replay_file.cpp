/*
 * Turns replay records into JSON lines and reads them back under strict checks. The line builders
 * each return the text of one line without a trailing newline, while LoadReplay walks a file line
 * by line, branches on "type" and fills a ReplayRecord. Field and the number readers built on it
 * throw BadField for a value they refuse; LoadReplay catches that and the JSON library's
 * exceptions and turns both into a failure with path and line number. Its order and coverage rules
 * rest on the last frame seen for inputs, deltas and checks.
 */
#include "engine/replay/replay_file.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>

#include <nlohmann/json.hpp>

namespace velmora::engine {
namespace {

using nlohmann::json;
// Written in the order of the format's description, "type" first, for a reader's eye.
using Line = nlohmann::ordered_json;

// Accepts just the form HashText writes: 16 lowercase hex digits. Uppercase letters, a "0x" prefix
// or another length give nullopt.
std::optional<std::uint64_t> ParseHash(const json& j) {
  if (!j.is_string()) return std::nullopt;
  const std::string text = j.get<std::string>();
  if (text.size() != 16) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) return std::nullopt;
    // Each digit takes four bits, so "1f" at the end adds 1, then 1 * 16 + 15 = 31; sixteen digits
    // fill the 64 bits exactly.
    value = value << 4 | static_cast<std::uint64_t>(digit);
  }
  return value;
}

// A field of a line that is missing, of the wrong kind or out of range; caught per line.
struct BadField {
  std::string why;
};

// The returned reference points into `line` and is valid only as long as that object lives
// unchanged.
const json& Field(const json& line, const char* key) {
  auto it = line.find(key);
  if (it == line.end()) throw BadField{std::string("bad field: no \"") + key + "\""};
  return *it;
}

// Whole numbers are taken only as JSON integers: a float such as 1e300 would overflow the
// conversion, and -1 would wrap to the largest count.
std::uint64_t Count(const json& line, const char* key) {
  const json& value = Field(line, key);
  // The parser stores 5 as unsigned, -1 as signed and 5.0 as a float, so this one test refuses
  // both negatives and fractions.
  if (!value.is_number_unsigned())
    throw BadField{std::string("\"") + key + "\" must be a whole number >= 0"};
  return value.get<std::uint64_t>();
}

std::int64_t Integer(const json& line, const char* key, std::int64_t min, std::int64_t max) {
  const json& value = Field(line, key);
  std::optional<std::int64_t> n;
  // The unsigned case comes first because is_number_integer() is also true for unsigned values.
  // One above the int64 maximum leaves `n` empty and so ends in the same range error, instead of
  // wrapping to a negative number.
  if (value.is_number_unsigned()) {
    const std::uint64_t u = value.get<std::uint64_t>();
    if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      n = static_cast<std::int64_t>(u);
  } else if (value.is_number_integer()) {
    n = value.get<std::int64_t>();
  }
  if (!n || *n < min || *n > max)
    throw BadField{std::string("\"") + key + "\" must be a whole number from " +
                   std::to_string(min) + " to " + std::to_string(max)};
  return *n;
}

// Seconds from 0 to `max`.
double Seconds(const json& line, const char* key, double max) {
  const json& value = Field(line, key);
  // A value that is not a number becomes -1, which the range test below refuses. That test is
  // written as a negation so that NaN, for which every comparison is false, is refused too.
  const double seconds = value.is_number() ? value.get<double>() : -1;
  if (!(seconds >= 0 && seconds <= max)) {
    char bound[32];
    std::snprintf(bound, sizeof bound, "%g", max);
    throw BadField{std::string("\"") + key + "\" must be seconds from 0 to " + bound};
  }
  return seconds;
}

// Screen pixels, as a float holds them.
float Coordinate(const json& line, const char* key) {
  const json& value = Field(line, key);
  const double v = value.is_number() ? value.get<double>() : std::nan("");
  // NaN stands for a non-number and fails this test. The bound is the float's, not the double's,
  // because 1e300 is a finite double but does not fit the cast below.
  if (!(std::abs(v) <= std::numeric_limits<float>::max()))
    throw BadField{std::string("\"") + key + "\" must be a finite number"};
  return static_cast<float>(v);
}

// `from` is the last checked frame, so the gap starts one later: Gap(600, 1300) reports frames
// 601..1300.
std::string Gap(std::uint64_t from, std::uint64_t to) {
  return "no state check in frames " + std::to_string(from + 1) + ".." + std::to_string(to) +
         " (a recording checks at least every " +
         std::to_string(ReplayRecord::kMaxFramesBetweenChecks) + " frames)";
}

// Game time of a check is compared and printed, never added up: any plain number of seconds the
// frames of a file could reach (at most 1/3 s each) will do.
constexpr double kMaxGameSeconds = 1e15;

}  // namespace

double ReplayRecord::Delta(std::uint64_t frame) const {
  // Only frames that differ from frameSeconds have an entry, so a miss is the normal case and not
  // an error.
  auto it = deltas.find(frame);
  return it == deltas.end() ? frameSeconds : it->second;
}

std::string HashText(std::uint64_t hash) {
  char text[17];
  // Zero padding keeps small hashes at the 16 digits ParseHash insists on: 255 becomes fourteen
  // zeros and "ff". The buffer's 17th byte holds the terminator.
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

std::string HeaderLine(const ReplayRecord& record) {
  // dump() without an indent stays on one line, and a line break inside a setting is escaped, so
  // no value can split the record.
  return Line{{"type", "replay"},
              {"version", record.version},
              {"seed", record.seed},
              {"contentHash", HashText(record.contentHash)},
              {"frameSeconds", record.frameSeconds},
              {"settings", record.settings}}
      .dump();
}

std::string InputLine(const ReplayInput& input) {
  return Line{{"type", "input"}, {"frame", input.frame}, {"inFrame", input.inFrame},
              {"kind", input.kind}, {"index", input.index}, {"x", input.x}, {"y", input.y}}
      .dump();
}

std::string DeltaLine(std::uint64_t frame, double seconds) {
  return Line{{"type", "delta"}, {"frame", frame}, {"seconds", seconds}}.dump();
}

std::string CheckLine(const ReplayCheck& check) {
  return Line{{"type", "check"}, {"frame", check.frame}, {"time", check.time},
              {"hash", HashText(check.hash)}}
      .dump();
}

std::string EndLine(std::uint64_t frames, std::uint64_t hash,
                    const std::vector<std::string>& results) {
  return Line{{"type", "end"}, {"frames", frames}, {"hash", HashText(hash)}, {"results", results}}
      .dump();
}

platform::Result<ReplayRecord> LoadReplay(const std::filesystem::path& path) {
  std::ifstream in(path);
  if (!in) return platform::Fail(path.string() + ": cannot be read");
  ReplayRecord record;
  std::string text;
  int number = 0;
  bool header = false;
  // Captures `number` by reference, so the text names the line being read at the time of the call.
  auto fail = [&](const std::string& why) {
    return platform::Fail(path.string() + ":" + std::to_string(number) + ": " + why);
  };
  // The frame of the last line of each kind, for the order the recorder writes them in.
  std::uint64_t lastInput = 0, lastDelta = 0, lastCheck = 0;
  while (std::getline(in, text)) {
    ++number;
    // Empty lines are skipped but counted above, which keeps reported numbers equal to those an
    // editor shows.
    if (text.empty()) continue;
    // With exceptions switched off, malformed text yields a discarded value, tested next; this
    // call stands outside the try block.
    json line = json::parse(text, nullptr, false);
    if (line.is_discarded() || !line.is_object() || !line.contains("type"))
      return fail("not a replay line");
    try {
      const std::string type = line.at("type").get<std::string>();
      // The first non-empty line must be the header. Its version is tested before the other
      // fields, so a newer format is reported as such and not as a bad field.
      if (!header) {
        if (type != "replay") return fail("not a replay file (no header line)");
        record.version = static_cast<int>(Integer(line, "version", 1, INT_MAX));
        if (record.version > ReplayRecord::kVersion)
          return fail("replay version " + std::to_string(record.version) +
                      " is newer than this program's " + std::to_string(ReplayRecord::kVersion));
        record.seed = Count(line, "seed");
        auto content = ParseHash(line.at("contentHash"));
        if (!content) return fail("bad content hash");
        record.contentHash = *content;
        record.frameSeconds = Seconds(line, "frameSeconds", ReplayRecord::kMaxFrameSeconds);
        // Seconds() lets 0 through, which is valid for a delta but not for the fixed frame length.
        if (record.frameSeconds <= 0) throw BadField{"\"frameSeconds\" must be above 0"};
        record.settings = line.at("settings").get<std::map<std::string, std::string>>();
        header = true;
      } else if (record.ended) {
        return fail("a line after the end line");
      } else if (type == "input") {
        ReplayInput input{.frame = Count(line, "frame"),
                          .inFrame = line.at("inFrame").get<bool>(),
                          .kind = line.at("kind").get<std::string>(),
                          .index = static_cast<int>(Integer(line, "index", INT_MIN, INT_MAX)),
                          .x = Coordinate(line, "x"),
                          .y = Coordinate(line, "y")};
        // Equal frames pass, since several inputs may fall in one frame; their order in the file
        // is kept.
        if (input.frame < lastInput) return fail("an input before the one above it");
        lastInput = input.frame;
        record.inputs.push_back(std::move(input));
      } else if (type == "delta") {
        const std::uint64_t frame = Count(line, "frame");
        // Stricter than for inputs: a frame has one delta, so a repeat is refused. As lastDelta
        // starts at 0, frame 0 is refused as well, in keeping with 1-based frames.
        if (frame <= lastDelta) return fail("a frame delta out of frame order");
        lastDelta = frame;
        record.deltas[frame] = Seconds(line, "seconds", ReplayRecord::kMaxDeltaSeconds);
      } else if (type == "check") {
        auto hash = ParseHash(line.at("hash"));
        if (!hash) return fail("bad state hash");
        const std::uint64_t frame = Count(line, "frame");
        if (frame <= lastCheck) return fail("a state check out of frame order");
        // The test above guarantees frame > lastCheck, so the unsigned subtraction cannot wrap.
        // With lastCheck starting at 0, the first check may come at frame 600 but not at 601.
        if (frame - lastCheck > ReplayRecord::kMaxFramesBetweenChecks)
          return fail(Gap(lastCheck, frame));
        lastCheck = frame;
        record.checks.push_back({frame, Seconds(line, "time", kMaxGameSeconds), *hash});
      } else if (type == "end") {
        auto hash = ParseHash(line.at("hash"));
        if (!hash) return fail("bad state hash");
        record.frames = Count(line, "frames");
        // Each frame the run had is covered by the checks: a count the file does not show was
        // not recorded, and would play on for as long as it says.
        const std::uint64_t lastLine = std::max({lastInput, lastDelta, lastCheck});
        // This must precede the subtraction below: once frames >= lastLine, it is also >=
        // lastCheck and the difference cannot wrap.
        if (record.frames < lastLine)
          return fail("the end frame count " + std::to_string(record.frames) +
                      " is below frame " + std::to_string(lastLine) + " of a line above it");
        if (record.frames - lastCheck > ReplayRecord::kMaxFramesBetweenChecks)
          return fail(Gap(lastCheck, record.frames) + " (the end frame count is not the run's)");
        record.finalHash = *hash;
        record.results = line.at("results").get<std::vector<std::string>>();
        // From here on, any further non-empty line is refused.
        record.ended = true;
      } else {
        return fail("unknown line type '" + type + "'");
      }
    } catch (const BadField& e) {
      return fail(e.why);
    } catch (const json::exception& e) {
      return fail(std::string("bad field: ") + e.what());
    }
  }
  if (!header) return fail("not a replay file (no header line)");
  // A file without an end line still loads. `ended` is then false and frames, finalHash and
  // results hold their defaults, so a caller must look at `ended` before using them.
  return record;
}

}  // namespace velmora::engine
