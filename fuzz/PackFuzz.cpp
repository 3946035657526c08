// The asset-pack reader and the check of each entry, over a pack as read from disk (scrambled
// stretch and all). When the first byte is even the two checksums are made right here, so that
// the index and the entries get fuzzed rather than the checksums.
#include <cstring>
#include <vector>

#include "FuzzInput.h"
#include "engine/pack/MediaCheck.h"
#include "engine/pack/PackFormat.h"

namespace {
void Put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    std::vector<uint8_t> bytes(data + 1, data + size);
    packformat::Unscramble(bytes.data(), bytes.size());
    if ((data[0] & 1) == 0 && bytes.size() >= packformat::kHeaderSize) {
        const size_t h = packformat::kHeaderSize;
        Put32(bytes.data() + 16, packformat::Crc32(bytes.data() + h, bytes.size() - h));
        Put32(bytes.data() + 20, packformat::Crc32(bytes.data(), 20));
    }
    std::string error;
    auto reader = packformat::Reader::Parse(std::move(bytes), "fuzz", error);
    if (!reader)
        return 0;
    for (const auto& e : reader->Entries()) {
        (void)reader->Find(e.name);
        std::string why;
        if (e.type == packformat::EntryType::Texture)
            (void)mediacheck::CheckPicture(reader->Data(e), e.size, why);
        else if (e.type == packformat::EntryType::Audio)
            (void)mediacheck::CheckSound(reader->Data(e), e.size, why);
    }
    return 0;
}
