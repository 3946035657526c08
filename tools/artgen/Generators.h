// The picture generators of the asset build. Each recipe entry becomes one job that renders one
// picture; jobs run on a few worker threads, each with its own GlyphSource.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Glyphs.h"
#include "Png.h"
#include "Raster.h"

namespace artgen {

// Nine-slice insets (left, top, right, bottom) for pictures meant to be stretched.
struct Slice {
    int l = 0, t = 0, r = 0, b = 0;
};

struct Picture {
    std::vector<std::string> packs;  // "gamestage", "menu", "gameback", "launch" or "resources/<folder>"
    std::string name;  // item name the game looks up
    std::string file;  // file stem below the pack folder, e.g. "ui/star" (default: the name)
    std::string group; // catalogue section
    std::string note;  // what it is for
    Image image;
    PngMode mode = PngMode::Truecolor;
    std::optional<Slice> slice;
};

// Receives finished pictures from the workers: writes them and keeps what the catalogue and
// contact sheets need. Thread-safe.
class Sink {
public:
    struct Entry {
        std::string pack, name, group, note, file, path;  // file: relative to the pack folder, with .png
        int width = 0, height = 0;
        size_t bytes = 0;
        std::optional<Slice> slice;
        Image thumb;
    };
    // Packs map to folders: "launch" is the start-up package's folder resources/UIPackage,
    // "resources/<folder>" a folder of the built-in store, any other name staging/<pack>.
    Sink(std::string stagingDir, std::string resourceDir, bool keepThumbs);
    void Add(Picture pic);
    std::vector<Entry> Entries() const;  // sorted by group, pack, then recipe order

private:
    std::string staging, resources;
    bool thumbs;
    mutable std::mutex mutex;
    std::vector<std::pair<size_t, Entry>> entries;
    size_t counter = 0;
};

struct Recipes {
    nlohmann::json palette, skins, icons, ui, backgrounds;
};

using Job = std::function<void(GlyphSource&, Sink&)>;

void AddTileJobs(const Recipes& r, std::vector<Job>& jobs);
// Icons and UI pieces share one recipe format (the "icons" and "ui" recipe files).
void AddUiJobs(const Recipes& r, std::vector<Job>& jobs);
void AddBackgroundJobs(const Recipes& r, std::vector<Job>& jobs);

// Shared drawing helpers (Art.cpp).
Color PaletteColor(const Recipes& r, const std::string& set, const std::string& key);
// A soft drop shadow of `shape` (its alpha), offset and blurred.
void DropShadow(Image& img, const Image& shape, float dx, float dy, int blur, float opacity);
Image EmojiWithShadow(GlyphSource& glyphs, uint32_t cp, int size);

}  // namespace artgen
