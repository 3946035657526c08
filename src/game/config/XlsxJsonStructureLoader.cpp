/*
 * Turns a table name into a parsed JSON document. The name is enciphered into a resource path, and
 * the text found there is deciphered, checked for nesting depth and only then parsed. A missing
 * resource, a cipher error, empty text and malformed JSON each leave as a ConfigError carrying the
 * path.
 */
#include <algorithm>
#include <optional>

#include "engine/JsonDepth.h"
#include "engine/resources/ResourceStore.h"
#include "game/config/CoreUtils.h"
#include "game/config/XlsxJsonStructure.h"

namespace {

// A text resource of the built-in resource store (the game writes its resource paths with a
// backslash between folders). nullopt when there is none.
std::optional<std::string> ReadTextResource(const std::string& path)
{
    std::string key = path;
    // The store is asked with forward slashes, so "Jsons\abc" is looked up as "Jsons/abc".
    std::replace(key.begin(), key.end(), '\\', '/');
    auto bytes = engine::ResourceStore::Read(key);
    if (!bytes)
        return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

}  // namespace

std::string XlsxJsonStructureLoader::FileName(const std::string& name)
{
    std::string f = CoreUtils::Utils::AESEncrypt(name + name).value_or("");
    // A "/" left in the cipher text would act as a folder separator in the resource key.
    std::replace(f.begin(), f.end(), '/', 'a');
    return f;
}

std::string XlsxJsonStructureLoader::ResourcePath(const std::string& name)
{
    return "Jsons\\" + FileName(name);
}

recordjson::Json XlsxJsonStructureLoader::ReadJson(const std::string& name)
{
    const std::string path = ResourcePath(name);
    auto text = ReadTextResource(path);
    if (!text)
        throw ConfigError(path + ": was not found");
    std::optional<std::string> plain;
    try {
        plain = CoreUtils::Utils::AESDecrypt(*text);
    } catch (const CoreUtils::CipherError& e) {
        throw ConfigError(name + " (" + path + "): " + e.what());
    }
    if (!plain)
        throw ConfigError(name + " (" + path + "): the resource is empty");
    // Must run before the parse, so that a document nested too deeply is never built.
    if (jsondepth::TooDeep(*plain))
        throw ConfigError(name + " (" + path + "): not a JSON document: nested more than " +
                          std::to_string(jsondepth::kMaxDepth) + " levels deep");
    try {
        return recordjson::Json::parse(*plain);
    } catch (const recordjson::Json::exception& e) {
        throw ConfigError(name + " (" + path + "): not a JSON document: " + e.what());
    }
}
