#pragma once
// The reason the last context could not be made, shared by the context's source files
// (GlContext::LastError() reads it).

#include <string>

namespace velmora::engine::detail {

std::string& GlContextError();

}  // namespace velmora::engine::detail
