/*
 * Runs the start-up as one routine that polls flags set by network callbacks. LoadRoutine goes in
 * a fixed order: packs, UI packages, server time, registration if needed, login, main menu. Each
 * showing makes a new Flags object that callbacks hold only weakly, so a late answer to an
 * abandoned loading cannot set a flag of the current one. PrepareMenu runs beside it once the
 * packages are registered.
 */
#include "game/screens/menu/LoadingUI_UIView.h"

#include <stdexcept>

#include "game/infra/AssetBundleManager.h"
#include "game/infra/Dbg.h"
#include "game/localisation/LanguageData.h"
#include "game/net/HttpTask.h"
#include "game/net/NetManager.h"
#include "game/net/UserInfo.h"
#include "game/playerdata/PlayerDataManager.h"
#include "game/playerdata/PlayerTaskInfo.h"
#include "game/playerdata/SoundController.h"
#include "game/screens/menu/ConfirmUI_UIView.h"
#include "game/screens/menu/MainMenu_UIView.h"
#include "game/stage/StagePictures.h"
#include "game/ui/GameBackUI_UIView.h"
#include "game/ui/UIExtension.h"
#include "game/ui/UIManager.h"
#include "game/ui/bindings/LaunchPack/LaunchPackBinder.h"

VOSSIK_VIEW(LoadingUI_UIView, "LaunchPack")

namespace {
LaunchPack::GUI_LoadingUI* LoadingCom(uikit::GComponent* main) { return dynamic_cast<LaunchPack::GUI_LoadingUI*>(main); }

constexpr float BarTweenTime = 0.3f;
constexpr float PackCheckTime = 0.5f;
constexpr float AccountCheckTime = 0.3f;
}  // namespace

void LoadingUI_UIView::OnOpen(const std::any&)
{
    if (!LoadingCom(MainCom()))
        throw std::runtime_error("LoadingUI_UIView: the main component is not a GUI_LoadingUI");
}

void LoadingUI_UIView::OnLanguage()
{
    if (auto* com = LoadingCom(MainCom()))
        UIExtension::SetLang(com->m_Logo, "LaunchPack");
}

void LoadingUI_UIView::OnShown()
{
    GameBackUI_UIView::SetGameBack("DefaultBack", "MainBg");
    OnLanguage();
    // A second showing (never in the game) starts over rather than running two loaders.
    UIManager::Instance().StopUIRoutine(routine);
    UIManager::Instance().StopUIRoutine(menuAhead);
    // A new object, and not just cleared fields, makes the weak pointers held by callbacks of the
    // previous loading expire.
    flags = std::make_shared<Flags>();
    prescribedWait = 0;
    routine = UIManager::Instance().StartUIRoutine(LoadRoutine());
}

void LoadingUI_UIView::SetProgress(int percent)
{
    progress = percent;
    Dbg::Log("loading progress " + std::to_string(percent));
    auto* com = LoadingCom(MainCom());
    if (!com)
        return;
    UIExtension::SetLangFormat(com->m_LoadingText, std::to_string(percent));
    // Set at once, because a tween would slide the bar backwards when the loading starts over.
    if (percent == 0)
        com->m_LoadingProgress->SetValue(0);
    else
        com->m_LoadingProgress->TweenValue(percent, BarTweenTime);
}

void LoadingUI_UIView::Freeze(int percent)
{
    UIManager::Instance().StopUIRoutine(routine);
    // With the old Flags gone, late answers are ignored and a failed time sync no longer opens its
    // dialog over the frozen screen.
    flags = std::make_shared<Flags>();
    progress = percent;
    if (auto* com = LoadingCom(MainCom())) {
        UIExtension::SetLangFormat(com->m_LoadingText, std::to_string(percent));
        com->m_LoadingProgress->TweenValue(percent, 0.0f);
    }
}

void LoadingUI_UIView::SyncTime()
{
    // Cleared before the request goes out, so an answer that arrives during the call is not wiped
    // afterwards.
    flags->timeSynced = false;
    Dbg::Log("start Sync Time ");
    std::weak_ptr<Flags> f = flags;
    NetManager::Instance().GetUnixTime(
        [f](HttpTask& t) {
            // Only status 200 counts as synced; being called is not enough.
            if (auto s = f.lock(); s && t.StatusCode() == 200)
                s->timeSynced = true;
        },
        [this, f] {
            // The failure of the sync this view started: offer to try again from here.
            if (f.expired())
                return;
            if (auto s = f.lock())
                s->timeSynced = false;
            ConfirmUIData data;
            data.Success = false;
            data.BigTip = LanguageData::GetLocalization("网络连接失败提示");
            data.SmallTip = LanguageData::GetLocalization("网络连接失败说明");
            // The view owns the Flags, so an unexpired f also shows that this is still alive.
            // LoadRoutine keeps polling while the dialog is open, so a successful retry lets it go
            // on from where it waits, with no restart.
            data.callBack = [this, f] {
                if (!f.expired())
                    SyncTime();
            };
            UIManager::Instance().OpenUI<ConfirmUI_UIView>(data);
        });
}

