// Opens a URL with the desktop's opener (xdg-open, or $VOSSIK_URL_OPENER), run directly
// with an argument vector, never through a shell. Only http, https and market URLs.
#pragma once

#include <string>

namespace engine {

bool IsOpenableUrl(const std::string& url);
// False when the URL is refused or the opener could not be started.
bool OpenUrl(const std::string& url);

}  // namespace engine
