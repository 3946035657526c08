/*
 * Keeps one process-wide table from class names to activity accessors, through which the game
 * reaches its host.
 */
#include "host/SdkActivity.h"

#include <map>

namespace host {

namespace {
std::map<std::string, ActivityClass>& Registry()
{
    static std::map<std::string, ActivityClass> classes;
    return classes;
}
}  // namespace

void RegisterClass(const std::string& qualifiedName, ActivityClass cls) { Registry()[qualifiedName] = std::move(cls); }

void UnregisterClass(const std::string& qualifiedName) { Registry().erase(qualifiedName); }

const ActivityClass& FindClass(const std::string& qualifiedName)
{
    auto it = Registry().find(qualifiedName);
    if (it == Registry().end())
        throw ClassNotFound("java.lang.ClassNotFoundException: " + qualifiedName);
    // The reference points into the map, so it must not be used after that name is unregistered.
    return it->second;
}

}  // namespace host
