// One integer from the development server's SQLite database (read-only), -1 when the query
// finds nothing: what the server holds, for tests to compare with what the client shows.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>

namespace testnet {

inline int64_t QueryInt(const std::string& db, const std::string& sql)
{
    sqlite3* h = nullptr;
    int64_t v = -1;
    if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(h, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            v = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
    }
    sqlite3_close(h);
    return v;
}

}  // namespace testnet
