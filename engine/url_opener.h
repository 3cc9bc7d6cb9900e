#pragma once
// How Application::OpenURL and OpenFolder hand an allowed URL or an existing folder to the
// platform when no opener was set: xdg-open on the desktop (url_opener.cpp); in the browser
// (url_opener_web.cpp) a new tab for a URL, and nothing for a folder, which a page cannot show.
// True when the platform took it.

#include <string>

namespace velmora::engine {

bool OpenUrlOnPlatform(const std::string& url);
bool OpenFolderOnPlatform(const std::string& folder);

}  // namespace velmora::engine
