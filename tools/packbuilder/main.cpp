// vossik-pack: builds, lists and checks the game's asset packs.
//   vossik-pack build --name NAME --from DIR --out FILE   pack every file below DIR (entry name =
//                                                         path relative to DIR); rewrites FILE
//                                                         only when its content changes
//   vossik-pack list FILE [--name NAME]                   print the entries
//   vossik-pack check FILE [--name NAME]                  exit 0 when the pack reads cleanly and
//                                                         every entry decodes (pictures, sounds,
//                                                         JSON, UI packages)
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/JsonDepth.h"
#include "engine/pack/MediaCheck.h"
#include "engine/pack/PackFormat.h"
#include "uikit/package/PackageModel.h"

namespace fs = std::filesystem;

namespace {
// Returns 2, so a caller can tell a wrong command line from a failed build or check, which returns
// 1.
int Usage()
{
    std::fputs("usage: vossik-pack build --name NAME --from DIR --out FILE\n"
               "       vossik-pack list FILE [--name NAME]\n"
               "       vossik-pack check FILE [--name NAME]\n",
               stderr);
    return 2;
}

bool ReadAll(const fs::path& p, std::vector<uint8_t>& out)
{
    std::ifstream in(p, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Collects the files, packs them in memory and replaces the target only at the end, so an
// unreadable file or a rejected entry leaves the old pack as it was. A missing source folder is
// not an error and gives a pack without entries.
int Build(const std::string& name, const fs::path& from, const fs::path& out)
{
    std::error_code ec;
    std::vector<fs::path> files;
    if (fs::is_directory(from, ec))
        for (auto it = fs::recursive_directory_iterator(from, ec); it != fs::recursive_directory_iterator(); ++it) {
            const std::string leaf = it->path().filename().string();
            // For a hidden folder, skipping the entry is not enough: the iterator would still go
            // down into it unless its recursion is switched off.
            if (!leaf.empty() && leaf[0] == '.') {  // editor and stamp files stay out
                if (it->is_directory(ec))
                    it.disable_recursion_pending();
                continue;
            }
            if (it->is_regular_file(ec))
                files.push_back(it->path());
        }
    else
        std::fprintf(stderr, "vossik-pack: note: pack '%s' has no staging folder %s; it is built empty\n",
                     name.c_str(), from.string().c_str());
    // The order in which a directory is walked is unspecified, hence the sort.
    std::sort(files.begin(), files.end());  // the same input gives the same bytes

    packformat::Writer w;
    size_t total = 0;
    for (auto& f : files) {
        std::vector<uint8_t> bytes;
        if (!ReadAll(f, bytes)) {
            std::fprintf(stderr, "vossik-pack: cannot read %s\n", f.string().c_str());
            return 1;
        }
        // The generic form uses forward slashes on every platform, so DIR/ui/a.png is stored as
        // ui/a.png.
        const std::string entry = fs::relative(f, from).generic_string();
        // Must be added up before the bytes are moved into the writer below.
        total += bytes.size();
        std::string error;
        if (!w.Add(entry, packformat::TypeForName(entry), std::move(bytes), error)) {
            std::fprintf(stderr, "vossik-pack: %s: %s\n", name.c_str(), error.c_str());
            return 1;
        }
    }
    std::vector<uint8_t> pack = w.Finish(true);
    std::vector<uint8_t> old;
    // Compares the whole content and leaves an equal file untouched, so its timestamp does not
    // make later build steps run again.
    if (fs::exists(out, ec) && ReadAll(out, old) && old == pack)
        return 0;
    fs::create_directories(out.parent_path(), ec);
    // The temporary file sits next to the target, so the rename stays within one folder and
    // readers do not meet a half-written pack under the final name.
    const fs::path tmp = out.string() + ".tmp";
    {
        // The inner block closes the stream before the rename; Windows may refuse to move a file
        // that is still open.
        std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
        o.write(reinterpret_cast<const char*>(pack.data()), static_cast<std::streamsize>(pack.size()));
        // Also catches a file that could not be opened, because writing to such a stream leaves it
        // failed.
        if (!o) {
            std::fprintf(stderr, "vossik-pack: cannot write %s\n", tmp.string().c_str());
            return 1;
        }
    }
    // The error_code form reports a failure through ec instead of throwing, so the message can
    // name the file.
    fs::rename(tmp, out, ec);
    if (ec) {
        std::fprintf(stderr, "vossik-pack: cannot move %s into place: %s\n", tmp.string().c_str(),
                     ec.message().c_str());
        return 1;
    }
    std::printf("vossik-pack: %s: %zu entries, %zu bytes of content, %zu bytes written\n", name.c_str(), w.Count(),
                total, pack.size());
    return 0;
}

bool EndsWith(const std::string& s, const char* tail)
{
    const size_t n = std::char_traits<char>::length(tail);
    // The length test comes first because s.size() - n would wrap around for a string shorter than
    // the tail.
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// Why the entry would not decode in the game, or empty when it would.
std::string EntryProblem(const packformat::Reader& r, const packformat::Entry& e)
{
    const uint8_t* d = r.Data(e);
    std::string why;
    switch (e.type) {
    case packformat::EntryType::Texture:
        return mediacheck::CheckPicture(d, e.size, why) ? "" : why;
    case packformat::EntryType::Audio:
        return mediacheck::CheckSound(d, e.size, why) ? "" : why;
    case packformat::EntryType::UIPackage:
        // The package parser reports a fault by throwing, and its message becomes the reason
        // returned here.
        try {
            uikit::pkg::ParseText(std::string(d, d + e.size), e.name);
        } catch (const std::exception& ex) {
            return ex.what();
        }
        return "";
    case packformat::EntryType::Effect:
    case packformat::EntryType::Text:
        // Effects must be JSON whatever their name; a text entry must be only when its name ends
        // in .json, in lower case.
        if (e.type == packformat::EntryType::Effect || EndsWith(e.name, ".json")) {
            const std::string text(d, d + e.size);
            if (jsondepth::TooDeep(text))
                return "not JSON: nested too deeply";
            // The false argument turns parser exceptions off; broken text gives a discarded value
            // instead.
            if (nlohmann::json::parse(text, nullptr, false).is_discarded())
                return "not JSON";
        }
        return "";
    case packformat::EntryType::Binary: return "";
    }
    return "";
}

// Serves both list and check. Listing prints the entry table without decoding the contents, while
// checking runs EntryProblem on each entry.
int Open(const fs::path& file, const std::string& name, bool list)
{
    std::vector<uint8_t> bytes;
    if (!ReadAll(file, bytes)) {
        std::fprintf(stderr, "vossik-pack: cannot read %s\n", file.string().c_str());
        return 1;
    }
    // Works on the buffer in place and has to run before Parse, which takes the buffer over.
    packformat::Unscramble(bytes.data(), bytes.size());
    std::string error;
    // Without --name the file's own name, extension included, is passed as the pack's name.
    auto r = packformat::Reader::Parse(std::move(bytes), name.empty() ? file.filename().string() : name, error);
    if (!r) {
        std::fprintf(stderr, "vossik-pack: %s\n", error.c_str());
        return 1;
    }
    if (list)
        for (auto& e : r->Entries())
            std::printf("%10u  %-10s  %s\n", e.size, packformat::EntryTypeName(e.type), e.name.c_str());
    else {
        // Bad entries are counted rather than ending the loop, so one run reports them all.
        size_t bad = 0;
        for (auto& e : r->Entries())
            if (std::string why = EntryProblem(*r, e); !why.empty()) {
                std::fprintf(stderr, "vossik-pack: %s: %s: %s\n", r->Name().c_str(), e.name.c_str(), why.c_str());
                ++bad;
            }
        if (bad > 0) {
            std::fprintf(stderr, "vossik-pack: %s: %zu of %zu entries do not decode\n", file.string().c_str(), bad,
                         r->Entries().size());
            return 1;
        }
        std::printf("vossik-pack: %s reads cleanly (%zu entries)\n", file.string().c_str(), r->Entries().size());
    }
    return 0;
}
}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> a(argv + 1, argv + argc);
    if (a.empty())
        return Usage();
    std::string name, from, out, file;
    // Starts at 1 because a[0] is the command.
    for (size_t i = 1; i < a.size(); ++i) {
        // Takes the next argument as the option's value and moves i past it, so the loop does not
        // read it again as an option. It fails when the option is the last argument.
        auto take = [&](std::string& v) {
            if (i + 1 >= a.size())
                return false;
            v = a[++i];
            return true;
        };
        if (a[i] == "--name") {
            if (!take(name))
                return Usage();
        } else if (a[i] == "--from") {
            if (!take(from))
                return Usage();
        } else if (a[i] == "--out") {
            if (!take(out))
                return Usage();
        } else if (file.empty() && a[i].rfind("--", 0) != 0) {
            file = a[i];
        } else {
            return Usage();
        }
    }
    if (a[0] == "build") {
        if (name.empty() || from.empty() || out.empty())
            return Usage();
        return Build(name, from, out);
    }
    if ((a[0] == "list" || a[0] == "check") && !file.empty())
        return Open(file, name, a[0] == "list");
    return Usage();
}
