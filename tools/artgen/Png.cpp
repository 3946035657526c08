/*
 * Turns an Image into the bytes of a PNG and writes bytes to disk. EncodePng converts the picture
 * to straight 8-bit RGBA, then either reduces it to a palette through Quantize or keeps true
 * colour and drops alpha when every pixel is opaque. Both routes pass through the same three
 * steps: FilterRows prepares the rows, Deflate compresses them, and Assemble wraps the result in
 * chunks. The functions share no state, so each result depends only on the arguments.
 */
#include "Png.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace artgen {

namespace {

// PNG stores its integers most significant byte first, so the value is shifted out by hand rather
// than copied from memory, which makes the result independent of the machine's byte order.
void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

// Appends one chunk as length, type, data and checksum. The type must have at least four
// characters, because exactly four are copied.
void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data)
{
    Put32(out, static_cast<uint32_t>(data.size()));
    // The length counts only the data, while the checksum covers type and data but not the length.
    // The start is therefore taken after the length has been written.
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uint32_t crc = static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start)));
    Put32(out, crc);
}

// Predicts a byte from its left (a), upper (b) and upper-left (c) neighbours by taking the one
// nearest to a + b - c. With a=100, b=110, c=105 the estimate is 105, so c wins. Ties must go to
// a, then b, because a decoder repeats the same choice.
uint8_t Paeth(int a, int b, int c)
{
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
    return static_cast<uint8_t>(pb <= pc ? b : c);
}

// Filters every row with the filter whose output has the smallest sum of magnitudes (the usual
// heuristic); indexed rows keep filter 0, which compresses palettes best.
std::vector<uint8_t> FilterRows(const std::vector<uint8_t>& raw, int width, int height, int bpp, bool indexed)
{
    size_t stride = static_cast<size_t>(width) * bpp;
    std::vector<uint8_t> out;
    out.reserve((stride + 1) * height);
    // The row above the first one counts as all zeros. The cand and best buffers are reused for
    // every row, so nothing is allocated inside the loop.
    std::vector<uint8_t> zero(stride, 0), cand(stride), best(stride);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = raw.data() + y * stride;
        const uint8_t* up = y > 0 ? raw.data() + (y - 1) * stride : zero.data();
        if (indexed) {
            out.push_back(0);
            out.insert(out.end(), row, row + stride);
            continue;
        }
        uint64_t bestScore = UINT64_MAX;
        uint8_t bestType = 0;
        for (uint8_t type = 0; type < 5; ++type) {
            uint64_t score = 0;
            for (size_t i = 0; i < stride; ++i) {
                // Neighbours are read from the unfiltered input, one whole pixel back, so a
                // channel is predicted from the same channel. Bytes left of the row count as zero.
                int a = i >= static_cast<size_t>(bpp) ? row[i - bpp] : 0;
                int b = up[i];
                int c = i >= static_cast<size_t>(bpp) ? up[i - bpp] : 0;
                uint8_t v = row[i];
                // Subtraction wraps modulo 256, and a decoder undoes it by adding with the same
                // wrap.
                switch (type) {
                case 1: v = static_cast<uint8_t>(v - a); break;
                case 2: v = static_cast<uint8_t>(v - b); break;
                case 3: v = static_cast<uint8_t>(v - (a + b) / 2); break;
                case 4: v = static_cast<uint8_t>(v - Paeth(a, b, c)); break;
                default: break;
                }
                cand[i] = v;
                // The byte is scored as a signed difference: 250 stands for -6 and costs 6, not
                // 250.
                score += static_cast<uint64_t>(v < 128 ? v : 256 - v);
            }
            if (score < bestScore) {
                bestScore = score;
                bestType = type;
                // Swapping keeps the winning row without copying it; cand then holds stale bytes,
                // which the next filter type overwrites in full. On equal scores the lower type
                // stays.
                best.swap(cand);
            }
        }
        out.push_back(bestType);
        out.insert(out.end(), best.begin(), best.end());
    }
    return out;
}

std::vector<uint8_t> Deflate(const std::vector<uint8_t>& data)
{
    // compressBound gives the worst-case size, so the buffer can't be too small. compress2 then
    // replaces size with the length it really used, and the resize below cuts off the rest.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::vector<uint8_t> out(size);
    if (compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), 7) != Z_OK)
        throw std::runtime_error("zlib failed to compress picture data");
    out.resize(size);
    return out;
}

// Lays out the whole file. PLTE must come before tRNS, and both before IDAT, so the order of the
// calls matters. plte and trns may be null; an empty trns is left out, which leaves every palette
// entry opaque.
std::vector<uint8_t> Assemble(int width, int height, uint8_t colourType, const std::vector<uint8_t>& idat,
                              const std::vector<uint8_t>* plte, const std::vector<uint8_t>* trns)
{
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> out(signature, signature + 8);
    std::vector<uint8_t> ihdr;
    Put32(ihdr, static_cast<uint32_t>(width));
    Put32(ihdr, static_cast<uint32_t>(height));
    // Eight bits per sample, the colour type, then zeros for the standard compression and filter
    // methods and for no interlacing.
    ihdr.insert(ihdr.end(), {8, colourType, 0, 0, 0});
    Chunk(out, "IHDR", ihdr);
    if (plte) Chunk(out, "PLTE", *plte);
    if (trns && !trns->empty()) Chunk(out, "tRNS", *trns);
    Chunk(out, "IDAT", idat);
    Chunk(out, "IEND", {});
    return out;
}

}  // namespace

