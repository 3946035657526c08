/*
 * Creates the shared resource cache on first use, avoiding static initialisation order problems.
 */
#include "game/infra/ResourceManager.h"

std::unordered_map<std::string, std::any>& ResourceManager::resourceCache()
{
    static std::unordered_map<std::string, std::any> cache;
    return cache;
}
