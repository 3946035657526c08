/*
 * Decides whether the bytes of a picture or sound are whole and well formed, without keeping a
 * decoded result. CheckPicture walks the PNG chunks and inflates the image data through a fixed
 * buffer into a RowWalker, which counts it off against the rows the header calls for. CheckSound
 * looks at the first four bytes and passes the data to the WAV or Ogg walk. The walks go front to
 * back and stop at the first failure, leaving the reason in error.
 */
#include "engine/pack/MediaCheck.h"

#include <zlib.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/pack/PackFormat.h"

namespace mediacheck {

namespace {

// PNG stores its numbers high byte first, while the RIFF and Ogg fields read by Le32 and Le16 are
// low byte first. The casts come before the shifts so that a byte of 0x80 or more cannot land in
// the sign bit of an int.
uint32_t Be32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
uint32_t Le32(const uint8_t* p)
{
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}
uint16_t Le16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[1] << 8 | p[0]);
}

bool Fail(std::string& error, const std::string& why)
{
    error = why;
    return false;
}

// The rows the image data must hold: per interlace pass, its row count and bytes per row
// (without the filter byte).
struct Rows {
    std::vector<std::pair<uint64_t, uint64_t>> passes;  // rows, bytes per row
    uint64_t Total() const
    {
        uint64_t t = 0;
        for (auto [rows, bytes] : passes)
            t += rows * (1 + bytes);
        return t;
    }
};

