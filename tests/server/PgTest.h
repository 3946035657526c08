// The throw-away PostgreSQL cluster ctest starts for the server's tests (scripts/pg-test-cluster.sh),
// and a schema of its own for each test so that tests never see each other's rows.
#pragma once

#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

namespace pgtest {

// The cluster's URI. Throws (the test fails, it is never skipped) when there is none.
inline std::string ClusterUri()
{
    const char* file = std::getenv("VOSSIK_TEST_PG_URL_FILE");
    if (!file || !*file)
        throw std::runtime_error("VOSSIK_TEST_PG_URL_FILE is not set: run the server tests through ctest, which "
                                 "starts a PostgreSQL cluster for them");
    std::ifstream in(file);
    std::string uri;
    if (!std::getline(in, uri) || uri.empty())
        throw std::runtime_error(std::string("no PostgreSQL cluster: ") + file + " is missing (did its start fail?)");
    return uri;
}

// A fresh schema, dropped with everything in it at the end; Uri() connects with it first on the
// search path, so the store creates its tables there.
class Schema {
public:
    Schema()
    {
        static std::atomic<int> counter{0};
        name = "t" + std::to_string(getpid()) + "_" + std::to_string(counter++);
        base = ClusterUri();
        Exec("DROP SCHEMA IF EXISTS " + name + " CASCADE; CREATE SCHEMA " + name);
    }
    ~Schema()
    {
        try {
            Exec("DROP SCHEMA IF EXISTS " + name + " CASCADE");
        } catch (const std::exception&) {
        }
    }
    Schema(const Schema&) = delete;
    Schema& operator=(const Schema&) = delete;

    std::string Uri() const { return base + "?options=-csearch_path%3D" + name; }
    const std::string& Name() const { return name; }

    // Runs SQL on the schema; the first column of the first row, or "".
    std::string Exec(const std::string& sql) const
    {
        PGconn* c = PQconnectdb(base.c_str());
        if (PQstatus(c) != CONNECTION_OK) {
            std::string err = PQerrorMessage(c);
            PQfinish(c);
            throw std::runtime_error("cannot connect to the test cluster: " + err);
        }
        PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);
        PGresult* r = PQexec(c, ("SET search_path = " + name + "; " + sql).c_str());
        const auto st = PQresultStatus(r);
        std::string out;
        if (st == PGRES_TUPLES_OK && PQntuples(r) > 0)
            out = PQgetvalue(r, 0, 0);
        const std::string err = PQresultErrorMessage(r);
        PQclear(r);
        PQfinish(c);
        if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK)
            throw std::runtime_error(sql + ": " + err);
        return out;
    }

private:
    std::string base, name;
};

}  // namespace pgtest
