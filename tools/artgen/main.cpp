// vossik-artgen: renders every picture of the game from the recipes in content/art into the
// staging folders of the asset packs and the built-in resource folder.
//
//   vossik-artgen --recipes DIR --staging DIR --resources DIR [--manifest FILE]
//                 [--catalogue FILE] [--contact-sheet DIR] [--jobs N]
//                 [--emoji-font FILE] [--text-font FILE]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <thread>

#include "Generators.h"

using namespace artgen;

namespace {

// Only parse errors are rethrown with the path in front, since the parser's own message doesn't
// name the file. The error for a file that can't be opened already carries it.
nlohmann::json ReadJson(const std::string& path)
{
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read recipe " + path);
    try {
        return nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception& ex) {
        throw std::runtime_error(path + ": " + ex.what());
    }
}

// Writes one PNG for each group, six cells across, with the pictures in the order of the entries.
// A first pass measures the rows, because the sheet's height must be known before anything is
// drawn.
void WriteSheets(const std::vector<Sink::Entry>& entries, GlyphSource& glyphs, const std::string& dir)
{
    // The groups hold pointers into entries, so that list must not change while this runs.
    std::map<std::string, std::vector<const Sink::Entry*>> groups;
    for (const auto& e : entries) groups[e.group].push_back(&e);
    for (const auto& [group, list] : groups) {
        const int cellW = 250, sheetW = 1500, cols = sheetW / cellW;
        std::vector<int> rowH;
        // A row is as tall as its tallest thumbnail plus 30 px for the label. With 8 pictures, the
        // first pass covers 0 to 5 and the second 6 and 7.
        for (size_t i = 0; i < list.size(); i += cols) {
            int hmax = 0;
            for (size_t k = i; k < std::min(list.size(), i + cols); ++k) hmax = std::max(hmax, list[k]->thumb.Height());
            rowH.push_back(hmax + 30);
        }
        // The extra 10 px are shared between top and bottom, as drawing starts at y = 5.
        // Thumbnails 120 and 80 px high in two rows give 10 + 150 + 110 = 270.
        int sheetH = 10;
        for (int rh : rowH) sheetH += rh;
        Image sheet(sheetW, sheetH);
        for (int y = 0; y < sheetH; ++y)
            for (int x = 0; x < sheetW; ++x) {
                float v = ((x / 16 + y / 16) % 2) ? 0.86f : 0.78f;  // checkerboard shows transparency
                sheet.At(x, y) = {v, v, v * 1.02f, 1};
            }
        int y = 5;
        for (size_t i = 0; i < list.size(); ++i) {
            const Sink::Entry& e = *list[i];
            int col = static_cast<int>(i % cols);
            // Moves down by the height of the row just finished: picture 6 opens the second row
            // and adds rowH[0].
            if (col == 0 && i > 0) y += rowH[i / cols - 1];
            // Centres the thumbnail in its cell. One 200 px wide in column 2 lands at 500 + 25 =
            // 525.
            int x = col * cellW + (cellW - e.thumb.Width()) / 2;
            Draw(sheet, e.thumb, static_cast<float>(x), static_cast<float>(y));
            // The label gives the entry's recorded size, not that of the thumbnail above it.
            Image label = glyphs.Text(e.name + " " + std::to_string(e.width) + "x" + std::to_string(e.height), 15, {0.1f, 0.1f, 0.2f, 1});
            Draw(sheet, label, static_cast<float>(col * cellW + (cellW - label.Width()) / 2),
                 static_cast<float>(y + e.thumb.Height() + 6));
        }
        WriteFile(dir + "/sheet-" + group + ".png", EncodePng(sheet, PngMode::Truecolor));
    }
}

// Builds a Markdown table with one row for each picture; one without slice insets leaves that cell
// empty.
std::string Catalogue(const std::vector<Sink::Entry>& entries)
{
    std::string out = "| name | pack | file | size (px) | nine-slice l,t,r,b | what |\n|---|---|---|---|---|---|\n";
    for (const auto& e : entries) {
        std::string slice = e.slice ? std::to_string(e.slice->l) + "," + std::to_string(e.slice->t) + "," +
                                          std::to_string(e.slice->r) + "," + std::to_string(e.slice->b)
                                    : "";
        out += "| " + e.name + " | " + e.pack + " | " + e.file + " | " + std::to_string(e.width) + " × " + std::to_string(e.height) + " | " +
               slice + " | " + e.note + " |\n";
    }
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string recipes, staging, resources, manifest, catalogue, sheets;
    std::string emojiFont = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
    std::string textFont = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc";
    // The thread count may be reported as 0 when it is unknown, and the outer max turns that into
    // one worker. A machine with 16 threads gets 4.
    unsigned jobsWanted = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Captures i by reference, so taking a value also moves the loop past it. An option at the
        // end of the line has no value left and throws.
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) throw std::runtime_error("option " + a + " needs a value");
            return argv[++i];
        };
        try {
            // For --jobs, zero and negative numbers are raised to 1 before the cast, as -1 would
            // otherwise become a huge unsigned count. Text that is not a number makes stoi throw,
            // which ends in the handler below.
            if (a == "--recipes") recipes = next();
            else if (a == "--staging") staging = next();
            else if (a == "--resources") resources = next();
            else if (a == "--manifest") manifest = next();
            else if (a == "--catalogue") catalogue = next();
            else if (a == "--contact-sheet") sheets = next();
            else if (a == "--emoji-font") emojiFont = next();
            else if (a == "--text-font") textFont = next();
            else if (a == "--jobs") jobsWanted = static_cast<unsigned>(std::max(1, std::stoi(next())));
            else throw std::runtime_error("unknown option " + a);
        } catch (const std::exception& ex) {
            std::cerr << "vossik-artgen: " << ex.what() << "\n";
            // Exit code 2 stands for a wrong command line; failures during the work itself return
            // 1.
            return 2;
        }
    }
    if (recipes.empty() || staging.empty() || resources.empty()) {
        std::cerr << "usage: vossik-artgen --recipes DIR --staging DIR --resources DIR [--manifest FILE] "
                     "[--catalogue FILE] [--contact-sheet DIR] [--jobs N]\n";
        return 2;
    }
    auto start = std::chrono::steady_clock::now();
    try {
        // All five recipes are loaded before any job exists, so an unreadable one ends the run
        // before a picture is rendered.
        Recipes r{ReadJson(recipes + "/palette.json"), ReadJson(recipes + "/skins.json"), ReadJson(recipes + "/icons.json"),
                  ReadJson(recipes + "/ui.json"), ReadJson(recipes + "/backgrounds.json")};
        std::vector<Job> jobs;
        AddBackgroundJobs(r, jobs);  // the slowest first, so the workers finish together
        AddTileJobs(r, jobs);
        AddUiJobs(r, jobs);
        Sink sink(staging, resources, !sheets.empty());
        // Hands out the job indexes. Each increment gives one index to one worker, so no job runs
        // twice and a quick worker simply takes more of them.
        std::atomic<size_t> nextJob{0};
        std::atomic<bool> failed{false};
        std::string error;
        std::mutex errorMutex;
        // The try surrounds the whole body, including the loading of the fonts, because an
        // exception that leaves a thread's function terminates the process.
        auto worker = [&]() {
            try {
                // Each worker has a glyph source of its own, while the sink and the job list are
                // shared by all of them.
                GlyphSource glyphs(emojiFont, textFont);
                // The failure flag is looked at before each job, so after an error the other
                // workers finish what they are doing and take nothing new.
                for (size_t j = nextJob++; j < jobs.size() && !failed; j = nextJob++) jobs[j](glyphs, sink);
            } catch (const std::exception& ex) {
                std::lock_guard lock(errorMutex);
                // exchange returns the old value, so only the first failure stores its text and
                // later ones are dropped.
                if (!failed.exchange(true)) error = ex.what();
            }
        };
        std::vector<std::thread> threads;
        for (unsigned t = 0; t < jobsWanted; ++t) threads.emplace_back(worker);
        // Once all workers are joined, the error text and the sink can be read here without a
        // lock.
        for (auto& t : threads) t.join();
        // Leaves before the catalogue, sheets and manifest are written, so a failed run keeps the
        // old manifest and removes no pictures.
        if (failed) throw std::runtime_error(error);

        std::vector<Sink::Entry> entries = sink.Entries();
        size_t total = 0;
        nlohmann::json list = nlohmann::json::array();
        for (const auto& e : entries) {
            total += e.bytes;
            list.push_back({{"pack", e.pack}, {"name", e.name}, {"file", e.file}, {"width", e.width}, {"height", e.height}, {"bytes", e.bytes},
                            {"path", e.path}});
        }
        if (!catalogue.empty()) {
            // A file holding the catalogue markers gets the block between them replaced, so the
            // README stays the one place designers read; any other path gets the bare table.
            std::string text = Catalogue(entries);
            // A catalogue that doesn't exist yet reads as empty text, so no marker is found and
            // the bare table is written.
            std::ifstream existing(catalogue);
            std::string doc((std::istreambuf_iterator<char>(existing)), std::istreambuf_iterator<char>());
            const std::string open = "<!-- catalogue -->\n", close = "<!-- /catalogue -->";
            size_t a = doc.find(open), b = doc.find(close);
            // Both markers are kept: the first part ends after the opening one and the last part
            // starts at the closing one. The next run can therefore find them again.
            if (a != std::string::npos && b != std::string::npos && b > a)
                text = doc.substr(0, a + open.size()) + text + doc.substr(b);
            WriteFile(catalogue, std::vector<uint8_t>(text.begin(), text.end()));
        }
        if (!sheets.empty()) {
            GlyphSource glyphs(emojiFont, textFont);
            WriteSheets(entries, glyphs, sheets);
        }
        if (!manifest.empty()) {
            // Pictures a recipe no longer makes would linger in the staging folders (which other
            // tools share) and end up in the packs: remove exactly those the last run wrote.
            std::ifstream old(manifest);
            if (old) {
                // With exceptions turned off, a broken manifest parses to a discarded value. That
                // is not an array, so nothing is removed.
                nlohmann::json before = nlohmann::json::parse(old, nullptr, false);
                std::set<std::string> now;
                // If the last run listed a.png and b.png and this one made only b.png, a.png is
                // missing from this set and gets deleted.
                for (const auto& e : list) now.insert(e.at("path").get<std::string>());
                if (before.is_array())
                    for (const auto& e : before)
                        if (e.contains("path") && !now.count(e.at("path").get<std::string>()))
                            std::filesystem::remove(e.at("path").get<std::string>());
            }
            // Written after the removals: if one of them throws, the old list stays in place and
            // the next run tries again.
            std::string text = list.dump(1);
            WriteFile(manifest, std::vector<uint8_t>(text.begin(), text.end()));
        }
        double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("vossik-artgen: %zu pictures, %.2f MB, %.2f s\n", entries.size(), total / 1048576.0, secs);
    } catch (const std::exception& ex) {
        std::cerr << "vossik-artgen: " << ex.what() << "\n";
        return 1;
    }
    return 0;
}