// Works in three stages: list the distinct colours, assign each a palette entry, then look up
// every pixel through its colour. A picture with at most 256 distinct colours keeps them exactly;
// only beyond that does the median cut average colours.
std::vector<uint8_t> Quantize(const std::vector<uint8_t>& rgba, std::vector<uint8_t>& palette)
{
    size_t n = rgba.size() / 4;
    palette.clear();
    std::vector<uint8_t> indices(n);

    // Exact colours (every clear pixel counts as one colour) with their counts: a radix sort of
    // (colour, pixel) pairs gives both the colour list and each pixel's colour.
    std::vector<uint64_t> pairs(n), tmp(n);
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* p = &rgba[i * 4];
        // Fully clear pixels all get key 0 whatever their RGB. No visible pixel can have that key,
        // since its alpha byte is non-zero. The pixel number sits in the low 32 bits, so the pixel
        // count must fit there.
        uint64_t key = p[3] == 0 ? 0u : (uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
        pairs[i] = key << 32 | i;
    }
    // Four stable passes, from the lowest colour byte to the highest, leave the pairs ordered by
    // the full 32-bit key. Counting into slot b + 1 makes counts[b] the first output position of
    // bucket b after the running sum.
    for (int shift = 32; shift < 64; shift += 8) {
        size_t counts[257] = {0};
        for (uint64_t v : pairs) ++counts[((v >> shift) & 255) + 1];
        for (int b = 0; b < 256; ++b) counts[b + 1] += counts[b];
        for (uint64_t v : pairs) tmp[counts[(v >> shift) & 255]++] = v;
        pairs.swap(tmp);
    }
    struct Colour {
        uint32_t key;
        float v[4];
        double count;
    };
    std::vector<Colour> colours;
    std::vector<uint32_t> pixelColour(n);
    // Each run of equal keys becomes one colour, and its pixels record that colour's position in
    // key order.
    for (size_t i = 0; i < n;) {
        size_t j = i;
        uint32_t k = static_cast<uint32_t>(pairs[i] >> 32);
        while (j < n && static_cast<uint32_t>(pairs[j] >> 32) == k) {
            pixelColour[pairs[j] & 0xffffffffu] = static_cast<uint32_t>(colours.size());
            ++j;
        }
        colours.push_back({k, {float(k >> 24), float((k >> 16) & 255), float((k >> 8) & 255), float(k & 255)}, double(j - i)});
        i = j;
    }
    std::vector<uint16_t> colourBox(colours.size(), 0);
    // Key 0 sorts first, so a clear colour can only be at the front. It is kept out of the cut and
    // gets palette entry 0 for itself, which leaves 255 boxes for the rest.
    bool hasClear = !colours.empty() && colours.front().key == 0;
    size_t first = hasClear ? 1 : 0;

    if (colours.size() <= 256) {
        for (size_t c = 0; c < colours.size(); ++c) {
            colourBox[c] = static_cast<uint16_t>(c);
            for (float v : colours[c].v) palette.push_back(static_cast<uint8_t>(v));
        }
    } else {
        // Median cut: always split the box with the largest weighted squared error, along its
        // widest channel, at the weighted median. Alpha counts double: edges must stay smooth.
        struct Box {
            size_t lo, hi;
            double score;
            int channel;
        };
        auto measure = [&](Box& b) {
            b.score = 0;
            b.channel = 0;
            if (b.hi - b.lo < 2) return;
            for (int ch = 0; ch < 4; ++ch) {
                double w = 0, s1 = 0, s2 = 0;
                for (size_t i = b.lo; i < b.hi; ++i) {
                    double v = colours[i].v[ch], c = colours[i].count;
                    w += c; s1 += v * c; s2 += v * v * c;
                }
                // Sum of squared deviations from the mean, derived from running sums so that one
                // pass per channel is enough. Green weighs slightly more than red and blue.
                double sse = (s2 - s1 * s1 / w) * (ch == 3 ? 2.0 : ch == 1 ? 1.2 : 1.0);
                if (sse > b.score) { b.score = sse; b.channel = ch; }
            }
        };
        std::vector<Box> boxes{{first, colours.size(), 0, 0}};
        measure(boxes[0]);
        size_t maxBoxes = hasClear ? 255 : 256;
        while (boxes.size() < maxBoxes) {
            size_t pick = 0;
            for (size_t i = 1; i < boxes.size(); ++i)
                if (boxes[i].score > boxes[pick].score) pick = i;
            if (boxes[pick].score <= 0) break;
            Box b = boxes[pick];
            int ch = b.channel;
            std::sort(colours.begin() + b.lo, colours.begin() + b.hi,
                      [ch](const Colour& x, const Colour& y) { return x.v[ch] < y.v[ch]; });
            double total = 0, acc = 0;
            for (size_t i = b.lo; i < b.hi; ++i) total += colours[i].count;
            size_t mid = b.lo + 1;
            // Stopping before the last colour keeps both halves non-empty. With counts 1, 1, 6
            // half the total is 4, which is not reached in time, so the heavy colour ends up alone
            // on the right.
            for (size_t i = b.lo; i + 1 < b.hi; ++i) {
                acc += colours[i].count;
                mid = i + 1;
                if (acc >= total / 2) break;
            }
            Box left{b.lo, mid, 0, 0}, right{mid, b.hi, 0, 0};
            measure(left);
            measure(right);
            boxes[pick] = left;
            boxes.push_back(right);
        }
        if (hasClear) palette.insert(palette.end(), {0, 0, 0, 0});
        for (size_t bi = 0; bi < boxes.size(); ++bi) {
            double w = 0, s[4] = {0, 0, 0, 0};
            for (size_t i = boxes[bi].lo; i < boxes[bi].hi; ++i) {
                w += colours[i].count;
                for (int ch = 0; ch < 4; ++ch) s[ch] += colours[i].v[ch] * colours[i].count;
                // Shifting by first steps over the reserved clear entry; the highest index is 255
                // either way.
                colourBox[i] = static_cast<uint16_t>(bi + first);
            }
            for (int ch = 0; ch < 4; ++ch) palette.push_back(static_cast<uint8_t>(std::lround(s[ch] / w)));
        }
        // The cut reordered the colours; restore key order for the lookups below.
        std::vector<size_t> order(colours.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        // pixelColour holds positions in key order, so colours and colourBox must be put back in
        // that order together or pixels would get another colour's entry.
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return colours[a].key < colours[b].key; });
        std::vector<Colour> c2;
        std::vector<uint16_t> b2;
        for (size_t i : order) { c2.push_back(colours[i]); b2.push_back(colourBox[i]); }
        colours.swap(c2);
        colourBox.swap(b2);
    }
    for (size_t i = 0; i < n; ++i) indices[i] = static_cast<uint8_t>(colourBox[pixelColour[i]]);
    return indices;
}

