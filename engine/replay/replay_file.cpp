/*
 * Turns replay records into JSON lines and back. Each line builder returns one compact object
 * without a line break, which the caller adds. LoadReplay reads such lines into one ReplayRecord,
 * header first, and a rejected line gives up the whole load with no partial record. Hashes leave
 * through HashText and return through ParseHash, so the two must agree on 16 lowercase hex digits.
 */
#include "engine/replay/replay_file.h"

#include <cstdio>
#include <fstream>

#include <nlohmann/json.hpp>

namespace velmora::engine {
namespace {

using nlohmann::json;
// Written in the order of the format's description, "type" first, for a reader's eye.
using Line = nlohmann::ordered_json;

// Accepts just what HashText writes: a string of exactly 16 digits, lowercase only. Shorter text,
// uppercase letters or a JSON number give nullopt.
std::optional<std::uint64_t> ParseHash(const json& j) {
  if (!j.is_string()) return std::nullopt;
  const std::string text = j.get<std::string>();
  if (text.size() != 16) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) return std::nullopt;
    // Each digit shifts the earlier ones up by four bits: 1 and then f gives 1 << 4 | 15 = 31.
    // Sixteen digits fill the 64 bits exactly, so nothing is shifted out.
    value = value << 4 | static_cast<std::uint64_t>(digit);
  }
  return value;
}

}  // namespace

double ReplayRecord::Delta(std::uint64_t frame) const {
  auto it = deltas.find(frame);
  return it == deltas.end() ? frameSeconds : it->second;
}

std::string HashText(std::uint64_t hash) {
  // Room for sixteen digits and the terminator. Zero padding keeps the length fixed, as ParseHash
  // needs: 255 becomes 00000000000000ff.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

std::string HeaderLine(const ReplayRecord& record) {
  return Line{{"type", "replay"},
              {"version", record.version},
              {"seed", record.seed},
              {"contentHash", HashText(record.contentHash)},
              {"frameSeconds", record.frameSeconds},
              {"settings", record.settings}}
      .dump();
}

std::string InputLine(const ReplayInput& input) {
  // x and y widen from float to double without loss, so narrowing them again in LoadReplay gives
  // the same finite value.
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

std::optional<ReplayRecord> LoadReplay(const std::filesystem::path& path, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = path.string() + ": cannot be read";
    return std::nullopt;
  }
  ReplayRecord record;
  std::string text;
  int number = 0;
  bool header = false;
  auto fail = [&](const std::string& why) {
    error = path.string() + ":" + std::to_string(number) + ": " + why;
    return std::nullopt;
  };
  while (std::getline(in, text)) {
    // Counted before blank lines are skipped, so the number in an error is the line an editor
    // shows.
    ++number;
    if (text.empty()) continue;
    json line = json::parse(text, nullptr, false);
    if (line.is_discarded() || !line.is_object() || !line.contains("type"))
      return fail("not a replay line");
    try {
      const std::string type = line.at("type").get<std::string>();
      if (!header) {
        if (type != "replay") return fail("not a replay file (no header line)");
        record.version = line.at("version").get<int>();
        // Tested before the remaining header fields, so a newer format is reported as such and not
        // as a bad field.
        if (record.version > ReplayRecord::kVersion)
          return fail("replay version " + std::to_string(record.version) +
                      " is newer than this program's " + std::to_string(ReplayRecord::kVersion));
        record.seed = line.at("seed").get<std::uint64_t>();
        auto content = ParseHash(line.at("contentHash"));
        if (!content) return fail("bad content hash");
        record.contentHash = *content;
        record.frameSeconds = line.at("frameSeconds").get<double>();
        record.settings = line.at("settings").get<std::map<std::string, std::string>>();
        header = true;
      } else if (record.ended) {
        return fail("a line after the end line");
      } else if (type == "input") {
        record.inputs.push_back({.frame = line.at("frame").get<std::uint64_t>(),
                                 .inFrame = line.at("inFrame").get<bool>(),
                                 .kind = line.at("kind").get<std::string>(),
                                 .index = line.at("index").get<int>(),
                                 .x = line.at("x").get<float>(),
                                 .y = line.at("y").get<float>()});
      } else if (type == "delta") {
        // A repeated frame overwrites the earlier delta.
        record.deltas[line.at("frame").get<std::uint64_t>()] = line.at("seconds").get<double>();
      } else if (type == "check") {
        auto hash = ParseHash(line.at("hash"));
        if (!hash) return fail("bad state hash");
        record.checks.push_back({line.at("frame").get<std::uint64_t>(),
                                 line.at("time").get<double>(), *hash});
      } else if (type == "end") {
        auto hash = ParseHash(line.at("hash"));
        if (!hash) return fail("bad state hash");
        record.frames = line.at("frames").get<std::uint64_t>();
        record.finalHash = *hash;
        record.results = line.at("results").get<std::vector<std::string>>();
        record.ended = true;
      } else {
        // A second header line also lands here, since that type is accepted only while `header` is
        // false.
        return fail("unknown line type '" + type + "'");
      }
    } catch (const json::exception& e) {
      // at() throws on a missing key and get() on a wrong type; both end here and are reported
      // with the line number.
      return fail(std::string("bad field: ") + e.what());
    }
  }
  // Reached by an empty or all-blank file, where the loop found no line to reject.
  if (!header) return fail("not a replay file (no header line)");
  return record;
}

}  // namespace velmora::engine
