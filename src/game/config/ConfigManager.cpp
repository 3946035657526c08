/*
 * Loads the configuration tables and indexes each by record id. LoadAllConfig runs LoadTableById
 * once per table; a loaded list is moved record by record into a fresh map, which replaces the
 * member only when complete. Calling it again would destroy the old records, so references held to
 * them would dangle.
 */
#include "game/config/ConfigManager.h"

#include "game/config/XlsxJsonStructure.h"
#include "game/infra/Dbg.h"

template <class T>
IdMap<T> ConfigManager::LoadTableById()
{
    const std::string name = singletons::ClassName<T>();
    std::vector<T> list = XlsxJsonStructureLoader::Load<T>(name);
    IdMap<T> map;
    for (size_t i = 0; i < list.size(); ++i) {
        // Copied out first because the record is moved from in the Insert call, while the error
        // message still needs the id.
        const int32_t id = list[i].id;
        if (!map.Insert(id, std::move(list[i])))
            throw ConfigError(name + ": record " + std::to_string(i + 1) + " repeats the id " + std::to_string(id));
    }
    return map;
}

// The template's body is in this source file, so other files can link only to the types
// instantiated here; a new table needs its own line.
template IdMap<XlsxInfo::LevelInfo> ConfigManager::LoadTableById<XlsxInfo::LevelInfo>();
template IdMap<XlsxInfo::SkinInfo> ConfigManager::LoadTableById<XlsxInfo::SkinInfo>();
template IdMap<XlsxInfo::TaskInfo> ConfigManager::LoadTableById<XlsxInfo::TaskInfo>();
template IdMap<XlsxInfo::BoxInfo> ConfigManager::LoadTableById<XlsxInfo::BoxInfo>();
template IdMap<XlsxInfo::ShopInfo> ConfigManager::LoadTableById<XlsxInfo::ShopInfo>();
template IdMap<XlsxInfo::PropInfo> ConfigManager::LoadTableById<XlsxInfo::PropInfo>();
template IdMap<XlsxInfo::SoundInfo> ConfigManager::LoadTableById<XlsxInfo::SoundInfo>();
template IdMap<XlsxInfo::GuideInfo> ConfigManager::LoadTableById<XlsxInfo::GuideInfo>();
template IdMap<XlsxInfo::LotteryInfo> ConfigManager::LoadTableById<XlsxInfo::LotteryInfo>();

void ConfigManager::LoadAllConfig()
{
    levelInfos = LoadTableById<XlsxInfo::LevelInfo>();
    skinInfos = LoadTableById<XlsxInfo::SkinInfo>();
    taskInfos = LoadTableById<XlsxInfo::TaskInfo>();
    boxInfos = LoadTableById<XlsxInfo::BoxInfo>();
    shopInfos = LoadTableById<XlsxInfo::ShopInfo>();
    propInfos = LoadTableById<XlsxInfo::PropInfo>();
    soundInfos = LoadTableById<XlsxInfo::SoundInfo>();
    guideInfos = LoadTableById<XlsxInfo::GuideInfo>();
    lotteryInfos = LoadTableById<XlsxInfo::LotteryInfo>();
    Dbg::Log("config load finish");
}
