/*
 * Checks JSON tables and writes them as encrypted, Base64-encoded files. An input's file name
 * without its extension selects the record type, and the document must load as that type and pass
 * the key and limit checks. Building runs in two passes, so a bad table throws before the output
 * folder or any file in it is touched. The same 16-byte key encrypts the contents and derives the
 * output file names, and problems with an input, the key or an output surface as TableError.
 */
#include "tools/tablecipher/TableCipher.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <tuple>

#include "game/config/LevelLimits.h"
#include "game/config/RecordJson.h"
#include "game/config/XlsxInfo.h"
#include "engine/JsonDepth.h"
#include "wire/Ciphers.h"

namespace tablecipher {
namespace {

namespace fs = std::filesystem;
using Json = recordjson::Json;

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw TableError(path + ": cannot be read");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Declared without a general body, so a table type left out of the list below fails to link
// instead of getting a wrong name.
template <class T>
std::string TypeName();
// The name is the type's own spelling, so a file stem has to match it exactly, including case.
#define VOSSIK_TABLE_NAME(T) \
    template <>              \
    std::string TypeName<XlsxInfo::T>() { return #T; }
VOSSIK_TABLE_NAME(LevelInfo)
VOSSIK_TABLE_NAME(SkinInfo)
VOSSIK_TABLE_NAME(TaskInfo)
VOSSIK_TABLE_NAME(BoxInfo)
VOSSIK_TABLE_NAME(ShopInfo)
VOSSIK_TABLE_NAME(PropInfo)
VOSSIK_TABLE_NAME(SoundInfo)
VOSSIK_TABLE_NAME(GuideInfo)
VOSSIK_TABLE_NAME(LotteryInfo)
VOSSIK_TABLE_NAME(LanguageInfo)
VOSSIK_TABLE_NAME(Notification)
#undef VOSSIK_TABLE_NAME

// The record's key as text, for the repeated-key check.
std::string KeyOf(const XlsxInfo::LanguageInfo& r) { return r.Key; }
std::string KeyOf(const XlsxInfo::Notification& r) { return std::to_string(r.Id); }
// The plain overloads above win for their two types, whose key fields are named differently; other
// records come here and need an `id`.
template <class T>
std::string KeyOf(const T& r)
{
    return std::to_string(r.id);
}

template <class T>
void CheckRecords(const std::vector<T>& records, const std::string& where)
{
    std::set<std::string> keys;
    for (size_t i = 0; i < records.size(); ++i) {
        const std::string key = KeyOf(records[i]);
        if (!keys.insert(key).second)
            throw TableError(where + ": record " + std::to_string(i + 1) + " repeats the key " + key);
        // Decided at compile time, so the limits check is only compiled for LevelInfo and need not
        // accept other types.
        if constexpr (std::is_same_v<T, XlsxInfo::LevelInfo>) {
            if (std::string problem = levellimits::Check(records[i]); !problem.empty())
                throw TableError(where + ": record " + std::to_string(i + 1) + " (level " + key + "): " + problem);
        }
        if constexpr (std::is_same_v<T, XlsxInfo::LanguageInfo>) {
            // The repeat check alone would let a single empty key through.
            if (key.empty())
                throw TableError(where + ": record " + std::to_string(i + 1) + " has an empty Key");
        }
    }
}

// False means only that the name belongs to another type. A matching table returns true or throws,
// so a bad one is never taken for an unknown one.
template <class T>
bool TryCheck(const std::string& table, const Json& doc, const std::string& path)
{
    if (table != TypeName<T>())
        return false;
    std::vector<T> records;
    try {
        records = recordjson::ReadDocument<T>(doc, path, true);
    } catch (const ConfigError& e) {
        throw TableError(e.what());
    }
    CheckRecords(records, path);
    return true;
}

// The tuple pointer just carries the list of types and is never dereferenced, so the caller can
// pass null.
template <class... T>
bool CheckAny(const std::string& table, const Json& doc, const std::string& path, std::tuple<T...>*)
{
    // The fold stops at the first type whose name matches, and gives false when none does.
    return (TryCheck<T>(table, doc, path) || ...);
}

}  // namespace

// Encrypts the name written twice and encodes the result. The same name and key give the same file
// name again, so a rebuild replaces the earlier file.
std::string ResourceFileName(const std::string& tableName, const std::string& key)
{
    auto c = ciphers::Aes128EcbEncrypt(tableName + tableName, key);
    if (!c)
        throw TableError("the table key must be 16 bytes");
    std::string name = ciphers::Base64Encode(*c);
    // Base64 can produce '/', which would be read as a folder separator in a path.
    std::replace(name.begin(), name.end(), '/', 'a');
    return name;
}

std::string CheckTable(const std::string& path)
{
    const std::string table = fs::path(path).stem().string();
    Json doc;
    const std::string text = ReadFile(path);
    // Works on the raw text, so an overly nested input is turned away before a document is built
    // from it.
    if (jsondepth::TooDeep(text))
        throw TableError(path + ": not a JSON document: nested more than " + std::to_string(jsondepth::kMaxDepth) +
                         " levels deep");
    try {
        doc = Json::parse(text);
    } catch (const Json::parse_error& e) {
        throw TableError(path + ": not a JSON document: " + e.what());
    }
    if (!CheckAny(table, doc, path, static_cast<XlsxInfo::AllTables*>(nullptr)))
        throw TableError(path + ": \"" + table + "\" is not a table of the game");
    // Hands back the parsed document written out compactly, so the spacing of the source does not
    // reach the encrypted file.
    return doc.dump();
}

std::vector<std::string> BuildTables(const std::vector<std::string>& inputs, const std::string& outDir,
                                     const std::string& key)
{
    std::vector<std::pair<std::string, std::string>> checked;  // table name, document
    std::set<std::string> names;
    for (const auto& in : inputs) {
        const std::string name = fs::path(in).stem().string();
        // Compares stems, not paths: a/ShopInfo.json and b/ShopInfo.json would both end up in the
        // same output file.
        if (!names.insert(name).second)
            throw TableError(in + ": the table " + name + " is given twice");
        checked.emplace_back(name, CheckTable(in));
    }
    const fs::path dir = fs::path(outDir) / "Jsons";
    std::error_code ec;
    // An error here is not reported at once; if the folder is missing, opening the temporary file
    // below fails and throws.
    fs::create_directories(dir, ec);
    std::vector<std::string> written;
    for (const auto& [name, doc] : checked) {
        auto c = ciphers::Aes128EcbEncrypt(doc, key);
        if (!c)
            throw TableError("the table key must be 16 bytes");
        const fs::path out = dir / ResourceFileName(name, key);
        const fs::path tmp = out.string() + ".tmp";
        {
            // The inner block closes the stream, and so flushes it, before the rename puts the
            // file in place.
            std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
            f << ciphers::Base64Encode(*c);
            if (!f)
                throw TableError(out.string() + ": cannot be written");
        }
        fs::rename(tmp, out, ec);  // a reader never sees a half-written table
        if (ec)
            throw TableError(out.string() + ": cannot be written: " + ec.message());
        written.push_back(out.string());
    }
    return written;
}

}  // namespace tablecipher
