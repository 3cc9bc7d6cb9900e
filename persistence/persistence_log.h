#pragma once

#include <exception>
#include <functional>
#include <string_view>

namespace velmora::persistence_log {

// The persistence folder's one way to the framework log: every line goes to DevLog (which keeps
// only errors and exceptions) after an optional observer has seen it. Severities follow the
// platform log.
enum class Severity { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

void Log(std::string_view category, std::string_view message);
void Warning(std::string_view category, std::string_view message);
void Error(std::string_view category, std::string_view message);
void Exception(std::string_view category, const std::exception& error);

// Observes every line of this folder, whatever its severity, before it goes on to the log. For
// tests and the save tool; pass an empty function to stop observing. Not thread-safe.
using Observer = std::function<void(Severity, std::string_view category, std::string_view message)>;
void SetObserver(Observer observer);

}  // namespace velmora::persistence_log
