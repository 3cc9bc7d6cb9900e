#pragma once
// The log's stack traces: the calling thread's stack as text, one frame per line, without the
// log's own frames. ScriptOnly keeps the program's own frames (not the C and C++ runtimes').
// call_stack.cpp reads the native stack; in the browser call_stack_web.cpp asks the JavaScript
// engine, whose stack holds the WebAssembly frames.

#include <string>

#include "engine/log.h"

namespace velmora::engine {

std::string CaptureStack(StackTraceLogType mode);

}  // namespace velmora::engine