Rows RowsOf(uint32_t w, uint32_t h, uint32_t bitsPerPixel, bool interlaced)
{
    // Rounds up to whole bytes: 3 pixels at 4 bits are 12 bits, so 2 bytes. The 64-bit width keeps
    // the product from overflowing.
    auto rowBytes = [&](uint64_t width) { return (width * bitsPerPixel + 7) / 8; };
    Rows r;
    if (!interlaced) {
        r.passes.emplace_back(h, rowBytes(w));
        return r;
    }
    // Per pass: first column, first row, column step, row step.
    static const int adam7[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                    {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    for (const auto& p : adam7) {
        // At width 5 the second pass starts at column 4 and gets (5 - 4 + 8 - 1) / 8 = 1 pixel per
        // row. At width 3 it gets none, and the comparison keeps the unsigned 3 - 4 from wrapping.
        const uint64_t pw = w > uint32_t(p[0]) ? (w - p[0] + p[2] - 1) / p[2] : 0;
        const uint64_t ph = h > uint32_t(p[1]) ? (h - p[1] + p[3] - 1) / p[3] : 0;
        // An empty pass has no bytes in the stream, not even filter bytes, and RowWalker needs at
        // least one row in each pass it enters.
        if (pw > 0 && ph > 0)
            r.passes.emplace_back(ph, rowBytes(pw));
    }
    return r;
}

// Walks the inflated image data row by row, checking each row's filter byte.
class RowWalker {
public:
    explicit RowWalker(Rows r) : rows(std::move(r)) { Enter(0); }
    // False at a filter byte that names no filter, or data past the last row.
    bool Feed(const uint8_t* p, size_t n, std::string& error)
    {
        // Input may break off anywhere, as the position is kept in the members: with two rows of 3
        // bytes, a call with 5 bytes ends after the second filter byte and the next call takes the
        // last 3. An empty call succeeds even after the last row.
        size_t i = 0;
        while (i < n) {
            if (pass >= rows.passes.size())
                return Fail(error, "the image data is longer than its rows");
            if (untilFilter == 0) {
                if (p[i] > 4)
                    return Fail(error, "a row names the unknown filter " + std::to_string(p[i]));
                ++i;
                untilFilter = rows.passes[pass].second;
                if (untilFilter == 0)
                    NextRow();
                continue;
            }
            const uint64_t take = std::min<uint64_t>(untilFilter, n - i);
            i += take;
            untilFilter -= take;
            if (untilFilter == 0)
                NextRow();
        }
        return true;
    }
    bool Complete() const { return pass >= rows.passes.size(); }

private:
    void Enter(size_t p)
    {
        // Stepping past the last pass leaves pass equal to the number of passes, which Complete
        // tests for and which makes Feed refuse further bytes.
        pass = p;
        rowsLeft = pass < rows.passes.size() ? rows.passes[pass].first : 0;
        untilFilter = 0;
    }
    void NextRow()
    {
        if (--rowsLeft == 0)
            Enter(pass + 1);
    }
    Rows rows;
    size_t pass = 0;
    uint64_t rowsLeft = 0;
    uint64_t untilFilter = 0;  // bytes of the current row still to come; 0: a filter byte is next
};

// Accepts the depths PNG allows for each colour type and sets channels to the samples per pixel. A
// palette pixel counts as one sample, its index. An unknown type leaves channels unchanged.
bool ValidDepth(uint8_t colourType, uint8_t depth, uint32_t& channels)
{
    switch (colourType) {
    case 0:
        channels = 1;
        return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 2:
        channels = 3;
        return depth == 8 || depth == 16;
    case 3:
        channels = 1;
        return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 4:
        channels = 2;
        return depth == 8 || depth == 16;
    case 6:
        channels = 4;
        return depth == 8 || depth == 16;
    default:
        return false;
    }
}

// Ogg's page checksum: CRC-32 with the polynomial 0x04C11DB7, not reflected, starting at 0.
uint32_t OggCrc(const uint8_t* data, size_t size)
{
    // Built once, on the first call. Entry i is what eight shift steps make of byte i at the top
    // of the register, so the loop below can take a whole byte at a time.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i << 24;
            for (int k = 0; k < 8; ++k)
                c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t c = 0;
    for (size_t i = 0; i < size; ++i)
        c = (c << 8) ^ table[((c >> 24) ^ data[i]) & 0xFF];
    return c;
}

// Relies on CheckSound having matched the RIFF tag. Chunks other than format and data are skipped,
// but their lengths must still fit.
bool CheckWav(const uint8_t* d, size_t size, std::string& error)
{
    if (size < 12 || std::memcmp(d + 8, "WAVE", 4) != 0)
        return Fail(error, "not a WAV sound");
    bool haveFormat = false, haveData = false;
    for (size_t pos = 12; pos < size;) {
        if (size - pos < 8)
            return Fail(error, "the sound is cut off inside a chunk header");
        const uint32_t len = Le32(d + pos + 4);
        // Comparing by subtraction avoids a sum that a huge len could overflow; the header check
        // above keeps the right side from wrapping.
        if (len > size - pos - 8)
            return Fail(error, "the sound is cut off: a chunk runs past its end");
        const uint8_t* body = d + pos + 8;
        if (std::memcmp(d + pos, "fmt ", 4) == 0) {
            if (len < 16)
                return Fail(error, "the sound's format chunk is too short");
            const uint16_t format = Le16(body), channels = Le16(body + 2), align = Le16(body + 12),
                           bits = Le16(body + 14);
            const uint32_t rate = Le32(body + 4);
            // The align test ties the fields together: 2 channels of 16 bits must give 2 * (16 /
            // 8) = 4 bytes.
            if ((format != 1 && format != 3 && format != 0xFFFE) || channels == 0 || channels > 8 || rate == 0 ||
                rate > 384000 || (bits != 8 && bits != 16 && bits != 24 && bits != 32) ||
                align != channels * (bits / 8))
                return Fail(error, "the sound's format is not one the game plays");
            haveFormat = true;
        } else if (std::memcmp(d + pos, "data", 4) == 0) {
            if (!haveFormat)
                return Fail(error, "the sound's data comes before its format");
            haveData = true;
        }
        // Chunks are padded to an even length, so a len of 5 moves on 14 bytes. If the last pad
        // byte is absent, pos ends one past size and the loop still stops.
        pos += 8 + len + (len & 1);
    }
    if (!haveFormat || !haveData)
        return Fail(error, haveFormat ? "the sound has no data" : "the sound has no format");
    return true;
}

bool CheckOgg(const uint8_t* d, size_t size, std::string& error)
{
    bool first = true, ended = false;
    for (size_t pos = 0; pos < size;) {
        if (ended)
            return Fail(error, "the sound goes on after its last page");
        if (size - pos < 27 || std::memcmp(d + pos, "OggS", 4) != 0)
            return Fail(error, "the sound is cut off or damaged inside a page header");
        if (d[pos + 4] != 0)
            return Fail(error, "the sound's pages are of an unknown version");
        const uint8_t flags = d[pos + 5];
        const size_t segments = d[pos + 26];
        if (size - pos < 27 + segments)
            return Fail(error, "the sound is cut off inside a page's segment table");
        size_t body = 0;
        // The body length is the sum of the segment table, at most 255 entries of at most 255
        // bytes each.
        for (size_t s = 0; s < segments; ++s)
            body += d[pos + 27 + s];
        const size_t pageSize = 27 + segments + body;
        if (size - pos < pageSize)
            return Fail(error, "the sound is cut off inside a page");
        // The checksum is defined over the page with its own field zeroed, so that is done on a
        // copy and the caller's bytes stay unchanged.
        std::vector<uint8_t> page(d + pos, d + pos + pageSize);
        const uint32_t stored = Le32(page.data() + 22);
        std::memset(page.data() + 22, 0, 4);
        if (OggCrc(page.data(), page.size()) != stored)
            return Fail(error, "a page of the sound fails its checksum");
        if (first) {
            const uint8_t* packet = d + pos + 27 + segments;
            // The first page must carry the beginning-of-stream flag. The length test comes before
            // the reads of the packet's 7 opening bytes.
            if (!(flags & 0x02) || body < 7 || packet[0] != 1 || std::memcmp(packet + 1, "vorbis", 6) != 0)
                return Fail(error, "the sound does not start as a Vorbis stream");
            first = false;
        }
        // Bit 0x04 marks the end of the stream. The next round fails if another page follows, so
        // several streams joined in one file are refused.
        ended = (flags & 0x04) != 0;
        pos += pageSize;
    }
    if (first)
        return Fail(error, "the sound is empty");
    if (!ended)
        return Fail(error, "the sound is cut off: its last page does not end the stream");
    return true;
}

}  // namespace

bool CheckPicture(const uint8_t* d, size_t size, std::string& error)
{
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!d || size < 8 || std::memcmp(d, signature, 8) != 0)
        return Fail(error, "not a PNG picture");
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return Fail(error, "cannot start inflating");
    // Frees the inflater on each return from here on, failed or not.
    struct Closer {
        z_stream& z;
        ~Closer() { inflateEnd(&z); }
    } closer{z};

    // Reused for each piece of output, so this memory does not grow with the picture.
    std::vector<uint8_t> out(64 * 1024);
    std::unique_ptr<RowWalker> walker;
    bool palette = false, needPalette = false, streamEnded = false, dataDone = false, inData = false;
    // Left only by a return; success comes at IEND, and bytes after that chunk are not looked at.
    for (size_t pos = 8, index = 0;; ++index) {
        // 12 bytes are the length, type and checksum of a chunk without data. The subtraction
        // cannot wrap, because the next test makes the whole chunk fit before pos moves past it.
        if (size - pos < 12)
            return Fail(error, "the picture is cut off" + std::string(walker ? " in its image data" : ""));
        const uint32_t len = Be32(d + pos);
        if (len > 0x7FFFFFFFu || len > size - pos - 12)
            return Fail(error, "the picture is cut off: a chunk runs past its end");
        const uint8_t* type = d + pos + 4;
        const uint8_t* body = d + pos + 8;
        // The checksum covers the type and the data but not the length, and is stored right after
        // the data.
        if (packformat::Crc32(type, 4 + len) != Be32(body + len))
            return Fail(error, "a chunk of the picture fails its checksum");
        const std::string name(reinterpret_cast<const char*>(type), 4);
        pos += 12 + len;
        if (index == 0) {
            if (name != "IHDR" || len != 13)
                return Fail(error, "the picture does not start with its header");
            const uint32_t w = Be32(body), h = Be32(body + 4);
            const uint8_t depth = body[8], colourType = body[9];
            uint32_t channels = 0;
            // Refusing zero sides also ensures that the walker starts with at least one row.
            if (w == 0 || h == 0 || w > kMaxPictureSide || h > kMaxPictureSide)
                return Fail(error, "the picture's size " + std::to_string(w) + " x " + std::to_string(h) +
                                       " is empty or too large");
            if (!ValidDepth(colourType, depth, channels) || body[10] != 0 || body[11] != 0 || body[12] > 1)
                return Fail(error, "the picture's header names a format that does not exist");
            needPalette = colourType == 3;
            // Four channels of 8 bits make 32 bits per pixel, so a row 10 pixels wide holds 40
            // bytes plus its filter byte.
            walker = std::make_unique<RowWalker>(RowsOf(w, h, channels * depth, body[12] == 1));
            continue;
        }
        if (name == "IHDR")
            return Fail(error, "the picture has a second header");
        if (name == "PLTE") {
            // A palette is whole 3-byte entries, at most 256 of them (768 bytes), and must come
            // before the image data.
            if (len == 0 || len % 3 != 0 || len > 768 || inData || dataDone)
                return Fail(error, "the picture's palette is malformed or misplaced");
            palette = true;
        } else if (name == "IDAT") {
            if (dataDone)
                return Fail(error, "the picture's image data is split by another chunk");
            if (needPalette && !palette)
                return Fail(error, "the palette picture has no palette");
            inData = true;
            // One zlib stream runs across the IDAT chunks, so z and the walker carry on from the
            // previous chunk and only the input is replaced.
            z.next_in = const_cast<uint8_t*>(body);
            z.avail_in = len;
            do {
                z.next_out = out.data();
                z.avail_out = static_cast<uInt>(out.size());
                const int rc = inflate(&z, Z_NO_FLUSH);
                // Z_BUF_ERROR only means that no progress was possible, as with an empty IDAT
                // chunk, so a later chunk may still continue the stream.
                if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
                    return Fail(error,
                                std::string("the picture's image data is damaged (") + (z.msg ? z.msg : "zlib") + ")");
                if (!walker->Feed(out.data(), out.size() - z.avail_out, error))
                    return false;
                streamEnded = rc == Z_STREAM_END;
                if (rc == Z_BUF_ERROR)
                    break;  // no progress without more input
                // A full buffer may leave output waiting inside the inflater: ask again.
            } while (!streamEnded && (z.avail_in > 0 || z.avail_out == 0));
            // Also catches a further IDAT chunk with bytes in it after the stream has ended, since
            // the inflater then consumes nothing.
            if (streamEnded && z.avail_in > 0)
                return Fail(error, "the picture's image data goes on after its end");
        } else {
            // The first other chunk after the image data closes it, and an IDAT chunk after that
            // is refused.
            if (inData)
                dataDone = true;
            if (name == "IEND") {
                if (!inData)
                    return Fail(error, "the picture has no image data");
                // Both are needed: the zlib stream can end properly with too few rows, and the
                // rows can be full before the stream's end has arrived.
                if (!streamEnded || !walker->Complete())
                    return Fail(error, "the picture's image data is cut off");
                return true;
            }
            // Bit 0x20 is the lower-case bit of the first letter, which marks a chunk as optional:
            // tEXt is skipped, while an unknown name with a capital first letter fails.
            if (!(type[0] & 0x20))  // a critical chunk the game does not know
                return Fail(error, "the picture holds the unknown critical chunk " + name);
        }
    }
}

bool CheckSound(const uint8_t* data, size_t size, std::string& error)
{
    // The tag comparisons below read four bytes, so shorter input is turned away first.
    if (!data || size < 4)
        return Fail(error, "not a sound");
    if (std::memcmp(data, "RIFF", 4) == 0)
        return CheckWav(data, size, error);
    if (std::memcmp(data, "OggS", 4) == 0)
        return CheckOgg(data, size, error);
    return Fail(error, "not a WAV or Ogg sound");
}

}  // namespace mediacheck
