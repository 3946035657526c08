/*
 * Plays the part of a person on the screens that follow or interrupt a level, by tapping named UI
 * objects. NextTap looks at the showing views from the top down and returns the path of one
 * button, or an empty string to wait. Update polls it each frame, and once the same answer has
 * held for LookTime, TapPath resolves the path and clicks its middle through the UI root. No
 * screen's handler is called directly, so each screen reacts as it would to a finger.
 */
#include "game/screens/ingame/EndOfLevelPlayer.h"

#include "engine/Time.h"
#include "game/platform/AdController.h"
#include "game/screens/ingame/InGameScreens.h"
#include "game/screens/ingame/PauseUI_UIView.h"
#include "game/screens/ingame/PlayerGuideUI_UIView.h"
#include "game/screens/ingame/ReviveUI_UIView.h"
#include "game/screens/ingame/SettlementUI_UIView.h"
#include "game/screens/menu/GetThemeUI_UIView.h"
#include "game/screens/menu/OpenBoxUI_UIView.h"
#include "game/screens/menu/PiggyBankUI_UIView.h"
#include "game/screens/menu/StarUI_UIView.h"
#include "game/screens/menu/WaitUI_UIView.h"
#include "game/ui/UIManager.h"
#include "uikit/GRoot.h"

namespace endoflevel {
namespace {

// The screens the settlement opens, top-most first, with the button that closes each.
struct Closer {
    // A plain function pointer to one Showing<T> lets views of different types share a constexpr
    // table.
    bool (*showing)();
    const char* button;
};
template <class T>
bool Showing()
{
    return UIManager::Instance().IsShowing<T>();
}
constexpr Closer closers[] = {
    {&Showing<GetThemeUI_UIView>, "GetThemeUI_UIView/MainUI/CloseBtn"},
    {&Showing<PiggyBankUI_UIView>, "PiggyBankUI_UIView/MainUI/CloseBtn"},
    {&Showing<StarUI_UIView>, "StarUI_UIView/MainCom/CloseBtn"},
    {&Showing<OpenBoxUI_UIView>, "OpenBoxUI_UIView/GetBtn"},
};

}  // namespace

std::string NextTap(const Choices& choices)
{
    if (!UIManager::HasInstance())
        return {};
    UIManager& ui = UIManager::Instance();
    if (ui.IsShowing<WaitUI_UIView>())
        return {};
    // These come before the settlement because they open over it; a tap meant for the settlement
    // would land on them instead.
    for (const Closer& c : closers)
        if (c.showing())
            return c.button;
    // A first-time explanation of a prop or tile is read and closed.
    if (std::string close = guideplayer::CloseTap(); !close.empty())
        return close;
    // A revive offer still counting (not one closing after its answer).
    if (auto* revive = ui.GetShowingUI<ReviveUI_UIView>(); revive && !revive->Revived() && revive->CountDown() > 0) {
        if (choices.reviveByAdvert && AdController::IsRewardedAdReady())
            return "ReviveUI_UIView/MainUI/ContinueBtn";
        // Waiting here also keeps the checks below from answering for a screen under the offer.
        return {};
    }
    if (auto* settlement = ui.GetShowingUI<SettlementUI_UIView>()) {
        if (settlement->OnSettlementAni())
            return {};
        // Checked before the result, so homeAfterLevel wins over replayAfterLoss and over a win.
        if (choices.homeAfterLevel)
            return "SettlementUI_UIView/Main/MainMenu";
        if (settlement->SettlementType() == GameSettlementEnum::Win)
            return "SettlementUI_UIView/Main/NextLevel";
        return choices.replayAfterLoss ? "SettlementUI_UIView/Main/ReplayBtn" : "SettlementUI_UIView/Main/MainMenu";
    }
    if (ui.GetShowingUI<PauseUI_UIView>())
        return "PauseUI_UIView/MainUI/ContinueBtn";
    return {};
}

bool ScreenShowing()
{
    if (!UIManager::HasInstance())
        return false;
    UIManager& ui = UIManager::Instance();
    for (const Closer& c : closers)
        if (c.showing())
            return true;
    // Wider than NextTap: a revive offer that is closing after its answer, or a settlement still
    // animating, counts as showing though it gets no tap.
    return ui.GetShowingUI<ReviveUI_UIView>() || ui.GetShowingUI<SettlementUI_UIView>() ||
           ui.GetShowingUI<PauseUI_UIView>() || guideplayer::CoversBoard();
}

uikit::GObject* FindByPath(const std::string& path)
{
    if (!UIManager::HasInstance())
        return nullptr;
    // Without a slash, find gives npos and substr takes the whole path as the view's name.
    const auto slash = path.find('/');
    // The path's first part is a view's name, as scripts write it.
    const std::string name = path.substr(0, slash);
    // The loop runs on after a match, so of several views with one name the last listed is used.
    BaseUIView* view = nullptr;
    for (BaseUIView* v : UIManager::Instance().ShowingViews())
        if (v->ViewName() == name)
            view = v;
    if (!view || !view->MainCom())
        return nullptr;
    if (slash == std::string::npos)
        return view->MainCom();
    // "Main/NextLevel" becomes "Main.NextLevel", the separator GetChildByPath is given.
    std::string children = path.substr(slash + 1);
    for (char& ch : children)
        if (ch == '/')
            ch = '.';
    return view->MainCom()->GetChildByPath(children);
}

bool TapPath(const std::string& path)
{
    uikit::GObject* target = FindByPath(path);
    if (!target)
        return false;
    uikit::GRoot::Instance().SimulateClick(target->LocalToRoot({target->width() / 2, target->height() / 2}));
    return true;
}

}  // namespace endoflevel

void EndOfLevelPlayer::Update()
{
    if (AdController::IsRewardedAdPlaying() || AdController::IsInterstitialAdPlaying()) {
        if (CloseAdvert)
            CloseAdvert();
        // Forgetting the answer makes the look start afresh once the advert is gone.
        pending.clear();
        return;
    }
    const std::string next = endoflevel::NextTap(Choices);
    // A changed answer restarts the clock. With LookTime 0.6 and frames of 0.25 s, one frame notes
    // the answer, the next three add up to 0.75, and the third of them taps.
    if (next != pending) {
        pending = next;
        lookedAt = 0;
        return;
    }
    if (pending.empty())
        return;
    // Unscaled time keeps counting even if the game's time scale is zero.
    lookedAt += engine::Time::unscaledDeltaTime();
    if (lookedAt < LookTime)
        return;
    if (endoflevel::TapPath(pending))
        tapped.push_back(pending);
    // Cleared even when the path named nothing, so a retry needs a full look again; just the taps
    // that found an object are recorded.
    pending.clear();
    lookedAt = 0;
}
