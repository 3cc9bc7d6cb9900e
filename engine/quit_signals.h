#pragma once
// Quit signals: a termination signal (SIGTERM, SIGINT, SIGHUP; SIGQUIT in a window) ends the run
// as a window close does -- the frame loop stops after its frame and takes the quit path (pause,
// then quit, where the Core saves) -- instead of killing the process with the player's progress.
//
// The handler only records the signal: nothing that saves, allocates or locks runs inside it.
// Runtime::quitRequested() reads the record, so every frame loop (headless, window, screenshot)
// notices it at its next check, also while a window sleeps minimised. A second signal of the same
// kind while the run ends takes the signal's default action, so a quit that hangs can still be
// stopped from the keyboard.

#include <initializer_list>

namespace velmora::engine {

/// Catches `signals` for the rest of the process (a handler set before is replaced).
void CatchQuitSignals(std::initializer_list<int> signals);
/// The signal that asked the run to end, or 0.
[[nodiscard]] int QuitSignal();
/// "SIGTERM", "SIGINT", "SIGHUP", "SIGQUIT"; "a signal" for others.
[[nodiscard]] const char* QuitSignalName(int signal);
/// Forgets a recorded signal (tests).
void ResetQuitSignal();

}  // namespace velmora::engine
