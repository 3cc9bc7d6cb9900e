#pragma once
// VELMORA_ASSERT(condition, message): a programmer error, such as a stale handle dereferenced, an
// index out of range or a call made out of order. When the condition is false it prints
// "file:line: assertion failed: condition (message)" to stderr and aborts, so the fault shows
// where it happened instead of as corrupted state later.
//
// Expected failures (a damaged file, an unreachable server, bad content) are not asserted: they
// come back as values or errors that the caller handles.
//
// Assertions stay on in every build type, the optimised ones that players run included; a build
// configured with -DVELMORA_ASSERTS=OFF defines VELMORA_NO_ASSERTS and drops them (the condition
// is then not evaluated).

namespace velmora::platform::detail {
[[noreturn]] void AssertionFailed(const char* condition, const char* message, const char* file,
                                  int line);
}  // namespace velmora::platform::detail

#if defined(VELMORA_NO_ASSERTS)
#define VELMORA_ASSERT(condition, message) static_cast<void>(sizeof(static_cast<bool>(condition)))
#else
#define VELMORA_ASSERT(condition, message)                                                   \
  (static_cast<bool>(condition)                                                              \
       ? static_cast<void>(0)                                                                \
       : ::velmora::platform::detail::AssertionFailed(#condition, message, __FILE__, __LINE__))
#endif
