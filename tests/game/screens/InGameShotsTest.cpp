// Screenshots of the end-of-level screens reached in the real game loop: a won level mid-way
// through its reward sequence, the revive offer, the time-out settlement and the pause screen,
// at 9:16, 9:21 and 3:4 and in the five languages, written to build/screenshots/ingame. They
// are for looking at; the test checks that every screen was reached and nothing of it leaves
// the screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <unistd.h>

#include "engine/KeyValueStore.h"
#include "engine/World.h"
#include "engine/platform/Platform.h"
#include "engine/render/Renderer.h"
#include "game/level/GameManager.h"
#include "game/net/UserInfo.h"
#include "game/playerdata/FreaquencyInfo.h"
#include "game/playerdata/PlayerDataManager.h"
#include "game/localisation/PlatformLanguage.h"
#include "game/screens/ModelViewsUI.h"
#include "game/screens/ingame/PauseUI_UIView.h"
#include "game/screens/ingame/ReviveUI_UIView.h"
#include "game/screens/ingame/SettlementUI_UIView.h"
#include "game/stage/GameStage_UIView.h"
#include "game/stage/GameViewManager.h"
#include "game/entry/PlayLevel.h"
#include "game/ui/UIManager.h"
#include "game/ui/bindings/GameStage/GameStageBinder.h"
#include "uikit/GRoot.h"

namespace {

struct Aspect {
    const char* name;
    int w, h;
};

class Shots {
public:
    Shots(const Aspect& a, const std::string& lang) : aspect(a)
    {
        PlatformLanguage::SetOverride(lang);
        storeFile = std::filesystem::temp_directory_path() / ("vossik-shots-" + std::to_string(::getpid()) + ".sqlite");
        std::filesystem::remove(storeFile);
        store = std::make_unique<engine::KeyValueStore>(storeFile.string());
        world = std::make_unique<engine::World>();
        world->SetStore(store.get());
        world->input().screenSize = {static_cast<float>(a.w), static_cast<float>(a.h)};
        platform = engine::CreateHeadlessPlatform();
        renderer = engine::Renderer::CreateHeadless(a.w, a.h);
        renderer->Attach(*world);
        renderer->SetDrawEveryFrame(false);
        screens::InstallModelViews();
        std::string error;
        ready = playlevel::PrepareStage(*world, *platform, renderer.get(), error);
        EXPECT_TRUE(ready) << error;
        dir = std::filesystem::path("screenshots/ingame") / a.name;
        std::filesystem::create_directories(dir);
        tag = lang.substr(0, 2);
    }
    ~Shots()
    {
        PlatformLanguage::SetOverride({});
        renderer.reset();
        world.reset();
        store.reset();
        std::filesystem::remove(storeFile);
    }

    void Seconds(double s) { world->StepSeconds(s); }
    bool Until(const std::function<bool()>& done, double limit)
    {
        for (double t = 0; t < limit; t += 1.0 / 60) {
            if (done())
                return true;
            world->Step();
        }
        return done();
    }
    void Shot(const std::string& what)
    {
        renderer->RenderFrame();
        std::string error;
        const auto file = dir / (what + "_" + tag + ".png");
        EXPECT_TRUE(renderer->SavePng(file.string(), &error)) << error;
        // Nothing of a screen's main panel reaches out of the screen.
        const auto& root = uikit::GRoot::Instance();
        const UIManager& ui = UIManager::Instance();
        for (BaseUIView* v : std::initializer_list<BaseUIView*>{
                 ui.GetShowingUI<SettlementUI_UIView>(), ui.GetShowingUI<ReviveUI_UIView>(), ui.GetShowingUI<PauseUI_UIView>()})
            if (v) {
                const engine::Rect b = v->MainCom()->GetChildAt(1)->RootBounds();
                EXPECT_GE(b.x, -2) << what << " " << aspect.name;
                EXPECT_GE(b.y, -2) << what << " " << aspect.name;
                EXPECT_LE(b.x + b.w, root.width() + 2) << what << " " << aspect.name;
                EXPECT_LE(b.y + b.h, root.height() + 2) << what << " " << aspect.name;
            }
    }

