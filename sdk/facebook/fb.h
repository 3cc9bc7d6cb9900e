#pragma once
// FB: stand-in for the Facebook SDK's entry points that the framework uses, under the SDK's names.
//
// Program-wide state, main thread only (like the SDK itself):
//   IsInitialized()  true once Init completed in this program run (ResetForTests forgets it);
//   Init(...)        starts initialising and returns at once; the completion callback runs once,
//                    on the main thread, at the start of the next frame of the current engine
//                    runtime. A further Init while one is pending replaces the pending callback;
//                    an Init after completion completes again on the next frame.
//   Mobile::SetAutoLogAppEventsEnabled(enabled) and LogAppEvent(...) are recorded as one JSON
//   object per line in fb-events.jsonl in the data directory (see README.md); nothing is sent.
// The stand-in never throws; a record that cannot be written is logged once per failure as an
// engine error line "[Facebook SDK] ...".

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/registry/value.h"

namespace velmora::facebook {

// The parameters of an app event, in insertion order.
using AppEventParameters = std::vector<std::pair<std::string, platform::Value>>;

// Called once when initialisation completes.
using InitDelegate = std::function<void()>;
// Called with true when the SDK hides the game (for its own dialogs) and false when it shows it
// again. The stand-in never hides the game.
using HideUnityDelegate = std::function<void(bool isGameShown)>;

class FB {
 public:
  // The name of the record file in the data directory.
  static constexpr std::string_view kEventsFileName = "fb-events.jsonl";

  [[nodiscard]] static bool IsInitialized();

  // `onInitComplete` may be empty. `onHideUnity` and `authResponse` are accepted and unused.
  static void Init(InitDelegate onInitComplete, HideUnityDelegate onHideUnity = {},
                   std::optional<std::string> authResponse = std::nullopt);

  // One custom app event with an optional value to sum and its parameters.
  static void LogAppEvent(std::string_view logEvent, std::optional<float> valueToSum = std::nullopt,
                          const AppEventParameters& parameters = {});

  class Mobile {
   public:
    // Switches the automatic logging of app events (installs, sessions) on or off.
    static void SetAutoLogAppEventsEnabled(bool autoLogAppEventsEnabled);
  };

  // ---- For tests and tools ----
  // The current switch of automatic logging; nullopt until it was first set in this run.
  [[nodiscard]] static std::optional<bool> AutoLogAppEventsEnabled();
  // Whether an Init waits for its completion frame.
  [[nodiscard]] static bool IsInitPending();
  // The record file: fb-events.jsonl in the current data directory.
  [[nodiscard]] static std::filesystem::path EventsFile();
  // Forgets the program-wide state (initialised flag, pending Init, switch) as if the process had
  // just started. Does not touch the record file.
  static void ResetForTests();
};

}  // namespace velmora::facebook