std::vector<uint8_t> EncodePng(const Image& img, PngMode mode)
{
    std::vector<uint8_t> rgba = img.ToRgba8();
    int w = img.Width(), h = img.Height();
    size_t n = static_cast<size_t>(w) * h;
    if (mode == PngMode::Indexed) {
        std::vector<uint8_t> palette;
        std::vector<uint8_t> idx = Quantize(rgba, palette);
        size_t entries = palette.size() / 4;
        // Entries with alpha first so tRNS stays short.
        std::vector<size_t> order(entries);
        for (size_t i = 0; i < entries; ++i) order[i] = i;
        // Palette alphas 255, 0, 255, 128 give the order 1, 3, 0, 2, so remap becomes 2, 0, 3, 1
        // and tRNS needs just two bytes, 0 and 128. Entries past the end of tRNS count as opaque.
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return (palette[a * 4 + 3] < 255) > (palette[b * 4 + 3] < 255);
        });
        std::vector<uint8_t> remap(entries), plte, trns;
        size_t lastAlpha = 0;
        for (size_t i = 0; i < entries; ++i) {
            remap[order[i]] = static_cast<uint8_t>(i);
            const uint8_t* p = &palette[order[i] * 4];
            plte.insert(plte.end(), p, p + 3);
            trns.push_back(p[3]);
            if (p[3] < 255) lastAlpha = i + 1;
        }
        trns.resize(lastAlpha);
        // The pixels must follow the reordering, since their indices still refer to the palette as
        // Quantize filled it.
        for (uint8_t& v : idx) v = remap[v];
        return Assemble(w, h, 3, Deflate(FilterRows(idx, w, h, 1, true)), &plte, &trns);
    }
    bool opaque = true;
    // Stops at the first pixel that isn't opaque. Without any, dropping alpha loses nothing and
    // saves a quarter of the raw bytes.
    for (size_t i = 0; i < n && opaque; ++i) opaque = rgba[i * 4 + 3] == 255;
    if (opaque) {
        std::vector<uint8_t> rgb(n * 3);
        for (size_t i = 0; i < n; ++i) std::memcpy(&rgb[i * 3], &rgba[i * 4], 3);
        return Assemble(w, h, 2, Deflate(FilterRows(rgb, w, h, 3, false)), nullptr, nullptr);
    }
    return Assemble(w, h, 6, Deflate(FilterRows(rgba, w, h, 4, false)), nullptr, nullptr);
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::filesystem::path p(path);
    // A bare file name has no parent path, so there is no folder to create.
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open is caught here too, because writing to a stream that didn't open leaves it in
    // the failed state.
    if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace artgen
