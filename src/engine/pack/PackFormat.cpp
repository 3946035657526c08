#include "engine/pack/PackFormat.h"

#include <array>
#include <cstring>
#include <set>

namespace packformat {

namespace {
// The key byte of position i: a small linear congruential walk, so neighbouring bytes differ.
uint8_t KeyAt(size_t i)
{
    uint32_t x = static_cast<uint32_t>(i) * 2654435761u + 0x5A17C3E9u;
    x ^= x >> 13;
    x *= 0x9E3779B1u;
    return static_cast<uint8_t>(x >> 24);
}
uint8_t Rotl(uint8_t v, int n) { return static_cast<uint8_t>((v << n) | (v >> (8 - n))); }
uint8_t Rotr(uint8_t v, int n) { return static_cast<uint8_t>((v >> n) | (v << (8 - n))); }

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
uint32_t Get32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

std::string_view Stem(std::string_view name)
{
    size_t slash = name.rfind('/');
    size_t dot = name.find('.', slash == std::string_view::npos ? 0 : slash + 1);
    return dot == std::string_view::npos ? name : name.substr(0, dot);
}

bool EndsWith(std::string_view s, std::string_view suffix)
{
    if (s.size() < suffix.size())
        return false;
    for (size_t i = 0; i < suffix.size(); ++i) {
        char a = s[s.size() - suffix.size() + i];
        if (a >= 'A' && a <= 'Z')
            a = static_cast<char>(a - 'A' + 'a');
        if (a != suffix[i])
            return false;
    }
    return true;
}
}  // namespace

void Scramble(uint8_t* data, size_t size)
{
    const size_t n = size < kScrambleLength ? size : kScrambleLength;
    for (size_t i = 0; i < n; ++i)
        data[i] = Rotl(static_cast<uint8_t>(data[i] ^ KeyAt(i)), static_cast<int>(i % 7) + 1);
}

void Unscramble(uint8_t* data, size_t size)
{
    const size_t n = size < kScrambleLength ? size : kScrambleLength;
    for (size_t i = 0; i < n; ++i)
        data[i] = static_cast<uint8_t>(Rotr(data[i], static_cast<int>(i % 7) + 1) ^ KeyAt(i));
}

const char* EntryTypeName(EntryType t)
{
    switch (t) {
    case EntryType::Binary: return "binary";
    case EntryType::Texture: return "texture";
    case EntryType::Audio: return "audio";
    case EntryType::Text: return "text";
    case EntryType::Effect: return "effect";
    case EntryType::UIPackage: return "ui-package";
    }
    return "unknown";
}

EntryType TypeForName(std::string_view name)
{
    if (EndsWith(name, ".png") || EndsWith(name, ".jpg"))
        return EntryType::Texture;
    if (EndsWith(name, ".wav") || EndsWith(name, ".ogg"))
        return EntryType::Audio;
    if (EndsWith(name, ".effect.json"))
        return EntryType::Effect;
    if (EndsWith(name, ".ui.xml") || (EndsWith(name, ".xml") && (name.starts_with("ui/") || name.find("/ui/") != std::string_view::npos)))
        return EntryType::UIPackage;
    if (EndsWith(name, ".json") || EndsWith(name, ".xml") || EndsWith(name, ".txt"))
        return EntryType::Text;
    return EntryType::Binary;
}

uint32_t Crc32(const uint8_t* data, size_t size)
{
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i)
        c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

bool Writer::Add(const std::string& name, EntryType type, std::vector<uint8_t> bytes, std::string& error)
{
    if (name.empty() || name.size() > 0xFFFF) {
        error = "entry name must be 1 to 65535 bytes: '" + name + "'";
        return false;
    }
    for (auto& it : items)
        if (it.name == name) {
            error = "entry '" + name + "' is added twice";
            return false;
        }
    items.push_back({name, type, std::move(bytes)});
    return true;
}

std::vector<uint8_t> Writer::Finish(bool scramble) const
{
    std::vector<uint8_t> index;
    size_t indexSize = 0;
    for (auto& it : items)
        indexSize += 2 + it.name.size() + 1 + 4 + 4;
    uint32_t offset = static_cast<uint32_t>(indexSize);
    for (auto& it : items) {
        Put16(index, static_cast<uint16_t>(it.name.size()));
        index.insert(index.end(), it.name.begin(), it.name.end());
        index.push_back(static_cast<uint8_t>(it.type));
        Put32(index, offset);
        Put32(index, static_cast<uint32_t>(it.bytes.size()));
        offset += static_cast<uint32_t>(it.bytes.size());
    }
    std::vector<uint8_t> body = std::move(index);
    for (auto& it : items)
        body.insert(body.end(), it.bytes.begin(), it.bytes.end());

    std::vector<uint8_t> out{'V', 'S', 'P', 'K'};
    Put32(out, kVersion);
    Put32(out, static_cast<uint32_t>(items.size()));
    Put32(out, static_cast<uint32_t>(body.size()));
    Put32(out, Crc32(body.data(), body.size()));
    Put32(out, Crc32(out.data(), out.size()));
    out.insert(out.end(), body.begin(), body.end());
    if (scramble)
        Scramble(out.data(), out.size());
    return out;
}

std::optional<Reader> Reader::Parse(std::vector<uint8_t> bytes, const std::string& packName, std::string& error)
{
    auto fail = [&](const std::string& why) {
        error = "asset pack '" + packName + "' is damaged or not a pack: " + why;
        return std::nullopt;
    };
    if (bytes.size() < kHeaderSize)
        return fail("only " + std::to_string(bytes.size()) + " bytes");
    const uint8_t* h = bytes.data();
    if (std::memcmp(h, "VSPK", 4) != 0)
        return fail("no pack signature");
    if (Get32(h + 20) != Crc32(h, 20))
        return fail("header checksum mismatch");
    if (Get32(h + 4) != kVersion)
        return fail("version " + std::to_string(Get32(h + 4)) + " (this build reads " + std::to_string(kVersion) + ")");
    const uint32_t count = Get32(h + 8);
    const uint32_t bodySize = Get32(h + 12);
    if (bytes.size() != kHeaderSize + static_cast<size_t>(bodySize))
        return fail("truncated (" + std::to_string(bytes.size()) + " of " +
                    std::to_string(kHeaderSize + static_cast<size_t>(bodySize)) + " bytes)");
    const uint8_t* body = h + kHeaderSize;
    if (Get32(h + 16) != Crc32(body, bodySize))
        return fail("content checksum mismatch");

    Reader r;
    r.packName = packName;
    size_t pos = 0;
    std::set<std::string_view> seen;
    for (uint32_t i = 0; i < count; ++i) {
        if (pos + 2 > bodySize)
            return fail("index runs past the end");
        const uint16_t len = Get16(body + pos);
        pos += 2;
        if (len == 0 || pos + len + 9 > bodySize)
            return fail("index entry " + std::to_string(i) + " is malformed");
        Entry e;
        e.name.assign(reinterpret_cast<const char*>(body + pos), len);
        pos += len;
        const uint8_t type = body[pos++];
        if (type > static_cast<uint8_t>(EntryType::UIPackage))
            return fail("entry '" + e.name + "' has unknown type " + std::to_string(type));
        e.type = static_cast<EntryType>(type);
        e.offset = Get32(body + pos);
        e.size = Get32(body + pos + 4);
        pos += 8;
        if (static_cast<uint64_t>(e.offset) + e.size > bodySize)
            return fail("entry '" + e.name + "' lies outside the pack");
        r.entries.push_back(std::move(e));
    }
    for (auto& e : r.entries) {
        if (e.offset < pos)
            return fail("entry '" + e.name + "' overlaps the index");
        if (!seen.insert(e.name).second)
            return fail("entry '" + e.name + "' appears twice");
    }
    r.bytes = std::move(bytes);
    return r;
}

const Entry* Reader::Find(std::string_view name) const
{
    for (auto& e : entries)
        if (e.name == name)
            return &e;
    for (auto& e : entries)
        if (Stem(e.name) == name)
            return &e;
    return nullptr;
}

}  // namespace packformat
