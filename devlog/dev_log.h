#pragma once
// DevLog: the framework's one logging front.
//
// Every line carries the prefix "[" + Tag() + "][" + category + "]", where the tag is the last
// dot-separated segment of the application identifier in upper case ("com.velmora.spinslice" ->
// "SPINSLICE"). Only the severe severities -- Error, Assert and Exception -- reach the platform
// log; Log and Warning lines are dropped (the formatted variants still format them first).
//
// A log call never fails because of its format text: a bad format or a missing argument turns into
// a readable line (see FormatSafely). Failures of the platform log itself reach the caller.
//
// Threads: meant for the main thread. The tag is computed once per process on first use (safe to
// race); the severe-line hook and the line observer must be set before other threads log.

#include <concepts>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/log.h"
#include "platform/format/format.h"

namespace velmora {

/// The platform log's severities: Error 0, Assert 1, Warning 2, Log 3, Exception 4.
using LogType = engine::LogType;

class DevLog {
 public:
  /// Called for every line that reaches the platform log, and for every logged exception with the
  /// exception's full text (type and message). `tag` is the full "[TAG][category]" prefix.
  using LogEvent =
      std::function<void(LogType logType, std::string_view tag, std::string_view message)>;

  /// The core operation. `category` may be empty (none): the prefix then ends in "[]".
  static void Log(LogType logType, std::string_view category, std::string_view message);

  /// Formatted: the message is FormatSafely(format, args). A nullopt format or argument list stands
  /// for "none". The short forms take their arguments directly: Log(LogType::Error, "Core",
  /// "Service of type {0} could not be found!", name).
  static void Log(LogType logType, std::string_view category,
                  std::optional<std::string_view> format, std::optional<platform::FormatArgs> args);
  template <class... A>
  requires(sizeof...(A) > 0 && (std::constructible_from<platform::FormatArg, const A&> &&
                                ...)) static void Log(LogType logType, std::string_view category,
                                                      std::string_view format, const A&... args) {
    const platform::FormatArg list[] = {platform::FormatArg(args)...};
    Log(logType, category, format, platform::FormatArgs(list));
  }

  /// Severity Log (always discarded).
  static void Log(std::string_view category, std::string_view message) {
    Log(LogType::Log, category, message);
  }
  template <class... A>
  requires(sizeof...(A) > 0 && (std::constructible_from<platform::FormatArg, const A&> &&
                                ...)) static void Log(std::string_view category,
                                                      std::string_view format, const A&... args) {
    Log(LogType::Log, category, format, args...);
  }

  /// Severity Warning (always discarded).
  static void LogWarning(std::string_view category, std::string_view message) {
    Log(LogType::Warning, category, message);
  }

  /// Severity Error.
  static void LogError(std::string_view category, std::string_view message) {
    Log(LogType::Error, category, message);
  }
  static void LogError(std::string_view category, std::optional<std::string_view> format,
                       std::optional<platform::FormatArgs> args) {
    Log(LogType::Error, category, format, args);
  }
  template <class... A>
  requires(sizeof...(A) > 0 && (std::constructible_from<platform::FormatArg, const A&> &&
                                ...)) static void LogError(std::string_view category,
                                                           std::string_view format,
                                                           const A&... args) {
    Log(LogType::Error, category, format, args...);
  }

  /// Hands `exception` to the platform log's exception call (never filtered; the platform writes it
  /// in its own form, without the tag), then calls the severe-line hook.
  static void LogException(std::string_view category, const std::exception& exception);

  /// Composite formatting that never fails on its input: returns the formatted text; on a format
  /// error "<format> (FORMAT EXCEPTION: <message>)"; when the format or the argument list is none
  /// "<format> (ARGUMENT NULL EXCEPTION: <message>)", or "(ARGUMENT NULL EXCEPTION: <message>)"
  /// when the format itself is none. Any other error propagates. Uses the current culture.
  [[nodiscard]] static std::string FormatSafely(std::optional<std::string_view> format,
                                                std::optional<platform::FormatArgs> args);

  /// The application tag, computed from the application identifier once per process.
  [[nodiscard]] static const std::string& Tag();

  /// The tag for an identifier: upper case, the part after the last "." (all of it without a dot).
  [[nodiscard]] static std::string ComputeTag(std::string_view applicationIdentifier);

  /// Replaces the severe-line hook (empty function: none). Nothing in the framework sets it.
  static void SetSevereLogHook(LogEvent hook);

  /// Sees every line before the severity filter, Log and Warning lines included, with its bare
  /// category (not the tag); for a logged exception, the exception's full text as for the hook.
  /// For tests and development tools; nothing in the framework sets it.
  using LineObserver =
      std::function<void(LogType logType, std::string_view category, std::string_view message)>;

  /// Replaces the line observer (empty function: none).
  static void SetLineObserver(LineObserver observer);
};

}  // namespace velmora