engine::Routine LoadingUI_UIView::PrepareMenu()
{
    // Headless frames are drawn only when looked at: no first frame to spare the work.
    const engine::Renderer* renderer = engine::Renderer::Current();
    if (!renderer || !renderer->DrawsEveryFrame())
        co_return;
    // One piece a frame keeps the loading screen's bar smooth; the account's requests take far
    // longer than the menu's pieces need. Whatever is left when the menu opens is made on its
    // first draw, as it would be without this.
    const auto ahead = UIManager::Instance().DrawAheadOf<MainMenu_UIView>();
    // Ends when there is nothing to prepare, when the menu is already showing or when MakeNext
    // reports no further piece.
    while (ahead && !UIManager::Instance().IsShowing<MainMenu_UIView>() && ahead->MakeNext())
        co_await engine::WaitFrames(1);
}

engine::Routine LoadingUI_UIView::LoadRoutine()
{
    // Waits that this routine itself prescribes are counted for the start-up benchmark.
    auto wait = [](float seconds) {
        // Adds the requested time before the wait starts, not a measured one. The total is static,
        // so the lambda needs no capture.
        prescribedWait += seconds;
        return engine::WaitForSeconds(seconds);
    };

    SetProgress(0);
    AssetBundleManager& packs = AssetBundleManager::Instance();
    // Loading may already be under way from elsewhere, and then this routine only waits for it.
    if (!packs.IsInited() && !packs.IsLoading())
        packs.Load();
    while (!packs.IsInited()) {
        if (!packs.IsLoading()) {
            // Every pack was tried and one is missing or unreadable: nothing can be shown.
            Dbg::LogError("the asset packs could not be loaded; the game cannot go on");
            co_return;
        }
        co_await wait(PackCheckTime);
    }
    SetProgress(10);
    // As long as the bar's tween, so the bar arrives at one step before it is sent to the next.
    co_await wait(BarTweenTime);

    // Needs the packs loaded above, and has to come before PrepareMenu, which makes pieces of a
    // screen from these packages.
    UIManager::Instance().LoadABPackage();
    stagepictures::Install();
    UIManager::Instance().StopUIRoutine(menuAhead);
    menuAhead = UIManager::Instance().StartUIRoutine(PrepareMenu());
    SyncTime();
    // The loop has no time limit: after a failed sync it keeps checking while the player decides
    // in the retry dialog.
    while (!flags->timeSynced)
        co_await wait(AccountCheckTime);
    SetProgress(20);
    co_await wait(BarTweenTime);

    std::weak_ptr<Flags> f = flags;
    // Registration does not replace the login: a new player goes through both, while a returning
    // one passes the registration wait at once.
    if (UserInfo::NewPlayer()) {
        flags->registered = false;
        registeredThisStart = true;
        Dbg::Log("start regist user");
        NetManager::Instance().Regist(
            [f] {
                Dbg::Log("RegisterSuccess");
                if (auto s = f.lock())
                    s->registered = true;
            },
            [] { Dbg::Log("RagisterFailed"); });
    } else {
        flags->registered = true;
    }
    while (!flags->registered)
        co_await wait(AccountCheckTime);
    SetProgress(70);
    co_await wait(BarTweenTime);

    // Cleared before the call for the same reason as in SyncTime: the answer must not be
    // overwritten.
    flags->loggedIn = false;
    Dbg::Log("start Login Game");
    NetManager::Instance().Login(
        [f] {
            if (auto s = f.lock())
                s->loggedIn = true;
        },
        {});
    while (!flags->loggedIn)
        co_await wait(AccountCheckTime);
    SetProgress(100);
    co_await wait(BarTweenTime);

    PlayerDataManager::Instance().playerTaskInfo().InitInfo();
    SoundController::Instance().PlayMusic();
    // ClearAll has to precede OpenUI, or it would clear the new menu too. The routine belongs to
    // the UI manager and not to this view, so it lives on to open the menu after the loading
    // screen is cleared.
    UIManager::Instance().ClearAll();
    UIManager::Instance().OpenUI<MainMenu_UIView>();
}
