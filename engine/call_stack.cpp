/*
 * Turns the native stack into text with the C library's backtrace functions, dropping frames whose
 * symbol line contains certain substrings.
 */
#include "engine/call_stack.h"

#include <execinfo.h>

#include <cstdlib>
#include <memory>

namespace velmora::engine {

std::string CaptureStack(StackTraceLogType mode) {
  if (mode == StackTraceLogType::None) return {};
  void* frames[48];
  int n = backtrace(frames, 48);
  // backtrace_symbols returns one allocated block for the pointers and their text, so a single
  // free releases it all.
  std::unique_ptr<char*, void (*)(void*)> symbols(backtrace_symbols(frames, n), std::free);
  if (!symbols) return {};
  std::string out;
  for (int i = 0; i < n; ++i) {
    std::string line = symbols.get()[i];
    if (line.find("velmora6engine5Debug") != std::string::npos ||
        line.find("CaptureStack") != std::string::npos)
      continue;
    if (mode == StackTraceLogType::ScriptOnly && line.find(".so") != std::string::npos) continue;
    out += line;
    out += '\n';
  }
  return out;
}

}  // namespace velmora::engine
