/*
 * Forwards DevLog's lines and exceptions to the engine's log, reads the identifier from
 * engine::Application, and turns an exception into readable text with the C++ runtime's type
 * information.
 */
#include "devlog/internal/platform_sink.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/application.h"
#include "engine/log.h"

namespace velmora::log_sink {

void Write(LogType logType, std::string_view tag, std::string_view message) {
  engine::Debug::Write(logType, tag, message);
}

void WriteException(const std::exception& exception) {
  engine::Debug::LogException(exception);
}

std::string DescribeException(const std::exception& exception) {
  // std::exception is polymorphic, so typeid gives the class of the object itself, such as
  // std::runtime_error, not the reference's type.
  const char* mangled = typeid(exception).name();
  int status = 0;
  // __cxa_demangle allocates with malloc, hence std::free as the deleter. If it fails, the mangled
  // name is used.
  std::unique_ptr<char, decltype(&std::free)> demangled(
      abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
  std::string text = status == 0 && demangled ? demangled.get() : mangled;
  text += ": ";
  text += exception.what();
  return text;
}

std::string ApplicationIdentifier() {
  return engine::Application::identifier();
}

}  // namespace velmora::log_sink
