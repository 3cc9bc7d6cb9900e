/*
 * Turns a run's input into named records and, in a replay, those records back into input. When
 * recording, StartRecording fills the header, then adds the recorder and an InputTap that feeds it
 * until FinishRecording writes the results. When replaying, StartReplay adds a player that hands
 * its inputs to Deliver, and ReplayVerdict asks that player for the outcome once the run is over.
 * The kind strings are the contract between the two halves: one that InputTap writes needs its
 * branch in Deliver.
 */
#include "runner/replay_session.h"

#include "engine/input/key_directions.h"
#include "engine/key_input.h"
#include "engine/packages/touch/touch.h"
#include "engine/replay/content_hash.h"
#include "engine/replay/replay_player.h"
#include "engine/replay/replay_recorder.h"
#include "engine/runtime.h"
#include "engine/ui/ui_system.h"

namespace velmora::runner {
namespace {

// The systems input turns into events in, ahead of the recorder or player, as in a player's run.
void PlaceAfterInput(engine::Runtime& runtime, IRunResults* results) {
  engine::TouchSystem::Of(runtime);
  engine::UiSystem::Of(runtime);
  if (results) results->Attach(runtime);
}

// A game without results gives an empty list, when recording and when replaying alike, so both
// sides still compare like with like.
std::vector<std::string> Lines(const engine::Runtime& runtime, const IRunResults* results) {
  return results ? results->Lines(runtime) : std::vector<std::string>{};
}

// Hears the runtime's input calls for the recorder, for as long as the runtime lives.
class InputTap final : public engine::System {
 public:
  InputTap(engine::Runtime& runtime, engine::ReplayRecorder& recorder)
      : runtime_(runtime), recorder_(recorder) {
    using Kind = engine::TouchSystem::Injection::Kind;
    // onInjected holds a single callback, unlike the two events below, so this assignment replaces
    // whatever was set there before.
    engine::TouchSystem::Of(runtime).onInjected = [this](const engine::TouchSystem::Injection& in) {
      const char* kind = in.kind == Kind::Down ? "touch.down"
                         : in.kind == Kind::Move ? "touch.move"
                                                 : "touch.up";
      // An up is written with its position too, though Deliver needs only the index to play it.
      recorder_.Record(kind, in.index, in.screenPosition.x, in.screenPosition.y);
    };
    engine::KeyDirections::Of(runtime).OnDirection.Add(this, &InputTap::Direction);
    engine::KeyInput::Pressed.Add(this, &InputTap::Key);
  }
  ~InputTap() override {
    // Pressed belongs to no runtime and can outlive this object, so a handler left there would be
    // called on a dead tap. The other two sources are systems, looked up again here because either
    // may already be gone.
    engine::KeyInput::Pressed.Remove(this, &InputTap::Key);
    if (auto* keys = runtime_.GetSystem<engine::KeyDirections>())
      keys->OnDirection.Remove(this, &InputTap::Direction);
    if (auto* touch = runtime_.GetSystem<engine::TouchSystem>()) touch->onInjected = nullptr;
  }

