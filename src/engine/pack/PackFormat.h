// The asset-pack container: a header, an index of named, typed entries and their bytes, with
// the file's leading stretch scrambled. Shared by the pack builder (tools/packbuilder) and the
// engine's pack reader; no SDL, no engine types. Thread-safe (pure functions and values).
//
// Layout (little-endian):
//   header (24 bytes): magic "VSPK", version u32, entry count u32, body size u32,
//                      body CRC-32 u32, header CRC-32 u32 (of the 20 bytes before it)
//   body: index, then the entries' bytes
//   index entry: name length u16, name (UTF-8, '/'-separated), type u8, offset u32 (from the
//                start of the body), size u32
// On disk the first kScrambleLength bytes (the whole file when shorter) pass through Scramble.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace packformat {

// Length of the scrambled leading stretch, in bytes.
inline constexpr size_t kScrambleLength = 4096;
inline constexpr uint32_t kVersion = 1;
inline constexpr size_t kHeaderSize = 24;

// The byte-wise transform of the leading stretch and its inverse (in place). A byte's image
// depends on its position, so a moved or flipped byte never decodes to a valid pack.
void Scramble(uint8_t* data, size_t size);
void Unscramble(uint8_t* data, size_t size);

enum class EntryType : uint8_t {
    Binary = 0,
    Texture = 1,    // PNG
    Audio = 2,      // WAV or Ogg Vorbis
    Text = 3,       // JSON, XML or plain text
    Effect = 4,     // particle effect description (JSON, *.effect.json)
    UIPackage = 5,  // UI package (XML, *.ui.xml or in a "ui" folder)
};
const char* EntryTypeName(EntryType t);
// The type a builder gives a file by its name.
EntryType TypeForName(std::string_view name);

struct Entry {
    std::string name;
    EntryType type = EntryType::Binary;
    uint32_t offset = 0;  // from the start of the body
    uint32_t size = 0;
};

uint32_t Crc32(const uint8_t* data, size_t size);

// Builds a pack in memory.
class Writer {
public:
    // False (with error) for an empty, over-long or repeated name.
    bool Add(const std::string& name, EntryType type, std::vector<uint8_t> bytes, std::string& error);
    size_t Count() const { return items.size(); }
    // The finished file; scrambled as on disk unless told otherwise.
    std::vector<uint8_t> Finish(bool scramble = true) const;

private:
    struct Item {
        std::string name;
        EntryType type;
        std::vector<uint8_t> bytes;
    };
    std::vector<Item> items;
};

// A parsed pack over its (unscrambled) bytes.
class Reader {
public:
    // Checks the header, both checksums and every index entry; on any damage returns nullopt
    // and sets error to a message that names the pack.
    static std::optional<Reader> Parse(std::vector<uint8_t> bytes, const std::string& packName, std::string& error);

    const std::string& Name() const { return packName; }
    const std::vector<Entry>& Entries() const { return entries; }
    // The entry of exactly this name, else the one whose name without its extension(s) is this
    // name ("click" finds "click.wav"); nullptr when none.
    const Entry* Find(std::string_view name) const;
    // The entry's bytes (valid while the reader lives).
    const uint8_t* Data(const Entry& e) const { return bytes.data() + kHeaderSize + e.offset; }
    std::vector<uint8_t> Copy(const Entry& e) const { return {Data(e), Data(e) + e.size}; }
    size_t FileSize() const { return bytes.size(); }

private:
    std::string packName;
    std::vector<uint8_t> bytes;
    std::vector<Entry> entries;
};

}  // namespace packformat
