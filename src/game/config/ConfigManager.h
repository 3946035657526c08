// ConfigManager: loads nine of the game's tables once at start-up and keeps each as a map from
// the record's id to the record, enumerated in file order. The maps live for the run and are
// never changed after loading; read records in place (Clone() for a private copy). Main thread.
#pragma once

#include "game/config/IdMap.h"
#include "game/config/XlsxInfo.h"
#include "game/core/Singletons.h"

class ConfigManager : public SingletonManager<ConfigManager> {
public:
    // Loads LevelInfo, SkinInfo, TaskInfo, BoxInfo, ShopInfo, PropInfo, SoundInfo, GuideInfo and
    // LotteryInfo in that order, storing each map as soon as it is built, then logs
    // "config load finish". A missing, undecipherable or malformed table, or a duplicate id,
    // throws ConfigError; the tables after it stay empty.
    void LoadAllConfig();

    const IdMap<XlsxInfo::LevelInfo>& levelInfoDic() const { return levelInfos; }
    const IdMap<XlsxInfo::SkinInfo>& skinInfoDic() const { return skinInfos; }
    const IdMap<XlsxInfo::TaskInfo>& taskInfoDic() const { return taskInfos; }
    const IdMap<XlsxInfo::BoxInfo>& boxInfoDic() const { return boxInfos; }
    const IdMap<XlsxInfo::ShopInfo>& shopInfoDic() const { return shopInfos; }
    const IdMap<XlsxInfo::PropInfo>& propInfoDic() const { return propInfos; }
    const IdMap<XlsxInfo::SoundInfo>& soundInfoDic() const { return soundInfos; }
    const IdMap<XlsxInfo::GuideInfo>& guideInfoDic() const { return guideInfos; }
    const IdMap<XlsxInfo::LotteryInfo>& lotteryInfoDic() const { return lotteryInfos; }

    // Loads table T (named after T) and indexes it by its id field in file order; a repeated
    // id throws ConfigError naming the table, the record's position and the id.
    template <class T>
    static IdMap<T> LoadTableById();

private:
    IdMap<XlsxInfo::LevelInfo> levelInfos;
    IdMap<XlsxInfo::SkinInfo> skinInfos;
    IdMap<XlsxInfo::TaskInfo> taskInfos;
    IdMap<XlsxInfo::BoxInfo> boxInfos;
    IdMap<XlsxInfo::ShopInfo> shopInfos;
    IdMap<XlsxInfo::PropInfo> propInfos;
    IdMap<XlsxInfo::SoundInfo> soundInfos;
    IdMap<XlsxInfo::GuideInfo> guideInfos;
    IdMap<XlsxInfo::LotteryInfo> lotteryInfos;
};