 private:
  void Direction(glm::vec2 d) { recorder_.Record("keys.direction", 0, d.x, d.y); }
  void Key(engine::Key key) {
    // Escape is the one key with a channel of its own; other key presses leave no record here.
    if (key == engine::Key::Escape) recorder_.Record("key.escape");
  }
  engine::Runtime& runtime_;
  engine::ReplayRecorder& recorder_;
};

void Deliver(engine::Runtime& runtime, const engine::ReplayInput& in) {
  if (in.kind == "touch.down") {
    engine::Touch::InjectDown(in.index, {in.x, in.y});
  } else if (in.kind == "touch.move") {
    engine::Touch::InjectMove(in.index, {in.x, in.y});
  } else if (in.kind == "touch.up") {
    engine::Touch::InjectUp(in.index);
  } else if (in.kind == "keys.direction") {
    engine::KeyDirections::Of(runtime).OnDirection(glm::vec2{in.x, in.y});
  } else if (in.kind == "key.escape") {
    engine::KeyInput::Press(engine::Key::Escape);
  }
}

}  // namespace

std::map<std::string, std::string> RecordedSettings(const Game& game, const CommandLine& cl,
                                                    bool freshSave) {
  std::map<std::string, std::string> settings;
  // Empty stands for no --level, and RecordedLevel reads it back that way.
  settings["level"] = cl.level ? std::to_string(*cl.level) : "";
  settings["clock"] = cl.realTime || !cl.headless ? "real" : "fixed";
  settings["autoplay"] = cl.autoplay ? "all" : "off";
  settings["frames"] = std::to_string(cl.frames);
  // RunGame refuses to replay a "fresh" recording over a folder that already holds a save.
  settings["save"] = freshSave ? "fresh" : "existing";
  // A content file saved during a watched run changes it in a way no replay repeats.
  settings["watch"] = cl.watch ? "on" : "off";
  // Touches are screen pixels and the UI lays out for the screen: another size is another run.
  const CommandLine::ScreenSize screen = cl.screen.value_or(CommandLine::ScreenSize{});
  // Written even without --screen, then as "540x960": the form ParseScreenSize takes when RunGame
  // sets up the replay.
  settings["screen"] = std::to_string(screen.width) + "x" + std::to_string(screen.height);
  std::string script;
  for (const CommandLine::ScriptedInput& s : cl.script) {
    if (!script.empty()) script += ' ';
    // A tap at frame 12 on (270, 480) and an Escape at frame 30 give "tap:12:270.000000:480.000000
    // escape:30".
    script += s.escape ? "escape:" + std::to_string(s.frame)
                       : "tap:" + std::to_string(s.frame) + ":" + std::to_string(s.x) + ":" +
                             std::to_string(s.y);
  }
  settings["script"] = script;
  // Called last, so a value the game sets under one of the keys above wins.
  if (game.recordedSettings) game.recordedSettings(cl, settings);
  return settings;
}

platform::Result<void> StartRecording(engine::Runtime& runtime, const std::filesystem::path& path,
                                      std::uint64_t seed,
                                      std::map<std::string, std::string> settings,
                                      IRunResults* results) {
  engine::ReplayRecord header;
  header.seed = seed;
  header.frameSeconds = runtime.options().frameSeconds;
  header.settings = std::move(settings);
  // Hashed before any system is added: on a failure the runtime is left as it was.
  platform::Result<std::uint64_t> content = engine::HashContent(runtime.options().contentRoot);
  if (!content) return platform::Fail(content.error());
  header.contentHash = content.value();
  PlaceAfterInput(runtime, results);
  auto& recorder = runtime.AddSystem<engine::ReplayRecorder>(runtime, path, header);
  if (!recorder.ok()) return platform::Fail(path.string() + ": cannot be written");
  // After the recorder, because the tap keeps a reference to it.
  runtime.AddSystem<InputTap>(runtime, recorder);
  return {};
}

bool FinishRecording(engine::Runtime& runtime, const IRunResults* results) {
  auto* recorder = runtime.GetSystem<engine::ReplayRecorder>();
  return recorder && recorder->Finish(Lines(runtime, results));
}

platform::Result<std::optional<int>> RecordedLevel(const engine::ReplayRecord& record) {
  auto it = record.settings.find("level");
  // A missing or empty setting is a success without a level; "3" gives 3, and text ParseLevel
  // rejects is the failure.
  if (it == record.settings.end() || it->second.empty()) return std::optional<int>();
  std::optional<int> level = ParseLevel(it->second);
  if (!level)
    return platform::Fail("the recorded level '" + it->second + "' is not a level number");
  return level;
}

void StartReplay(engine::Runtime& runtime, engine::ReplayRecord record, IRunResults* results) {
  PlaceAfterInput(runtime, results);
  runtime.AddSystem<engine::ReplayPlayer>(
      std::move(record), [&runtime](const engine::ReplayInput& in) { Deliver(runtime, in); });
}

std::string ReplayVerdict(const engine::Runtime& runtime, const IRunResults* results) {
  auto* player = runtime.GetSystem<engine::ReplayPlayer>();
  // A line rather than an empty string, since empty means the replay matched.
  if (!player) return "replay: no replay ran";
  return player->Verdict(runtime, Lines(runtime, results));
}

}  // namespace velmora::runner
