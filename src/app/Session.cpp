/*
 * Steps the world frame by frame through loading, a number of levels and the way home. Run chains
 * the steps and stops at the first that returns false. A step acts or leaves the built-in player
 * to act, then waits in RunUntil, whose condition is polled once per frame and may also take
 * screenshots or save values as they pass. New screens are noticed by comparing UIManager's open
 * counts with counts taken earlier, so one that opened and closed between two polls still counts.
 * The reason for a failure travels in the Driver's error field.
 */
#include "app/Session.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <thread>

#include "app/FramePacing.h"
#include "app/SessionEnd.h"
#include "engine/World.h"
#include "engine/platform/Platform.h"
#include "engine/render/Renderer.h"
#include "game/config/ConfigManager.h"
#include "game/entry/Init.h"
#include "game/entry/PlayLevel.h"
#include "game/level/AutoPlayer.h"
#include "game/level/GameManager.h"
#include "game/localisation/LanguageData.h"
#include "game/net/UserInfo.h"
#include "game/playerdata/FreaquencyInfo.h"
#include "game/playerdata/PlayerDataManager.h"
#include "game/screens/ingame/EndOfLevelPlayer.h"
#include "game/screens/ingame/PlayerGuideUI_UIView.h"
#include "game/screens/ingame/SettlementUI_UIView.h"
#include "game/screens/menu/ConfirmUI_UIView.h"
#include "game/screens/menu/LoadingUI_UIView.h"
#include "game/screens/menu/MainMenu_UIView.h"
#include "game/screens/menu/TipUI_UIView.h"
#include "game/stage/GameStage_UIView.h"
#include "game/ui/UIManager.h"
#include "game/ui/bindings/Menu/MenuBinder.h"
#include "uikit/GRoot.h"
#include "uikit/Transition.h"

namespace session {
namespace {

using Clock = std::chrono::steady_clock;

class Driver {
public:
    Driver(engine::World& w, engine::Platform& p, engine::Renderer* r, const Options& o)
        : world(w), platform(p), renderer(r), options(o)
    {
    }

    int Run();

private:
    bool Loading();
    bool PlayOne(int index, bool last);
    bool GoHome();
    void PrintSummary() const;
    // The main menu shows and its opening animation is over: it takes taps.
    static bool MenuReady();

    void Frame();
    // Steps frames until done() holds; false (error set) when the world quits, the game-time
    // budget runs out or the server keeps it waiting past the patience.
    bool RunUntil(const std::function<bool()>& done, const std::string& what, double gameSeconds);
    // A finger on the object's centre, through the root's hit test, as a person taps.
    bool Tap(uikit::GObject* obj, const std::string& what);
    void Shot(const std::string& name);
    bool Fail(const std::string& why)
    {
        // The first reason is kept: it is nearest the cause, and callers add broader messages
        // while the failure passes up.
        if (error.empty())
            error = why;
        return false;
    }
    // A network-failure dialog on screen: wait a moment, then press its button (retry).
    void AnswerNetworkFailure();

