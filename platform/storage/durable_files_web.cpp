#include "platform/storage/durable_files.h"

#include <emscripten.h>

namespace velmora::platform {

// The page's script (app/web/index.html) owns the mount and the copy; without it (a page of
// someone else's) files stay in memory.
void CommitFiles() {
  EM_ASM({
    if (Module.commitFiles) Module.commitFiles();
  });
}

}  // namespace velmora::platform
