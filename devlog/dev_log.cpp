/*
 * Turns log calls into tagged lines for the platform log. Formatted calls first pass through
 * FormatSafely and then join the plain Log, where the line observer sees everything and only
 * severe lines go on to the platform log and the hook. Exceptions take their own path with the
 * same order of observer, platform log, hook. The observer, the hook and the tag are process-wide
 * state.
 */
#include "devlog/dev_log.h"

#include <typeinfo>

#include "devlog/internal/platform_sink.h"
#include "platform/errors/errors.h"

namespace velmora {
namespace {

// A function-local static is built on first use, so logging during static initialisation elsewhere
// still finds a valid, empty hook. The setter assigns through the returned reference.
DevLog::LogEvent& SevereLogHook() {
  static DevLog::LogEvent hook;
  return hook;
}

DevLog::LineObserver& CurrentLineObserver() {
  static DevLog::LineObserver observer;
  return observer;
}

bool IsSevere(LogType logType) {
  return logType == LogType::Error || logType == LogType::Assert || logType == LogType::Exception;
}

std::string BuildTag(std::string_view category) {
  const std::string& tag = DevLog::Tag();
  std::string prefix;
  // The 4 covers the brackets: "SPINSLICE" and "Core" give 9 + 4 + 4 = 17 characters, the length
  // of "[SPINSLICE][Core]".
  prefix.reserve(tag.size() + category.size() + 4);
  prefix += '[';
  prefix += tag;
  prefix += "][";
  prefix += category;
  prefix += ']';
  return prefix;
}

}  // namespace

void DevLog::Log(LogType logType, std::string_view category, std::string_view message) {
  if (const LineObserver& observer = CurrentLineObserver()) observer(logType, category, message);
  if (!IsSevere(logType)) return;
  const std::string tag = BuildTag(category);
  log_sink::Write(logType, tag, message);
  // Runs after the write, so a line whose write throws never reaches the hook.
  if (const LogEvent& hook = SevereLogHook()) hook(logType, tag, message);
}

void DevLog::Log(LogType logType, std::string_view category, std::optional<std::string_view> format,
                 std::optional<platform::FormatArgs> args) {
  Log(logType, category, FormatSafely(format, args));
}

void DevLog::LogException(std::string_view category, const std::exception& exception) {
  const LineObserver& observer = CurrentLineObserver();
  const LogEvent& hook = SevereLogHook();
  // The description is built only when an observer or a hook will receive it; otherwise the text
  // stays empty and unused.
  const std::string text =
      observer || hook ? log_sink::DescribeException(exception) : std::string();
  if (observer) observer(LogType::Exception, category, text);
  log_sink::WriteException(exception);
  if (hook) hook(LogType::Exception, BuildTag(category), text);
}

std::string DevLog::FormatSafely(std::optional<std::string_view> format,
                                 std::optional<platform::FormatArgs> args) {
  try {
    return platform::FormatComposite(platform::Culture::Current(), format, args);
  } catch (const platform::FormatError& error) {
    // The faulty format is passed as an argument, not as the format, so its braces are copied as
    // text and cannot fail a second time.
    return platform::Format("{0} (FORMAT EXCEPTION: {1})", format.value_or(""), error.what());
  } catch (const platform::ArgumentNoneError& error) {
    // A format that is present means the argument list was none, so the format is still shown;
    // without one, only the error text is left.
    if (format)
      return platform::Format("{0} (ARGUMENT NULL EXCEPTION: {1})", *format, error.what());
    return platform::Format("(ARGUMENT NULL EXCEPTION: {0})", error.what());
  }
}

const std::string& DevLog::Tag() {
  // A function-local static: computed once, and safe if two threads log first at the same time.
  static const std::string tag = ComputeTag(log_sink::ApplicationIdentifier());
  return tag;
}

std::string DevLog::ComputeTag(std::string_view applicationIdentifier) {
  // For "com.velmora.spinslice" the last dot is at index 11 and the tag starts at 12. An
  // identifier ending in a dot gives an empty tag.
  const size_t dot = applicationIdentifier.rfind('.');
  std::string tag(dot == std::string_view::npos ? applicationIdentifier
                                                : applicationIdentifier.substr(dot + 1));
  // Only ASCII letters are raised, independent of locale; digits, symbols and non-ASCII bytes pass
  // through unchanged.
  for (char& c : tag) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return tag;
}

void DevLog::SetSevereLogHook(LogEvent hook) {
  SevereLogHook() = std::move(hook);
}

void DevLog::SetLineObserver(DevLog::LineObserver observer) {
  CurrentLineObserver() = std::move(observer);
}

}  // namespace velmora
