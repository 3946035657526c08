// vossik-uipackage: checks the UI package files, copies each into the folders the game reads
// it from, and generates the binding classes.
//
//   vossik-uipackage [--bindings DIR] [--stage PACKAGE=DIR]... FILE.xml...
//
// Every file is parsed and checked first (a malformed one fails with file, line and what is
// wrong, and nothing is written). Outputs are rewritten only when their content changes.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tools/uipackage/BindingGenerator.h"
#include "uikit/package/PackageModel.h"

namespace fs = std::filesystem;

namespace {
// Binary mode keeps line endings byte for byte, so the comparison in WriteIfChanged and the staged
// copies are exact. A file that cannot be opened yields an empty string, not an error.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Returns true both when the file already holds the text and after a successful write. An
// identical file is not opened for writing, so its modification time stays put and timestamp-based
// builds see no change.
bool WriteIfChanged(const fs::path& path, const std::string& text)
{
    if (fs::exists(path) && ReadFile(path.string()) == text)
        return true;
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}
}  // namespace

// Exit status 2 means a bad command line, 1 a failed check or write. A write failure stops the run
// but leaves the files already written in place.
int main(int argc, char** argv)
{
    std::string bindingsDir;
    std::map<std::string, std::vector<std::string>> stages;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // An option given last, without its value, fails this test and ends up in the unknown
        // option branch.
        if (a == "--bindings" && i + 1 < argc) {
            bindingsDir = argv[++i];
        } else if (a == "--stage" && i + 1 < argc) {
            std::string v = argv[++i];
            // Splits at the first '=', so "Main=out/a=b" stages package Main into "out/a=b".
            auto eq = v.find('=');
            if (eq == std::string::npos) {
                std::fprintf(stderr, "vossik-uipackage: --stage wants PACKAGE=DIR, got %s\n", v.c_str());
                return 2;
            }
            stages[v.substr(0, eq)].push_back(v.substr(eq + 1));
        } else if (a.rfind("--", 0) == 0) {
            std::fprintf(stderr, "vossik-uipackage: unknown option %s\n", a.c_str());
            return 2;
        } else {
            files.push_back(a);
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: vossik-uipackage [--bindings DIR] [--stage PACKAGE=DIR]... FILE.xml...\n");
        return 2;
    }
    std::vector<uikit::pkg::PackageDesc> packages;
    try {
        // Fills packages in the order of files; the staging loop relies on the shared index to
        // find each package's source.
        for (auto& f : files) {
            packages.push_back(uikit::pkg::ParseFile(f));
            const std::string stem = fs::path(f).stem().string();
            if (packages.back().name != stem)
                throw uikit::pkg::ParseError(f, 1, "the package is named \"" + packages.back().name +
                                                       "\" but its file is " + stem + ".xml");
        }
        // Pointers are taken only once packages is full, because a later push_back could
        // reallocate the vector and leave them dangling.
        std::vector<const uikit::pkg::PackageDesc*> ptrs;
        for (auto& p : packages)
            ptrs.push_back(&p);
        uikit::pkg::CheckReferences(ptrs);
    } catch (const uikit::pkg::ParseError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    for (size_t i = 0; i < packages.size(); ++i) {
        // A package without a --stage entry is still checked and gets bindings, but is not copied.
        auto it = stages.find(packages[i].name);
        if (it == stages.end())
            continue;
        // Stages the source text itself, not a rewrite of the parsed model: Main.xml becomes
        // Main_fui.xml in each of its folders.
        const std::string text = ReadFile(files[i]);
        for (auto& dir : it->second)
            if (!WriteIfChanged(fs::path(dir) / (packages[i].name + "_fui.xml"), text)) {
                std::fprintf(stderr, "vossik-uipackage: cannot write into %s\n", dir.c_str());
                return 1;
            }
    }
    if (!bindingsDir.empty()) {
        for (auto& [rel, text] : uipackage::GenerateBindings(packages))
            if (!WriteIfChanged(fs::path(bindingsDir) / rel, text)) {
                std::fprintf(stderr, "vossik-uipackage: cannot write %s\n", rel.c_str());
                return 1;
            }
    }
    return 0;
}
