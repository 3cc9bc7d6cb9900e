/*
 * Plays scripted taps and Escape presses into the engine's input. StartScriptedInput gives the
 * list to a system whose BeginFrame counts frames, lifts the finger when it is due and then sends
 * the entries whose frame has come. One finger id serves all taps.
 */
#include "runner/scripted_input.h"

#include <algorithm>

#include "engine/key_input.h"
#include "engine/packages/touch/touch.h"
#include "engine/runtime.h"
#include "engine/time.h"
#include "engine/ui/ui_system.h"

namespace velmora::runner {

namespace {

constexpr int kScriptFinger = 9;
constexpr long kTapFrames = 2;  // a finger held this long is a tap

class ScriptedInput final : public engine::System {
 public:
  explicit ScriptedInput(std::vector<CommandLine::ScriptedInput> script)
      : script_(std::move(script)) {
    // BeginFrame walks the list once and never goes back, so it must be in frame order; entries of
    // one frame keep their given order.
    std::stable_sort(script_.begin(), script_.end(),
                     [](const auto& a, const auto& b) { return a.frame < b.frame; });
  }

  void BeginFrame(engine::Runtime&) override {
    ++frame_;
    // Done before the new entries: a tap at frame 10 lifts at 12, so one scripted for 12 finds the
    // finger free.
    if (liftAt_ == frame_) engine::Touch::InjectUp(kScriptFinger);
    while (next_ < script_.size() && script_[next_].frame <= frame_) {
      const CommandLine::ScriptedInput& input = script_[next_++];
      if (input.escape) {
        engine::KeyInput::Press(engine::Key::Escape);
      } else {
        engine::Touch::InjectDown(kScriptFinger, {input.x, input.y});
        liftAt_ = frame_ + kTapFrames;
      }
    }
  }

 private:
  std::vector<CommandLine::ScriptedInput> script_;
  std::size_t next_ = 0;
  long frame_ = 0;
  long liftAt_ = -1;
};

}  // namespace

void StartScriptedInput(engine::Runtime& runtime, std::vector<CommandLine::ScriptedInput> script) {
  if (script.empty()) return;
  engine::TouchSystem::Of(runtime);
  engine::UiSystem::Of(runtime);
  runtime.AddSystem<ScriptedInput>(std::move(script));
}

}  // namespace velmora::runner
