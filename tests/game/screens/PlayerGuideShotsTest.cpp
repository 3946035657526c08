// Screenshots of the tutorial's guides and the help screen reached in the real game loop: the
// hand on level 1, both error pictures, the bomb's and the hammer's explanations, a prop guide
// and two help pages, at 9:16, 9:21 and 3:4 in the five languages, written to
// build/screenshots/guide. They are for looking at; the test checks every guide was reached and
// its text stays on the screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <unistd.h>

#include "engine/KeyValueStore.h"
#include "engine/World.h"
#include "engine/platform/Platform.h"
#include "engine/render/Renderer.h"
#include "game/board/Tile.h"
#include "game/entry/PlayLevel.h"
#include "game/level/MapManager.h"
#include "game/localisation/PlatformLanguage.h"
#include "game/playerdata/PlayerSettingComponent.h"
#include "game/screens/ModelViewsUI.h"
#include "game/screens/ingame/PlayerGuideUI_UIView.h"
#include "game/screens/menu/GuideUI_UIView.h"
#include "game/stage/GameViewManager.h"
#include "game/ui/UIManager.h"
#include "game/ui/bindings/GameStage/GameStageBinder.h"
#include "game/ui/bindings/Menu/MenuBinder.h"
#include "uikit/GRoot.h"

namespace {

using Type = PlayerGuideUI_UIView::GuideType;

struct Aspect {
    const char* name;
    int w, h;
};

class GuideShots {
public:
    GuideShots(const Aspect& a, const std::string& lang) : aspect(a), tag(lang.substr(0, 2))
    {
        PlatformLanguage::SetOverride(lang);
        storeFile = std::filesystem::temp_directory_path() / ("vossik-guideshots-" + std::to_string(::getpid()) + ".sqlite");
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
        dir = std::filesystem::path("screenshots/guide") / a.name;
        std::filesystem::create_directories(dir);
    }
    ~GuideShots()
    {
        PlatformLanguage::SetOverride({});
        renderer.reset();
        world.reset();
        store.reset();
        std::filesystem::remove(storeFile);
    }

    bool Until(const std::function<bool()>& done, double limit)
    {
        for (double t = 0; t < limit; t += 1.0 / 60) {
            if (done())
                return true;
            world->Step();
        }
        return done();
    }
    static int Shown()
    {
        auto* v = UIManager::Instance().GetShowingUI<PlayerGuideUI_UIView>();
        return v ? v->GuideTypeShown() : -1;
    }
    static void TapTile(int id)
    {
        const Tile* t = MapManager::Instance().GetTile(id);
        GameViewManager::Instance().OnTileClick(t->X, t->Y);
    }
    void Shot(const std::string& what, std::initializer_list<uikit::GObject*> texts = {})
    {
        renderer->RenderFrame();
        std::string error;
        EXPECT_TRUE(renderer->SavePng((dir / (what + "_" + tag + ".png")).string(), &error)) << error;
        const auto& root = uikit::GRoot::Instance();
        for (uikit::GObject* t : texts) {
            const engine::Rect b = t->RootBounds();
            EXPECT_GE(b.x, -2) << what << " " << aspect.name << " " << t->name;
            EXPECT_GE(b.y, -2) << what << " " << aspect.name << " " << t->name;
            EXPECT_LE(b.x + b.w, root.width() + 2) << what << " " << aspect.name << " " << t->name;
            EXPECT_LE(b.y + b.h, root.height() + 2) << what << " " << aspect.name << " " << t->name;
        }
    }
    Menu::GUI_PlayerGuideUI& Com() { return *UIManager::Instance().GetShowingUI<PlayerGuideUI_UIView>()->GuideUI(); }

    Aspect aspect;
    std::string tag;
    std::filesystem::path storeFile;
    std::unique_ptr<engine::KeyValueStore> store;
    std::unique_ptr<engine::World> world;
    std::unique_ptr<engine::Platform> platform;
    std::unique_ptr<engine::Renderer> renderer;
    std::filesystem::path dir;
    bool ready = false;
};

void ShootAll(const Aspect& a, const std::string& lang)
{
    GuideShots s(a, lang);
    if (!s.ready)
        return;
    std::string error;
    ASSERT_TRUE(playlevel::StartLevel(1, false, error)) << error;
    const int pairs[][2] = {{1, 2}, {3, 4}, {6, 5}, {8, 7}, {10, 9}};
    for (int step = 0; step < 5; ++step) {
        ASSERT_TRUE(s.Until([] { return GuideShots::Shown() == Type::Move; }, 3)) << step;
        if (step == 0) {
            s.world->StepSeconds(0.9);  // the hand on its way from tile 1 to tile 2
            s.Shot("move", {s.Com().m_GuideMoveDesc});
        }
        GuideShots::TapTile(pairs[step][0]);
        GuideShots::TapTile(pairs[step][1]);
        if (step >= 3) {
            s.world->StepSeconds(0.4);
            ASSERT_EQ(GuideShots::Shown(), Type::Error);
            s.Shot(step == 3 ? "errorA" : "errorB", {s.Com().m_GuideMoveDesc});
        }
    }
    PlayerSettingComponent::SaveSetting(PlayerSettingEnum::PlyerGuideLevel, 3);
    ASSERT_TRUE(playlevel::StartLevel(4, false, error)) << error;
    ASSERT_TRUE(s.Until([] { return GuideShots::Shown() == Type::TileInfo; }, 1.2));
    s.world->StepSeconds(0.5);
    s.Shot("tile_bomb", {s.Com().m_GuideDescTop->visible() ? s.Com().m_GuideDescTop : s.Com().m_GuideDescBottom});
    UIManager::Instance().CloseUI<PlayerGuideUI_UIView>();
    ASSERT_TRUE(s.Until([] { return GuideShots::Shown() == Type::Prop; }, 0.5));
    s.world->StepSeconds(0.3);
    s.Shot("prop_bombclear", {UIManager::Instance().GetShowingUI<PlayerGuideUI_UIView>()->PropBar()->m_TipText});
    ASSERT_TRUE(playlevel::StartLevel(6, false, error)) << error;
    ASSERT_TRUE(s.Until([] { return GuideShots::Shown() == Type::TileInfo; }, 1.2));
    s.world->StepSeconds(0.3);
    s.Shot("tile_hammer", {s.Com().m_GuideDescTop->visible() ? s.Com().m_GuideDescTop : s.Com().m_GuideDescBottom});
    UIManager::Instance().CloseUI<PlayerGuideUI_UIView>();

    auto* help = UIManager::Instance().OpenUI<GuideUI_UIView>();
    ASSERT_NE(help, nullptr);
    s.world->StepSeconds(0.5);
    s.Shot("help_props", {help->GuideUI()->m_DescText});
    uikit::GRoot::Instance().SimulateClick(help->GuideUI()->m_PageRight->LocalToRoot({50, 50}));
    s.world->StepSeconds(0.2);
    s.Shot("help_rules", {help->GuideUI()->m_PageText});
}

TEST(PlayerGuideShots, EveryAspectInEnglish)
{
    for (const Aspect& a : {Aspect{"9x16", 1080, 1920}, Aspect{"9x21", 1080, 2520}, Aspect{"3x4", 1440, 1920}})
        ShootAll(a, "en_US");
}

TEST(PlayerGuideShots, TheOtherLanguagesAtNineBySixteen)
{
    for (const char* lang : {"id_ID", "ja_JP", "ko_KR", "ru_RU"})
        ShootAll(Aspect{"9x16", 1080, 1920}, lang);
}

}  // namespace
