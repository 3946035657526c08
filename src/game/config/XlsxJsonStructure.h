// Loading one table: the resource "Jsons\<name>" (name = string cipher of the record type's
// name written twice, "/" replaced by "a") holds the Base64 cipher text of {"data": [...]}.
// Load<T>() reads, deciphers and parses it into records in file order; the caller owns them.
// Every failure throws ConfigError naming the table. Main thread (reads the resource folder).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "game/config/RecordJson.h"
#include "game/config/XlsxInfo.h"
#include "game/core/Singletons.h"
#include "game/infra/Dbg.h"

// The document form of one table.
template <class T>
struct XlsxJsonStructure {
    static constexpr bool Serializable = true;
    std::vector<T> data;
};

class XlsxJsonStructureLoader {
public:
    // The table named after T's simple name ("LevelInfo").
    template <class T>
    static std::vector<T> Load()
    {
        return Load<T>(singletons::ClassName<T>());
    }

    template <class T>
    static std::vector<T> Load(const std::string& name)
    {
        if constexpr (!XlsxInfo::Serializable<T>) {
            // Without the mark the reader cannot fill the records; the load goes on with none.
            Dbg::LogError(singletons::ClassName<T>() + " doesn't has the SerializableAttribute.please add it!");
            (void)ReadJson(name);
            return {};
        } else {
            const recordjson::Json json = ReadJson(name);
            try {
                XlsxJsonStructure<T> doc{recordjson::ReadDocument<T>(json, name, false)};
                return std::move(doc.data);
            } catch (const ConfigError& e) {
                throw ConfigError(std::string(e.what()) + " (in " + ResourcePath(name) + ")");
            }
        }
    }

    // "Jsons\" + the resource's file name for the table name.
    static std::string ResourcePath(const std::string& name);
    // The resource's file name alone: AESEncrypt(name + name) with "/" → "a".
    static std::string FileName(const std::string& name);

    // The table's deciphered, parsed document.
    static recordjson::Json ReadJson(const std::string& name);
};
