#pragma once
// How Application::OpenURL and OpenFolder hand an allowed URL or an existing folder to the
// platform when no opener was set: xdg-open on the desktop (url_opener.cpp); in the browser
// (url_opener_web.cpp) a new tab for a URL, and nothing for a folder, which a page cannot show.
// True when the platform took it.

#include <string>

#include "platform/errors/result.h"

namespace velmora::engine {

bool OpenUrlOnPlatform(const std::string& url);
bool OpenFolderOnPlatform(const std::string& folder);
/// As OpenFolderOnPlatform, but waits for the opener to end (for a program that ends after it):
/// fails with the reason when it could not be started or ended in failure.
platform::Result<void> OpenFolderOnPlatformAndWait(const std::string& folder);

}  // namespace velmora::engine
