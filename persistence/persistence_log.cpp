/*
 * Sends each line first to the optional observer and then to DevLog. The four public functions
 * differ only in the severity they report and the DevLog call they make. The observer is one
 * process-wide slot shared by all of them.
 */
#include "persistence/persistence_log.h"

#include <string>
#include <utility>

#include "core/log/dev_log.h"

namespace velmora::persistence_log {
namespace {

// A function-local static is built on first use, so lines logged during static initialisation
// already find a valid, empty observer.
Observer& CurrentObserver() {
  static Observer observer;
  return observer;
}

void Notify(Severity severity, std::string_view category, std::string_view message) {
  // An empty std::function tests false, and calling one would throw bad_function_call.
  if (const Observer& observer = CurrentObserver()) observer(severity, category, message);
}

}  // namespace

void Log(std::string_view category, std::string_view message) {
  Notify(Severity::Log, category, message);
  DevLog::Log(category, message);
}
void Warning(std::string_view category, std::string_view message) {
  Notify(Severity::Warning, category, message);
  DevLog::LogWarning(category, message);
}
void Error(std::string_view category, std::string_view message) {
  Notify(Severity::Error, category, message);
  DevLog::LogError(category, message);
}
void Exception(std::string_view category, const std::exception& error) {
  Notify(Severity::Exception, category, error.what());
  DevLog::LogException(category, error);
}

void SetObserver(Observer observer) {
  CurrentObserver() = std::move(observer);
}

}  // namespace velmora::persistence_log
