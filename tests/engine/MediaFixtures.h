// Small media fixtures: sound files of an exact length, packs built in memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/pack/PackFormat.h"

namespace mediatest {

// A mono 16-bit PCM WAV file of this many seconds at 8000 Hz (a soft sine, so it is audible).
inline std::vector<uint8_t> Wav(float seconds)
{
    const uint32_t rate = 8000, n = static_cast<uint32_t>(seconds * rate), data = n * 2;
    std::vector<uint8_t> b;
    auto s = [&](const char* t) { for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(t[i])); };
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i))); };
    auto u16 = [&](uint16_t v) { b.push_back(static_cast<uint8_t>(v)); b.push_back(static_cast<uint8_t>(v >> 8)); };
    s("RIFF"); u32(36 + data); s("WAVE");
    s("fmt "); u32(16); u16(1); u16(1); u32(rate); u32(rate * 2); u16(2); u16(16);
    s("data"); u32(data);
    for (uint32_t i = 0; i < n; ++i)
        u16(static_cast<uint16_t>(static_cast<int16_t>(((i / 9) % 2 ? 1 : -1) * 1200)));
    return b;
}

inline std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

struct PackItem {
    std::string name;
    std::vector<uint8_t> bytes;
};

// A pack file as on disk (scrambled).
inline std::vector<uint8_t> Pack(const std::vector<PackItem>& items)
{
    packformat::Writer w;
    std::string err;
    for (auto& it : items)
        w.Add(it.name, packformat::TypeForName(it.name), it.bytes, err);
    return w.Finish(true);
}

}  // namespace mediatest
