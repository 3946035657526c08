/*
 * Takes the app through start-up in a fixed order: player settings and platform, then tables and
 * language data, then the day check, the notifications and the first screen. An exception from the
 * tables ends the sequence with a quit request and leaves started false. Afterwards the object
 * reacts to focus changes and to failed store writes, which reach Update through a shared flag.
 */
#include "game/entry/Init.h"

#include <exception>

#include "engine/KeyValueStore.h"
#include "engine/World.h"
#include "game/config/ConfigManager.h"
#include "game/config/XlsxJsonStructure.h"
#include "game/core/ModelViews.h"
#include "game/infra/Dbg.h"
#include "game/localisation/LanguageData.h"
#include "game/platform/AdController.h"
#include "game/platform/LocalNotification.h"
#include "game/platform/PlatformController.h"
#include "game/playerdata/PlayerSettingComponent.h"
#include "game/playerdata/TimeHelper.h"

void Init::Awake()
{
    world().input().multiTouchEnabled = false;
}

void Init::Start()
{
    PlayerSettingComponent::InitData();
    PlatformController::Init();
    try {
        ConfigManager::Instance().LoadAllConfig();
        LanguageData::LanguageInfoDic();  // every screen reads it: a damaged one stops here
    } catch (const std::exception& e) {
        // Without its tables the game cannot run: say which one and stop, rather than play on
        // with empty data.
        startupError = e.what();
        Dbg::LogError(std::string("start-up stopped: ") + e.what());
        world().RequestQuit();
        return;
    }
    TimeHelper::Instance().StartCheckDay();
    RegisterNotifications();
    if (firstScreen)
        firstScreen();
    else
        Dbg::LogWarning("start-up: no first screen to open");
    // Set only after the whole sequence, so gaining focus during start-up or after a failed one
    // asks for no advert.
    started = true;
    WatchStore();
}

void Init::WatchStore()
{
    engine::KeyValueStore* store = world().Store();
    if (!store)
        return;
    // The store may fail in the middle of any write; the tip waits for the next frame.
    std::weak_ptr<bool> flag = storeNotWritable;
    // The callback holds a weak pointer to the flag and not this object, so a write failure after
    // Init is gone does nothing.
    store->OnWriteFailure([flag](const std::string&) {
        if (auto f = flag.lock())
            *f = true;
    });
}

void Init::Update()
{
    // The flag keeps no count: several failures between two frames give one tip.
    if (!*storeNotWritable)
        return;
    *storeNotWritable = false;
    const std::string text = LanguageData::GetLocalization(StoreNotWritableKey);
    Dbg::LogWarning("the store cannot be written; the player is told: " + text);
    ModelViews::Get().ShowTip(text);
}

void Init::RegisterNotifications()
{
    std::vector<XlsxInfo::Notification> records;
    // Unlike the tables in Start, a failure here is not fatal; it is logged and start-up goes on
    // without notifications.
    try {
        records = XlsxJsonStructureLoader::Load<XlsxInfo::Notification>();
    } catch (const std::exception& e) {
        Dbg::LogError(std::string("notifications not scheduled: ") + e.what());
        return;
    }
    // Title and content are turned into text here, so this has to run after Start has loaded the
    // language data.
    for (const auto& n : records) {
        LocalNotification::AddNotification(n.Id, LanguageData::GetLocalization(n.TitleKey),
                                           LanguageData::GetLocalization(n.ContentKey), n.Hour, n.Minute, n.Second,
                                           n.TimeType, n.Loop, n.LoopInterval);
    }
}

void Init::OnApplicationFocus(bool hasFocus)
{
    if (started && hasFocus && !AdController::IsInterstitialAdPlaying() && !AdController::IsRewardedAdPlaying())
        AdController::ShowInterstitialAd("GameFocus");
}
