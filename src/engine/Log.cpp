/*
 * Sends each line to stderr, the log file and a listener, all under one mutex that also guards the
 * settings, so lines from different threads do not mix.
 */
#include "engine/Log.h"

#include <cstdio>
#include <mutex>

namespace engine {

namespace {
std::mutex mutex;
FILE* file = nullptr;
Severity consoleThreshold = Severity::Debug;
Log::Listener listener = nullptr;
void* listenerUser = nullptr;

const char* Tag(Severity s)
{
    switch (s) {
    case Severity::Debug: return "D";
    case Severity::Info: return "I";
    case Severity::Warning: return "W";
    case Severity::Error: return "E";
    }
    return "?";
}
}  // namespace

// The listener is called with the mutex held and must not log itself: the mutex is not recursive.
void Log::Write(Severity severity, const std::string& line)
{
    std::lock_guard lock(mutex);
    if (severity >= consoleThreshold) {
        std::fprintf(stderr, "%s %s\n", Tag(severity), line.c_str());
    }
    if (file) {
        std::fprintf(file, "%s %s\n", Tag(severity), line.c_str());
        // Flushed per line so that a crash does not lose the last ones.
        std::fflush(file);
    }
    if (listener)
        listener(severity, line, listenerUser);
}

bool Log::OpenFile(const std::string& path)
{
    std::lock_guard lock(mutex);
    if (file) {
        std::fclose(file);
        file = nullptr;
    }
    if (path.empty())
        return true;
    file = std::fopen(path.c_str(), "a");
    // After a failure file is null, and lines still reach stderr and the listener.
    return file != nullptr;
}

void Log::SetConsoleThreshold(Severity s)
{
    std::lock_guard lock(mutex);
    consoleThreshold = s;
}

void Log::SetListener(Listener l, void* user)
{
    std::lock_guard lock(mutex);
    listener = l;
    listenerUser = user;
}

}  // namespace engine
