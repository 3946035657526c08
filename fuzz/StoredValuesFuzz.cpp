// The readers of JSON the game stored itself (task lines, lists and dictionaries of the player
// data): a value read back from a damaged store must be refused with storedjson::Error.
#include "FuzzQuiet.h"
#include "game/playerdata/Serialization.h"
#include "game/playerdata/StoredJson.h"
#include "game/playerdata/TaskUtil.h"

namespace {
template <class T>
void ReadAs(const storedjson::Json& j)
{
    T value{};
    storedjson::Read(j, value, {});
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzing::Quiet();
    try {
        const storedjson::Json j = storedjson::Parse(fuzzing::Text(data, size));
        for (int kind = 0; kind < 6; ++kind) {
            try {
                switch (kind) {
                case 0: ReadAs<TaskUtil>(j); break;
                case 1: ReadAs<Serialization<int32_t>>(j); break;
                case 2: ReadAs<Serialization<std::string>>(j); break;
                case 3: ReadAs<Serialization<int32_t, int32_t>>(j); break;
                case 4: ReadAs<Serialization<std::string, int64_t>>(j); break;
                default: ReadAs<std::vector<std::vector<float>>>(j); break;
                }
            } catch (const storedjson::Error&) {
            }
        }
    } catch (const storedjson::Error&) {
    }
    return 0;
}
