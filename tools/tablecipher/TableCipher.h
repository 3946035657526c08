// The table tool's work: read the plain JSON tables (one file per record type, named after the
// type, e.g. LevelInfo.json holding {"data": [...]}), check them against the record types and
// write each as the game's enciphered resource Jsons/<name>. Refuses an unknown table, unknown
// field, wrong type, repeated id or a level outside the board limits, naming file and record.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace tablecipher {

class TableError : public std::runtime_error {
public:
    explicit TableError(const std::string& message) : std::runtime_error(message) {}
};

// The resource file name of a table: Base64 of AES-128-ECB(name + name) with "/" → "a".
std::string ResourceFileName(const std::string& tableName, const std::string& key);

// Checks one table file and returns the document text to encipher (compact JSON).
std::string CheckTable(const std::string& path);

// Checks every file, then (only when all are good) writes <outDir>/Jsons/<file name> for each.
// Returns the written paths. Throws TableError on the first problem.
std::vector<std::string> BuildTables(const std::vector<std::string>& inputs, const std::string& outDir,
                                     const std::string& key);

}  // namespace tablecipher