    Aspect aspect;
    std::filesystem::path storeFile;
    std::unique_ptr<engine::KeyValueStore> store;
    std::unique_ptr<engine::World> world;
    std::unique_ptr<engine::Platform> platform;
    std::unique_ptr<engine::Renderer> renderer;
    std::filesystem::path dir;
    std::string tag;
    bool ready = false;
};

void ShootAll(const Aspect& a, const std::string& lang)
{
    Shots s(a, lang);
    if (!s.ready)
        return;
    UIManager& ui = UIManager::Instance();
    GameManager& game = GameManager::Instance();
    std::string error;
    // An account as the server leaves it after a login: some cash, energy being refilled, and
    // level 9 paying the next cash reward.
    UserInfo::Usd = 1234;
    UserInfo::Strength = 4;
    UserInfo::MaxStrength = 5;
    UserInfo::LeftRecoverStrengthMilliseconds = 163000;
    UserInfo::RecoverStrengthMilliseconds = 300000;
    UserInfo::passRewardInfo.This = 9;
    UserInfo::passRewardInfo.Next = 9;
    UserInfo::passRewardInfo.Type = 2;
    UserInfo::passRewardInfo.Amount = 25;
    UserInfo::passRewardInfo.Multiple = 2;
    PlayerDataManager::Instance().freaquencyInfo().SyncGetTime();

    // A win with three stars, shot while the stars fly into the box panel.
    ASSERT_TRUE(playlevel::StartLevel(9, true, error)) << error;
    ASSERT_TRUE(s.Until([&] { return ui.GetShowingUI<SettlementUI_UIView>() != nullptr; }, 200));
    // The built-in player's pace sets the stars (three on a quiet machine); a win has at least one.
    EXPECT_GE(ui.GetShowingUI<SettlementUI_UIView>()->StarCount(), 1);
    s.Seconds(1.45);
    s.Shot("win");
    ui.ClearAll();
    s.Seconds(0.2);

    // Time out: the revive offer, then the lost level's settlement.
    ASSERT_TRUE(playlevel::StartLevel(9, false, error)) << error;
    s.Seconds(1.5);
    game.PauseSwitch(false);
    game.GameTime = 0.2f;
    ASSERT_TRUE(s.Until([&] { return ui.GetShowingUI<ReviveUI_UIView>() != nullptr; }, 2));
    s.Seconds(1.2);
    s.Shot("revive");
    ASSERT_TRUE(s.Until([&] { return ui.GetShowingUI<SettlementUI_UIView>() != nullptr; }, 8));
    s.Seconds(0.6);
    s.Shot("lose");
    ui.ClearAll();
    s.Seconds(0.2);

    // The pause screen over a level in play.
    ASSERT_TRUE(playlevel::StartLevel(9, false, error)) << error;
    s.Seconds(1.5);
    GameStage::GUI_StageTopCom* top = GameViewManager::Instance().TopComponent();
    ASSERT_NE(top, nullptr);
    uikit::GRoot::Instance().SimulateClick(
        top->m_StopBtn->LocalToRoot({top->m_StopBtn->width() / 2, top->m_StopBtn->height() / 2}));
    ASSERT_TRUE(s.Until([&] { return ui.GetShowingUI<PauseUI_UIView>() != nullptr; }, 1));
    s.Seconds(0.6);
    s.Shot("pause");
}

TEST(InGameShots, EveryAspectInEnglish)
{
    for (const Aspect& a : {Aspect{"9x16", 1080, 1920}, Aspect{"9x21", 1080, 2520}, Aspect{"3x4", 1440, 1920}})
        ShootAll(a, "en_US");
}

TEST(InGameShots, TheOtherLanguagesAtNineBySixteen)
{
    for (const char* lang : {"id_ID", "ja_JP", "ko_KR", "ru_RU"})
        ShootAll(Aspect{"9x16", 1080, 1920}, lang);
}

}  // namespace
