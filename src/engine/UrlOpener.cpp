/*
 * Checks a URL against a short list of schemes and starts a separate opener process for it.
 * OpenUrl returns once the process has been spawned, so true says nothing about whether the page
 * was shown.
 */
#include "engine/UrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <thread>
#include <cstdlib>
#include <vector>

#include "engine/Log.h"

extern char** environ;

namespace engine {

bool IsOpenableUrl(const std::string& url)
{
    auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    std::string scheme = url.substr(0, colon);
    // Lowercased so that "HTTPS:" matches too; the URL itself is passed on unchanged.
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    if (scheme != "http" && scheme != "https" && scheme != "market")
        return false;
    if (url.size() == colon + 1)
        return false;
    // No control characters: an opener must not be handed a line break or a NUL.
    return std::none_of(url.begin(), url.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; });
}

bool OpenUrl(const std::string& url)
{
    if (!IsOpenableUrl(url)) {
        Log::Warning("refusing to open URL '" + url + "'");
        return false;
    }
    std::string opener = "xdg-open";
    if (const char* o = std::getenv("VOSSIK_URL_OPENER"); o && *o)
        opener = o;
    // The null entry ends the vector, as the spawn call requires.
    std::vector<char*> argv{opener.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    // Looks the opener up on PATH and returns an error number directly, not through errno.
    int rc = posix_spawnp(&pid, opener.c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        Log::Error("could not start " + opener + " for " + url);
        return false;
    }
    // Reaped off the main thread: the game never waits for the browser.
    std::thread([pid] {
        // Waiting collects the exited child, which would otherwise stay a zombie while the game
        // runs.
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

}  // namespace engine
