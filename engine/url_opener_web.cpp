#include "engine/url_opener.h"

#include <emscripten.h>

namespace velmora::engine {

bool OpenUrlOnPlatform(const std::string& url) {
  // A pop-up blocker may refuse a tab not opened from a tap's own handler: then nothing opens.
  return EM_ASM_INT({ return window.open(UTF8ToString($0), '_blank', 'noopener') ? 1 : 0; },
                    url.c_str()) != 0;
}

bool OpenFolderOnPlatform(const std::string&) {
  // The folders are the page's own, in memory and IndexedDB: nothing outside it can show them.
  return false;
}

platform::Result<void> OpenFolderOnPlatformAndWait(const std::string&) {
  return platform::Fail("a page cannot show its folders");
}

}  // namespace velmora::engine
