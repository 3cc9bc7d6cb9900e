// Mesa's software driver is unloaded when the last GL display closes; LeakSanitizer then counts its
// still-referenced allocations as leaks. Keeping the driver mapped for the life of the test binary
// keeps sanitizer runs clean (the same as preloading it).

#include <dlfcn.h>

namespace {
[[maybe_unused]] void* const kDriver =
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE | RTLD_GLOBAL);
}  // namespace
