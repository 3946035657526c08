// The table loader as the game runs it: a resource file is deciphered, parsed and read into the
// records of one table, then indexed by id. The first byte picks the table (byte % 11) and whether
// the rest is the plain document (byte / 11 even: enciphered here, so the reader gets past the
// cipher) or the raw file.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "FuzzQuiet.h"
#include "engine/resources/ResourceStore.h"
#include "game/config/ConfigError.h"
#include "game/config/ConfigManager.h"
#include "game/config/CoreUtils.h"
#include "game/config/XlsxJsonStructure.h"
#include "game/localisation/LanguageData.h"

namespace {

const std::string& Root()
{
    static const std::string dir = [] {
        // Memory-backed when there is such a folder: the file is rewritten for every input.
        std::error_code ec;
        const auto base = std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm")
                                                                       : std::filesystem::temp_directory_path();
        auto d = base / ("vossik-fuzz-tables-" + std::to_string(getpid()));
        std::filesystem::create_directories(d / "Jsons");
        engine::ResourceStore::SetRoot(d.string());
        std::atexit([] {
            std::error_code e;
            std::filesystem::remove_all(engine::ResourceStore::Root(), e);
        });
        return d.string();
    }();
    return dir;
}

template <class T>
void Load()
{
    (void)ConfigManager::LoadTableById<T>();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzing::Quiet();
    if (size < 1)
        return 0;
    const uint8_t pick = data[0];
    std::string body = fuzzing::Text(data + 1, size - 1);
    static const char* names[] = {"LevelInfo", "SkinInfo",    "TaskInfo",     "BoxInfo",
                                  "ShopInfo",  "PropInfo",    "SoundInfo",    "GuideInfo",
                                  "LotteryInfo", "LanguageInfo", "Notification"};
    const size_t table = pick % std::size(names);
    if ((pick / std::size(names)) % 2 == 0)
        body = CoreUtils::Utils::AESEncrypt(body).value_or("");
    {
        std::ofstream out(Root() + "/Jsons/" + XlsxJsonStructureLoader::FileName(names[table]),
                          std::ios::binary | std::ios::trunc);
        out << body;
    }
    try {
        switch (table) {
        case 0: Load<XlsxInfo::LevelInfo>(); break;
        case 1: Load<XlsxInfo::SkinInfo>(); break;
        case 2: Load<XlsxInfo::TaskInfo>(); break;
        case 3: Load<XlsxInfo::BoxInfo>(); break;
        case 4: Load<XlsxInfo::ShopInfo>(); break;
        case 5: Load<XlsxInfo::PropInfo>(); break;
        case 6: Load<XlsxInfo::SoundInfo>(); break;
        case 7: Load<XlsxInfo::GuideInfo>(); break;
        case 8: Load<XlsxInfo::LotteryInfo>(); break;
        case 9: LanguageData::Reload(); break;
        default: (void)XlsxJsonStructureLoader::Load<XlsxInfo::Notification>(); break;
        }
    } catch (const ConfigError&) {
        // The loader's one way of saying no.
    }
    return 0;
}
