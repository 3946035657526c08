#include "game/entry/PlayLevel.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "engine/World.h"
#include "engine/platform/Platform.h"
#include "engine/render/Renderer.h"
#include "engine/resources/ResourceStore.h"
#include "game/config/ConfigManager.h"
#include "game/infra/AssetBundleManager.h"
#include "game/infra/Dbg.h"
#include "game/infra/Format.h"
#include "game/level/AutoPlayer.h"
#include "game/level/GameManager.h"
#include "game/net/UserInfo.h"
#include "game/playerdata/PlayerSettingComponent.h"
#include "game/screens/ingame/EndOfLevelPlayer.h"
#include "game/screens/ingame/SettlementUI_UIView.h"
#include "game/stage/GameStage_UIView.h"
#include "game/stage/StageBoardView.h"
#include "game/stage/StagePictures.h"
#include "game/ui/UIManager.h"
#include "game/ui/UIRendering.h"

namespace playlevel {
namespace {

std::optional<Result>& EndSlot()
{
    static std::optional<Result> r;
    return r;
}

void Frame(engine::World& world, engine::Platform& platform)
{
    const double dt = platform.BeginFrame(world);
    if (world.QuitRequested())
        return;
    world.Step(dt);
    platform.EndFrame(world);
}

// Watches the clock while the level runs, so the time left at a win is known after the win
// sequence has turned it into bonus stars, and prints the result line the frame the settlement
// screen opens.
class LevelWatch : public engine::Component {
public:
    float timeLeft = 0;
    bool settlementShown = false;
    void Update() override
    {
        const GameManager& game = GameManager::Instance();
        if (!game.IsOver)
            timeLeft = game.GameTime;
        const SettlementUI_UIView* settlement = UIManager::Instance().GetShowingUI<SettlementUI_UIView>();
        if (settlement && !settlementShown) {
            Result r;
            const GameSettlementEnum kind = settlement->SettlementType();
            r.won = kind == GameSettlementEnum::Win;
            r.how = r.won ? "won" : kind == GameSettlementEnum::Lose_Boom ? "bomb" : "time up";
            r.level = game.LevelId;
            r.score = game.Score;
            r.timeLeft = r.won ? timeLeft : 0;
            EndSlot() = r;
            std::printf("%s\n", r.Line().c_str());
            std::fflush(stdout);
        }
        settlementShown = settlement != nullptr;
    }
};

engine::Handle<LevelWatch> watch;

}  // namespace

std::string Result::Line() const
{
    if (won)
        return fmtx::Format("level {0} won: score {1}, time left {2:f1} s", level, score, timeLeft);
    return fmtx::Format("level {0} lost ({1}): score {2}, time left {3:f1} s", level, how, score, timeLeft);
}

const std::optional<Result>& Ended() { return EndSlot(); }

bool Settled()
{
    if (!Ended())
        return false;
    const SettlementUI_UIView* settlement = UIManager::Instance().GetShowingUI<SettlementUI_UIView>();
    return !settlement || !settlement->OnSettlementAni();
}

bool PrepareStage(engine::World& world, engine::Platform& platform, engine::Renderer* renderer, std::string& error)
{
    stage::InstallBoardView();
    PlayerSettingComponent::InitData();
    ConfigManager::Instance().LoadAllConfig();
    if (ConfigManager::Instance().levelInfoDic().empty()) {
        error = "the level table is empty or missing";
        return false;
    }
    AssetBundleManager& packs = AssetBundleManager::Instance();
    packs.Load();
    // The packs are read off the main thread; a headless frame takes no time, so give the
    // readers a moment between frames (at most about a minute in all).
    for (int i = 0; i < 60000 && packs.IsLoading(); ++i) {
        Frame(world, platform);
        if (platform.Headless())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (world.QuitRequested()) {
            error = "quit while loading the asset packs";
            return false;
        }
    }
    if (!packs.IsInited()) {
        error = "the asset packs could not be read from the streaming-assets folder";
        return false;
    }
    // The stage's picture lookup goes in front of the UI manager's own.
    UIManager::Instance();
    stagepictures::Install();
    uirendering::Attach(world, renderer);
    UIManager::Instance().LoadABPackage();
    return true;
}

bool StartLevel(int level, bool autoplay, std::string& error)
{
    EndSlot().reset();
    if (!ConfigManager::Instance().levelInfoDic().Find(level)) {
        error = fmtx::Format("there is no level {0} in the level table", level);
        return false;
    }
    // Props unlock by the player's level: play as a player who has reached this one.
    if (UserInfo::CurLevel < level)
        UserInfo::CurLevel = level;
    if (!UIManager::Instance().OpenUI<GameStage_UIView>()) {
        error = "the game stage could not be built from the GameStage package";
        return false;
    }
    GameManager& game = GameManager::Instance();
    // No server here: the pass raises the player's level as the server's answer would.
    game.OfflinePass = [](int32_t, std::function<void()> done) {
        UserInfo::CurLevel += 1;
        done();
    };
    game.StartGame(level);
    if (game.LevelId != level) {
        error = fmtx::Format("level {0} cannot be played (see the log)", level);
        return false;
    }
    // One watch and one built-in player: those of an earlier start go.
    if (watch)
        watch->gameObject().Destroy();
    engine::GameObject& obj = engine::World::Current().CreateObject("PlayLevel");
    watch = &obj.AddComponent<LevelWatch>();
    if (autoplay) {
        obj.AddComponent<AutoPlayer>().BoardCovered = [] { return endoflevel::ScreenShowing(); };
        obj.AddComponent<EndOfLevelPlayer>().CloseAdvert = AdvertCloser;
    }
    return true;
}

int Run(engine::World& world, engine::Platform& platform, engine::Renderer* renderer, int level, bool autoplay,
        long maxFrames)
{
    std::string error;
    if (!PrepareStage(world, platform, renderer, error) || !StartLevel(level, autoplay, error)) {
        std::fprintf(stderr, "vossik: %s\n", error.c_str());
        return 1;
    }
    // A person at the window plays on from the settlement; automation stops once it is settled.
    const bool playOn = !platform.Headless() && !autoplay;
    for (long n = 0; (maxFrames < 0 || n < maxFrames) && !world.QuitRequested() && (playOn || !Settled()); ++n)
        Frame(world, platform);
    if (!Ended()) {
        std::printf("level %d not finished: score %d, time left %.1f s\n", level, GameManager::Instance().Score,
                    GameManager::Instance().GameTime);
        return 4;
    }
    return Ended()->won ? 0 : 3;
}

}  // namespace playlevel
