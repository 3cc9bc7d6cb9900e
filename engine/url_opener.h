#pragma once
// How Application::OpenURL hands an allowed URL to the platform when no opener was set:
// xdg-open on the desktop (url_opener.cpp), a new tab in the browser (url_opener_web.cpp).
// True when the platform took it.

#include <string>

namespace velmora::engine {

bool OpenUrlOnPlatform(const std::string& url);

}  // namespace velmora::engine
