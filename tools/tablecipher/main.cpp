// vossik-tables: checks the plain JSON tables and writes them enciphered into the resource folder.
//   vossik-tables --out <resource dir> <Table>.json ...
// The key is the build's table key. Exit status 1 (with the reason on stderr) on any problem.
#include <cstdio>
#include <string>
#include <vector>

#include "BuildSettings.h"
#include "tools/tablecipher/TableCipher.h"

int main(int argc, char** argv)
{
    std::string out;
    std::vector<std::string> inputs;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--out" && i + 1 < argc)
            out = argv[++i];
        else if (a == "--help" || a == "-h") {
            std::puts("usage: vossik-tables --out <resource dir> <Table>.json ...");
            return 0;
        } else
            inputs.push_back(a);
    }
    if (out.empty() || inputs.empty()) {
        std::fputs("usage: vossik-tables --out <resource dir> <Table>.json ...\n", stderr);
        return 2;
    }
    try {
        auto written = tablecipher::BuildTables(inputs, out, buildsettings::TableKey);
        std::printf("vossik-tables: %zu tables written to %s/Jsons\n", written.size(), out.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vossik-tables: %s\n", e.what());
        return 1;
    }
    return 0;
}