    engine::World& world;
    engine::Platform& platform;
    engine::Renderer* renderer;
    Options options;
    std::string error;
    int won = 0, lost = 0;
    // Set when a settlement led straight into another level; the next PlayOne then skips the menu
    // and its play button.
    bool nextLevelRunning = false;
    bool dialogSeen = false;
    Clock::time_point dialogSince;
};

void Driver::Frame() { framepacing::Frame(world, platform); }

bool Driver::RunUntil(const std::function<bool()>& done, const std::string& what, double gameSeconds)
{
    // Two limits apply to each wait: a frame budget at 60 frames per game second (5 s gives 300
    // frames) and the patience in real time, which also stops a wait whose frames run slowly.
    const auto realEnd = Clock::now() + std::chrono::duration<double>(options.networkPatience);
    const long frames = static_cast<long>(gameSeconds * 60.0);
    // The condition comes before the quit and budget checks, so a wait that is already satisfied
    // succeeds without stepping a frame.
    for (long n = 0; !done(); ++n) {
        if (world.QuitRequested())
            return Fail("the game quit while waiting for " + what);
        if (!Init::StartupError().empty())
            return Fail(Init::StartupError());
        if (n >= frames || Clock::now() > realEnd)
            return Fail("gave up waiting for " + what);
        AnswerNetworkFailure();
        Frame();
    }
    return true;
}

// Called before each frame of any wait, so the steps themselves need not know about the dialog.
// The one second runs on the real clock from the first sighting, and a dialog that goes away
// resets it.
void Driver::AnswerNetworkFailure()
{
    auto* dialog = UIManager::Instance().GetShowingUI<ConfirmUI_UIView>();
    if (!dialog) {
        dialogSeen = false;
        return;
    }
    if (!dialogSeen) {
        dialogSeen = true;
        dialogSince = Clock::now();
        std::printf("network failure dialog shown: pressing its button in 1 s\n");
        std::fflush(stdout);
    }
    if (Clock::now() - dialogSince < std::chrono::seconds(1)) {
        // Headless, the pause holds this one-second wait to about 200 frames (1000 ms / 5 ms), so
        // it uses up little of the step's frame budget.
        if (platform.Headless())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return;
    }
    // Cleared before the press, so a dialog that is still there or comes back gets a full second
    // again before the next press. Tap's result is not checked: a missed press is retried this way
    // until RunUntil's limits end the wait.
    dialogSeen = false;
    uikit::GComponent* main = dialog->MainCom();
    auto* panel = main ? dynamic_cast<uikit::GComponent*>(main->GetChild("MainUI")) : nullptr;
    Tap(panel ? panel->GetChild("OkBtn") : nullptr, "the network failure dialog's button");
}

bool Driver::Tap(uikit::GObject* obj, const std::string& what)
{
    if (!obj || !obj->InternalVisible())
        return Fail("nothing to tap for " + what);
    // The middle in the object's own coordinates, (100, 40) for a 200 × 80 button, converted to
    // the root's, which the hit test and the click both use.
    const engine::Vec2 centre = obj->LocalToRoot({obj->width() / 2, obj->height() / 2});
    uikit::GRoot& root = uikit::GRoot::Instance();
    uikit::GObject* hit = root.HitTestAt(centre);
    bool onIt = false;
    // The hit may be a label or icon inside the button, so the parents are climbed until the
    // object itself turns up. If it does not, something else lies on top and its name goes into
    // the error.
    for (uikit::GObject* o = hit; o && !onIt; o = o->parent())
        onIt = o == obj;
    if (!onIt)
        return Fail(what + " is covered by " + (hit ? hit->name : std::string("nothing")));
    root.SimulateClick(centre);
    return true;
}

void Driver::Shot(const std::string& name)
{
    if (options.shotsDir.empty() || !renderer)
        return;
    std::filesystem::create_directories(options.shotsDir);
    // Draws afresh so that the picture has the state at the moment of the call. A picture that
    // cannot be written is reported but does not stop the session.
    renderer->RenderFrame();
    std::string err;
    const std::string file = options.shotsDir + "/" + name + ".png";
    if (!renderer->SavePng(file, &err))
        std::fprintf(stderr, "vossik: screenshot %s: %s\n", file.c_str(), err.c_str());
}

bool Driver::MenuReady()
{
    auto* menu = UIManager::Instance().GetShowingUI<MainMenu_UIView>();
    auto* com = menu ? dynamic_cast<Menu::GUI_MainMenu*>(menu->MainCom()) : nullptr;
    return com && !com->m_OpenEffect->playing();
}

bool Driver::Loading()
{
    world.CreateObject("Init").AddComponent<Init>();
    UIManager& ui = UIManager::Instance();
    bool loadingShot = false;
    // The loading screen is there only during this wait, so its picture is taken inside the
    // condition. The threshold is a minimum: progress jumping from 60 to 85 between polls still
    // gives a picture, and the flag keeps it to one.
    auto menuReady = [&] {
        if (!loadingShot) {
            if (auto* l = ui.GetShowingUI<LoadingUI_UIView>(); l && l->Progress() >= 70) {
                Shot("loading");
                loadingShot = true;
            }
        }
        return MenuReady();
    };
    if (!RunUntil(menuReady, "the main menu", 600))
        return false;
    const auto* loading = ui.GetUI<LoadingUI_UIView>();
    std::printf("loading: %s and logged in; the main menu shows level %d, energy %d\n",
                loading && loading->RegisteredThisStart() ? "registered a new account" : "a returning account",
                PlayerDataManager::Instance().GetPlayerLevel(),
                PlayerDataManager::Instance().freaquencyInfo().GetPlayerFrequency());
    std::fflush(stdout);
    Shot("menu");
    return true;
}

bool Driver::PlayOne(int index, bool last)
{
    UIManager& ui = UIManager::Instance();
    GameManager& game = GameManager::Instance();
    PlayerDataManager& pd = PlayerDataManager::Instance();
    const int level = pd.GetPlayerLevel();
    // Baselines for this level, since the counts run on across levels: 2 before and 3 later means
    // one new screen. The revive baseline is not const because it moves up after each revive.
    int revives = ui.OpenCount("ReviveUI_UIView");
    const int settlements = ui.OpenCount("SettlementUI_UIView");
    const int energyScreens = ui.OpenCount("GetFrequencyUI_UIView");

    if (!nextLevelRunning) {
        auto* menu = ui.GetShowingUI<MainMenu_UIView>();
        auto* com = menu ? dynamic_cast<Menu::GUI_MainMenu*>(menu->MainCom()) : nullptr;
        if (!com)
            return Fail("the main menu is not showing before level " + std::to_string(level));
        // With a table of 100 entries, level 99 is still started and level 100 stops here.
        if (static_cast<size_t>(level) >= ConfigManager::Instance().levelInfoDic().size()) {
            // Past the table's end the button says so; the session cannot go on.
            if (Tap(com->m_StarBtn, "the play button") &&
                RunUntil([&] { return ui.GetShowingUI<TipUI_UIView>() != nullptr; }, "the play button's tip", 5))
                std::printf("the menu says: %s\n", LanguageData::GetLocalization("敬请期待。。。").c_str());
            // If the tap or the wait for the tip failed above, that earlier reason is the one
            // reported, because Fail keeps the first.
            return Fail("level " + std::to_string(level) + " is the last one: no level is left to play");
        }
        if (!Tap(com->m_StarBtn, "the play button"))
            return false;
        // The level number and the IsOver test keep a stage left from another level, or one
        // already finished, from passing as the new start.
        auto started = [&] {
            return ui.GetShowingUI<GameStage_UIView>() && game.LevelId == level && !game.IsOver;
        };
        // The energy screen also ends the wait, so a refused start is seen at once rather than
        // after 60 s; started() is then asked again to tell the two outcomes apart.
        if (!RunUntil([&] { return started() || ui.OpenCount("GetFrequencyUI_UIView") > energyScreens; },
                      "level " + std::to_string(level) + " to start", 60))
            return false;
        if (!started())
            return Fail("no energy left to start level " + std::to_string(level) + " (the energy screen was asked for)");
    }
    nextLevelRunning = false;
    std::printf("level %d started\n", level);
    std::fflush(stdout);

    playlevel::Result result;
    result.level = level;
    float timeLeft = game.GameTime;
    bool levelShot = index > 0;
    // 300 frames in, 5 s at 60 frames per second, so the picture shows a level under way. Only the
    // session's first level (index 0) is pictured.
    const long shotFrame = world.clock().FrameCount() + 300;
    // Used again after each revive. It reads revives by reference, so the baseline must be raised
    // before the next wait or the old revive screen would end it at once. The time left is the one
    // from the last poll that found the level running.
    auto ended = [&] {
        if (!game.IsOver)
            timeLeft = game.GameTime;
        if (!levelShot && world.clock().FrameCount() >= shotFrame) {
            Shot("level");
            levelShot = true;
        }
        return game.IsOver || ui.OpenCount("ReviveUI_UIView") > revives;
    };
    const auto* record = ConfigManager::Instance().levelInfoDic().Find(level);
    // The level's own time plus two minutes of slack: 180 s gives 300 s, or 18000 frames; without
    // a record it is 420 s. Each revive gets the whole budget again.
    const double budget = (record ? record->time : 300) + 120.0;
    if (!RunUntil(ended, "level " + std::to_string(level) + " to end", budget))
        return false;

    // The end: the built-in player answers the screens; a revive sends the level on. The
    // score and the kind of end are read when the settlement is asked for (a next level clears
    // them).
    int endScore = 0;
    GameSettlementEnum endKind = GameSettlementEnum::Lose_TimeDown;
    bool settled = false;
    bool noEnergyAfter = false;
    // One turn per end of the level: a revive plays on to the next end and goes round again, while
    // the menu, a new level or missing energy leaves the loop.
    for (;;) {
        LevelEndSeen seen;
        seen.goHome = last;
        bool endShot = index > 0;
        EndAnswer answer = EndAnswer::Waiting;
        auto answered = [&] {
            seen.revivesAsked = ui.OpenCount("ReviveUI_UIView") - revives;
            seen.settlementsAsked = ui.OpenCount("SettlementUI_UIView") - settlements;
            // Must come before AnswerEndOfLevel, which tells a new level from a revive by these
            // counts. The settled flag keeps later polls from overwriting the score with the next
            // level's.
            if (seen.settlementsAsked > 0 && !settled) {
                settled = true;
                endScore = game.Score;
                endKind = game.Settlement();
            }
            // A prefix test: the picture is taken once the built-in player's next tap is on the
            // settlement, while that screen still shows.
            if (!endShot && endoflevel::NextTap().rfind("SettlementUI_UIView/", 0) == 0) {
                Shot("end");
                endShot = true;
            }
            answer = AnswerEndOfLevel(seen);
            // The way on (next level, replay) found no energy: the energy screen stands over
            // the settlement and nothing more happens by itself.
            noEnergyAfter = seen.settlementsAsked > 0 && ui.OpenCount("GetFrequencyUI_UIView") > energyScreens;
            return answer != EndAnswer::Waiting || noEnergyAfter;
        };
        if (!RunUntil(answered, "the end of level " + std::to_string(level), 300))
            return false;
        if (noEnergyAfter)
            break;
        if (answer != EndAnswer::Revived) {
            nextLevelRunning = answer == EndAnswer::NextLevelStarted;
            break;
        }
        std::printf("level %d revived: time left %.1f s\n", level, game.GameTime);
        std::fflush(stdout);
        revives = ui.OpenCount("ReviveUI_UIView");
        if (!RunUntil(ended, "level " + std::to_string(level) + " to end", budget))
            return false;
    }

    // A win needs both signs: after level 7 the settlement must say Win and the player's level
    // must have gone past 7.
    result.won = endKind == GameSettlementEnum::Win && pd.GetPlayerLevel() > level;
    result.how = result.won ? "won" : endKind == GameSettlementEnum::Lose_Boom ? "bomb" : "time up";
    result.score = endScore;
    result.timeLeft = timeLeft;
    (result.won ? won : lost) += 1;
    std::printf("%s\n", result.Line().c_str());
    std::fflush(stdout);
    // Checked after the result is counted and printed, since the level itself was played to its
    // end; only the way on failed.
    if (noEnergyAfter)
        return Fail("no energy left to start level " + std::to_string(pd.GetPlayerLevel()) +
                    " (the energy screen was asked for)");
    return true;
}

// When the last level did not end at the menu, the remaining screens are cleared and the menu is
// opened directly. Either way it waits for the opening animation.
bool Driver::GoHome()
{
    UIManager& ui = UIManager::Instance();
    if (!ui.GetShowingUI<MainMenu_UIView>()) {
        ui.ClearAll();
        ui.OpenUI<MainMenu_UIView>();
    }
    return RunUntil(MenuReady, "the main menu", 30);
}

// The first line reads the texts on the menu and the second the account's values, so a difference
// between them can be seen. Without a menu the texts are empty.
void Driver::PrintSummary() const
{
    auto* menu = UIManager::Instance().GetShowingUI<MainMenu_UIView>();
    auto* com = menu ? dynamic_cast<Menu::GUI_MainMenu*>(menu->MainCom()) : nullptr;
    std::printf("session: %d levels played, %d won, %d lost; the menu shows \"%s\" and energy %s\n", won + lost, won,
                lost, com ? com->m_StarBtn->title().c_str() : "",
                com ? com->m_FrequencyCom->m_FrequencyNum->text().c_str() : "");
    std::printf("account: level %d, energy %d\n", UserInfo::CurLevel, UserInfo::Strength);
    std::fflush(stdout);
}

int Driver::Run()
{
    // The built-in player lives for the whole session: it plays while a level runs and answers
    // the end-of-level screens (a revive by the advert when one is offered).
    engine::GameObject& player = world.CreateObject("SessionPlayer");
    AutoPlayer& autoPlayer = player.AddComponent<AutoPlayer>();
    autoPlayer.BoardCovered = [] { return endoflevel::ScreenShowing(); };
    autoPlayer.GuidedPair = guideplayer::HandMove;  // level 1: the tutorial's hand shows the pair
    EndOfLevelPlayer& answers = player.AddComponent<EndOfLevelPlayer>();
    answers.Choices.reviveByAdvert = true;
    // main sets this closer when it installs the desktop host, which therefore has to happen
    // before the session runs.
    answers.CloseAdvert = playlevel::AdvertCloser;
    bool ok = Loading();
    // With three levels, i = 2 is the last and is told to end at the menu. With zero levels the
    // loop is skipped and GoHome follows loading.
    for (int i = 0; ok && i < options.levels; ++i)
        ok = PlayOne(i, i + 1 == options.levels);
    ok = ok && GoHome();
    // Closing the game makes the current wait fail, but it is an ordinary end: the levels so far
    // are reported and the exit code is 0.
    if (!ok && world.CloseRequested()) {
        std::printf("session: closed after %d levels (%d won, %d lost)\n", won + lost, won, lost);
        std::fflush(stdout);
        return 0;
    }
    if (ok)
        PrintSummary();
    if (!ok) {
        std::fprintf(stderr, "vossik: session stopped: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int Run(engine::World& world, engine::Platform& platform, engine::Renderer* renderer, const Options& options)
{
    Driver d(world, platform, renderer, options);
    return d.Run();
}

}  // namespace session
