#pragma once
// The platform log: severities, the "{0}: {1}" tagged line form, exceptions, per-severity
// stack-trace modes, and a capture for tests.
//
// Lines go to every installed sink; by default to stderr as "<Severity>: <message>" (stdout is
// kept for the game's results), there only from Warning up unless the console is made verbose:
// Log lines are a developer's trace, and a run that prints them on every cut buries the few lines
// someone must read. Thread-safe.

#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::engine {

enum class LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };
/// Stack-trace mode attached to lines of a severity: 0 none, 1 script frames only, 2 full.
enum class StackTraceLogType { None = 0, ScriptOnly = 1, Full = 2 };

/// "Error", "Assert", "Warning", "Log", "Exception".
std::string_view LogTypeName(LogType type);

struct LogLine {
  LogType type = LogType::Log;
  std::string message;     ///< the text as logged ("tag: message" for tagged lines)
  std::string stackTrace;  ///< empty when the severity's mode is None
};

class Debug {
 public:
  static void Log(std::string_view message);
  static void LogWarning(std::string_view message);
  static void LogError(std::string_view message);
  static void LogAssertion(std::string_view message);
  /// An Exception line: "<type name>: <what()>".
  static void LogException(const std::exception& error);
  static void LogException(std::exception_ptr error);
  /// A line of a given severity.
  static void Write(LogType type, std::string_view message);
  /// A tagged line in the form "{0}: {1}": tag, ": ", message.
  static void Write(LogType type, std::string_view tag, std::string_view message);

  /// Stack-trace modes per severity (all ScriptOnly at start). Full attaches the native call
  /// stack; ScriptOnly attaches it without the engine's and the C library's own frames.
  static void SetStackTraceLogType(LogType type, StackTraceLogType mode);
  static StackTraceLogType GetStackTraceLogType(LogType type);

  using Sink = std::function<void(const LogLine&)>;
  /// Adds a sink; returns its id for RemoveSink.
  static int AddSink(Sink sink);
  static void RemoveSink(int id);
  /// Whether the default stderr sink writes (on by default).
  static void SetConsoleOutput(bool enabled);
  /// Whether the default stderr sink writes Log lines too (off by default: Warning, Error,
  /// Assert and Exception lines only). Sinks get every line either way.
  static void SetConsoleVerbose(bool verbose);
};

/// Captures log lines while it lives (tests). With `silence` the stderr output is muted meanwhile.
class LogCapture {
 public:
  explicit LogCapture(bool silence = true);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogLine> lines() const;
  /// Lines of one severity, messages only.
  std::vector<std::string> messages(LogType type) const;
  /// True when some line of that severity contains `text`.
  bool Contains(LogType type, std::string_view text) const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<LogLine> lines_;
  int sink_;
  bool silenced_;
  bool previousConsole_ = true;
};

}  // namespace velmora::engine
