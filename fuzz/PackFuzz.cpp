// The asset-pack reader and the check of each entry: the bytes as read from disk (scrambled
// stretch and all) must give a pack whose every entry can be asked for, or an error.
#include <vector>

#include "FuzzInput.h"
#include "engine/pack/MediaCheck.h"
#include "engine/pack/PackFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    packformat::Unscramble(bytes.data(), bytes.size());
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
