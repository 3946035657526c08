/*
 * Takes finished pictures from jobs that may run at the same time, writes each as a PNG into the
 * folder of every pack it names, and keeps a record per pack and picture. Encoding and writing run
 * unlocked; the mutex covers just the shared entries and counter, both when a record is added and
 * when the sorted list is copied out. The free functions below serve the drawing code: a palette
 * lookup that throws on unknown names, and shadows for shapes and emoji.
 */
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "Generators.h"

namespace artgen {

Sink::Sink(std::string stagingDir, std::string resourceDir, bool keepThumbs)
    : staging(std::move(stagingDir)), resources(std::move(resourceDir)), thumbs(keepThumbs)
{
}

void Sink::Add(Picture pic)
{
    // Encoded once, written to every pack that carries it.
    std::vector<uint8_t> png = EncodePng(pic.image, pic.mode);
    Image thumb;
    // The longer side is capped at 240 and nothing is enlarged: 480x120 gives k = 0.5 and a 240x60
    // thumb. The floor of 1 keeps a very thin picture from shrinking to zero height.
    if (thumbs) {
        float k = std::min(1.0f, 240.0f / std::max(pic.image.Width(), pic.image.Height()));
        thumb = k < 1 ? Resize(pic.image, std::max(1, int(pic.image.Width() * k)), std::max(1, int(pic.image.Height() * k)))
                      : pic.image;
    }
    std::string file = (pic.file.empty() ? pic.name : pic.file) + ".png";
    for (const std::string& pack : pic.packs) {
        std::string folder;
        const std::string prefix = "resources/";
        if (pack == "launch") folder = resources + "/UIPackage";
        else if (pack.rfind(prefix, 0) == 0) folder = resources + "/" + pack.substr(prefix.size());
        else folder = staging + "/" + pack;
        std::string path = folder + "/" + file;
        WriteFile(path, png);
        Entry e{pack, pic.name, pic.group, pic.note, file, path, pic.image.Width(), pic.image.Height(), png.size(), pic.slice, thumb};
        std::lock_guard lock(mutex);
        // A name may occur once per pack; the same name in two packs is fine.
        for (const auto& [order, other] : entries)
            if (other.pack == e.pack && other.name == e.name)
                throw std::runtime_error("two pictures named \"" + e.name + "\" in pack " + e.pack);
        entries.emplace_back(counter++, std::move(e));
    }
}

std::vector<Sink::Entry> Sink::Entries() const
{
    std::lock_guard lock(mutex);
    std::vector<std::pair<size_t, Entry>> sorted = entries;
    static const std::vector<std::string> groups = {"tiles", "icons", "ui", "backgrounds", "previews"};
    // An unlisted group gets rank 5 and sorts last.
    auto rank = [](const std::string& g) { return std::find(groups.begin(), groups.end(), g) - groups.begin(); };
    // Workers finish in any order; sort by group, pack and a natural name order for stable output.
    auto natural = [](const std::string& a, const std::string& b) {
        // Names that differ just in a trailing number compare by value, so cat2 precedes cat10;
        // others compare as plain text.
        size_t i = a.find_first_of("0123456789"), j = b.find_first_of("0123456789");
        if (i != std::string::npos && j != std::string::npos && a.substr(0, i) == b.substr(0, j) &&
            a.find_first_not_of("0123456789", i) == std::string::npos && b.find_first_not_of("0123456789", j) == std::string::npos)
            return std::stoi(a.substr(i)) < std::stoi(b.substr(j));
        return a < b;
    };
    std::sort(sorted.begin(), sorted.end(), [&](const auto& x, const auto& y) {
        if (rank(x.second.group) != rank(y.second.group)) return rank(x.second.group) < rank(y.second.group);
        if (x.second.pack != y.second.pack) return x.second.pack < y.second.pack;
        return natural(x.second.name, y.second.name);
    });
    std::vector<Entry> out;
    for (auto& [order, e] : sorted) out.push_back(std::move(e));
    return out;
}

Color PaletteColor(const Recipes& r, const std::string& set, const std::string& key)
{
    if (!r.palette.contains(set)) throw std::runtime_error("palette has no colour set \"" + set + "\"");
    const auto& s = r.palette.at(set);
    if (!s.contains(key)) throw std::runtime_error("palette set \"" + set + "\" has no \"" + key + "\"");
    return Hex(s.at(key).get<std::string>());
}

void DropShadow(Image& img, const Image& shape, float dx, float dy, int blur, float opacity)
{
    // Padding by blur * 2 gives the blur room to spread, and the draw position moves back by as
    // much, so the shape still lands at dx, dy.
    Image shadow = BoxBlur(Pad(Tinted(shape, {0.12f, 0.06f, 0.18f, 1}), blur * 2), blur, 2);
    Draw(img, shadow, dx - blur * 2, dy - blur * 2, opacity);
}

// The result is larger than the emoji by the padding on both sides, so callers centre it by its
// own Width and Height.
Image EmojiWithShadow(GlyphSource& glyphs, uint32_t cp, int size)
{
    Image em = glyphs.Emoji(cp, size);
    int pad = std::max(3, size / 14);
    Image out(em.Width() + pad * 2, em.Height() + pad * 2);
    DropShadow(out, em, static_cast<float>(pad), pad + size / 28.0f, std::max(1, size / 40), 0.35f);
    Draw(out, em, static_cast<float>(pad), static_cast<float>(pad));
    return out;
}

}  // namespace artgen
