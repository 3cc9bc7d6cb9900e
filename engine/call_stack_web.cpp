/*
 * Asks Emscripten for the stack text in two calls, one for the size and one for the content, then
 * filters it line by line.
 */
#include "engine/call_stack.h"

#include <emscripten.h>

#include <sstream>

namespace velmora::engine {

std::string CaptureStack(StackTraceLogType mode) {
  if (mode == StackTraceLogType::None) return {};
  const int flags = EM_LOG_C_STACK | (mode == StackTraceLogType::Full ? EM_LOG_JS_STACK : 0);
  const int size = emscripten_get_callstack(flags, nullptr, 0);
  if (size <= 0) return {};
  std::string stack(static_cast<std::size_t>(size), '\0');
  emscripten_get_callstack(flags, stack.data(), size);
  // Cuts at the first NUL, because the size counts the terminator and the bytes after it would
  // otherwise end up in the last line.
  stack.resize(stack.find('\0') == std::string::npos ? stack.size() : stack.find('\0'));
  std::istringstream lines(stack);
  std::string out;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("Debug::") != std::string::npos || line.find("CaptureStack") != std::string::npos ||
        line.find("emscripten_get_callstack") != std::string::npos)
      continue;
    out += line;
    out += '\n';
  }
  return out;
}

}  // namespace velmora::engine
