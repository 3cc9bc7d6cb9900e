/*
 * Sends log lines to the installed sinks and, if the console settings allow, to stderr. The Debug
 * logging calls all end in the two-argument Debug::Write, which builds the LogLine and hands it
 * out. Settings and sinks sit in one process-wide LogState behind one mutex, held only while they
 * are read or changed. LogCapture is itself a sink, with a separate mutex for its stored lines.
 */
#include "engine/log.h"

#include "engine/call_stack.h"

#include <cxxabi.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <typeinfo>

namespace velmora::engine {
namespace {

// Sinks are keyed by rising id, so they run in the order they were added. The modes array is
// indexed by severity through Index().
struct LogState {
  std::mutex mutex;
  std::map<int, Debug::Sink> sinks;
  int nextId = 1;
  bool console = true;
  bool verbose = false;
  std::array<StackTraceLogType, 5> modes{
      StackTraceLogType::ScriptOnly, StackTraceLogType::ScriptOnly, StackTraceLogType::ScriptOnly,
      StackTraceLogType::ScriptOnly, StackTraceLogType::ScriptOnly};
};

// Built on first use, so logging also works from static initialisers in other source files.
LogState& State() {
  static LogState state;
  return state;
}

// The demangler allocates its result with malloc, hence std::free as the deleter. If it fails, the
// raw name is used.
std::string Demangle(const char* name) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                             std::free);
  return status == 0 && out ? std::string(out.get()) : std::string(name);
}

// A value outside the enum falls back to 3, the slot of Log, which keeps the array access in
// range.
int Index(LogType type) {
  int i = static_cast<int>(type);
  return i >= 0 && i < 5 ? i : 3;
}

}  // namespace

std::string_view LogTypeName(LogType type) {
  switch (type) {
    case LogType::Error:
      return "Error";
    case LogType::Assert:
      return "Assert";
    case LogType::Warning:
      return "Warning";
    case LogType::Log:
      return "Log";
    case LogType::Exception:
      return "Exception";
  }
  return "Log";
}

void Debug::Write(LogType type, std::string_view message) {
  LogState& s = State();
  StackTraceLogType mode;
  {
    std::lock_guard lock(s.mutex);
    mode = s.modes[Index(type)];
  }
  LogLine line{type, std::string(message), CaptureStack(mode)};
  std::vector<Sink> sinks;
  bool console;
  {
    // Sinks are copied under the lock and called after it is released. The mutex is not recursive,
    // so a sink that logs or removes itself would otherwise deadlock.
    std::lock_guard lock(s.mutex);
    for (auto& [id, sink] : s.sinks) sinks.push_back(sink);
    console = s.console && (type != LogType::Log || s.verbose);
  }
  if (console) {
    // The line is assembled first and written in one call, so that output from several threads
    // does not mix within a line.
    std::string text = std::string(LogTypeName(type)) + ": " + line.message + "\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
  }
  for (auto& sink : sinks) sink(line);
}

void Debug::Write(LogType type, std::string_view tag, std::string_view message) {
  std::string text;
  text.reserve(tag.size() + 2 + message.size());
  text.append(tag).append(": ").append(message);
  Write(type, text);
}

void Debug::Log(std::string_view message) {
  Write(LogType::Log, message);
}
void Debug::LogWarning(std::string_view message) {
  Write(LogType::Warning, message);
}
void Debug::LogError(std::string_view message) {
  Write(LogType::Error, message);
}
void Debug::LogAssertion(std::string_view message) {
  Write(LogType::Assert, message);
}

void Debug::LogException(const std::exception& error) {
  // typeid on the reference gives the dynamic type, so a std::runtime_error is logged under its
  // own name and not as std::exception.
  Write(LogType::Exception, Demangle(typeid(error).name()) + ": " + error.what());
}

void Debug::LogException(std::exception_ptr error) {
  // Rethrowing a null exception_ptr is undefined, so null returns first. Rethrowing is the way to
  // reach the exception it holds.
  if (!error) return;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    LogException(e);
  } catch (...) {
    Write(LogType::Exception, "unknown exception");
  }
}

void Debug::SetStackTraceLogType(LogType type, StackTraceLogType mode) {
  std::lock_guard lock(State().mutex);
  State().modes[Index(type)] = mode;
}

StackTraceLogType Debug::GetStackTraceLogType(LogType type) {
  std::lock_guard lock(State().mutex);
  return State().modes[Index(type)];
}

int Debug::AddSink(Sink sink) {
  std::lock_guard lock(State().mutex);
  // Ids are not reused, so removing an old id a second time cannot hit a newer sink.
  int id = State().nextId++;
  State().sinks[id] = std::move(sink);
  return id;
}

void Debug::RemoveSink(int id) {
  std::lock_guard lock(State().mutex);
  State().sinks.erase(id);
}

void Debug::SetConsoleVerbose(bool verbose) {
  std::lock_guard lock(State().mutex);
  State().verbose = verbose;
}

void Debug::SetConsoleOutput(bool enabled) {
  std::lock_guard lock(State().mutex);
  State().console = enabled;
}

namespace {
bool ConsoleOutput() {
  std::lock_guard lock(State().mutex);
  return State().console;
}
}  // namespace

LogCapture::LogCapture(bool silence) : silenced_(silence) {
  // The sink holds `this`, so the capture must stay at one address, which is why copying is
  // deleted.
  sink_ = Debug::AddSink([this](const LogLine& line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(line);
  });
  if (silence) {
    previousConsole_ = ConsoleOutput();
    Debug::SetConsoleOutput(false);
  }
}

LogCapture::~LogCapture() {
  Debug::RemoveSink(sink_);
  // Restores the saved setting instead of plain true, so nested captures work when they end in
  // reverse order: the inner one saved false and leaves the console muted for the outer one.
  if (silenced_) Debug::SetConsoleOutput(previousConsole_);
}

// Returns a copy, so the caller can walk it while other threads keep logging.
std::vector<LogLine> LogCapture::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

std::vector<std::string> LogCapture::messages(LogType type) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const LogLine& l : lines_)
    if (l.type == type) out.push_back(l.message);
  return out;
}

// The match is a case-sensitive substring; empty text matches any line of the severity.
bool LogCapture::Contains(LogType type, std::string_view text) const {
  std::lock_guard lock(mutex_);
  for (const LogLine& l : lines_)
    if (l.type == type && l.message.find(text) != std::string::npos) return true;
  return false;
}

void LogCapture::Clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

}  // namespace velmora::engine
