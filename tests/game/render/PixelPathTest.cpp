// The cached software path (pictures scaled once per drawn size, one-colour pieces filled, our own
// compositor) against SDL's software renderer, drawing the same frames from the same inputs in
// the same run: the busiest stage, every component of the gallery and the advert screens.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/KeyValueStore.h"
#include "engine/World.h"
#include "engine/platform/Platform.h"
#include "engine/render/Renderer.h"
#include "game/entry/PlayLevel.h"
#include "game/level/ControlManager.h"
#include "game/level/MapManager.h"
#include "game/playerdata/BackGroundInfo.h"
#include "game/playerdata/PlayerDataManager.h"
#include "game/stage/GameViewManager.h"
#include "game/stage/LineDrawer.h"
#include "game/ui/UIBindingRegistry.h"
#include "game/ui/UIManager.h"
#include "host/DesktopHost.h"
#include "host/DesktopHostView.h"
#include "uikit/GImage.h"
#include "uikit/GRoot.h"
#include "uikit/UIPackage.h"
#include "uikit/UIRenderer.h"

namespace fs = std::filesystem;

namespace {

constexpr double kMaxRmse = 0.005;  // of full scale, over the colour channels

// Root mean square difference of two RGBA frames' colours, 0 … 1.
double Rmse(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    if (a.size() != b.size() || a.empty())
        return 1;
    double sum = 0;
    for (size_t i = 0; i < a.size(); i += 4)
        for (size_t c = 0; c < 3; ++c) {
            const double d = (static_cast<double>(a[i + c]) - b[i + c]) / 255.0;
            sum += d * d;
        }
    return std::sqrt(sum / (a.size() / 4 * 3));
}

// The frame as it is now, drawn once by SDL's renderer and once by the cached path. The cached
// path hands its shapes to SDL's rasteriser here too: its own are anti-aliased, which no hard
// edge matches (against SDL's they differ by 0.9 % on the advert screens, 0.5 % on the stage,
// all of it on the shapes' edges); the shape tests hold them to an exact rasterisation.
double Compare(engine::Renderer& r)
{
    r.SetPixelPath(engine::PixelPath::Sdl);
    r.RenderFrame();
    const auto reference = r.ReadPixels();
    if (const char* dir = std::getenv("VOSSIK_PIXELPATH_DUMP"))
        r.SavePng(std::string(dir) + "/last_sdl.png");
    r.SetPixelPath(engine::PixelPath::Cached);
    r.SetShapeMasks(false);
    r.RenderFrame();
    r.SetShapeMasks(true);
    if (const char* dir = std::getenv("VOSSIK_PIXELPATH_DUMP"))
        r.SavePng(std::string(dir) + "/last_cached.png");
    return Rmse(reference, r.ReadPixels());
}

// The game stage on the largest board of the table, headless at 1080 × 1920.
struct Stage {
    engine::World world{engine::WorldOptions{true, 1.0 / 60.0, true, 80}};
    const fs::path storePath =
        fs::temp_directory_path() / ("vossik-pixelpath-" + std::to_string(getpid()) + ".sqlite");
    std::unique_ptr<engine::KeyValueStore> store;
    std::unique_ptr<engine::Platform> platform = engine::CreateHeadlessPlatform();
    std::unique_ptr<engine::Renderer> renderer = engine::Renderer::CreateHeadless(1080, 1920);
    std::string error;

    bool Start()
    {
        fs::remove(storePath);
        store = std::make_unique<engine::KeyValueStore>(storePath.string());
        world.SetStore(store.get());
        return renderer && playlevel::PrepareStage(world, *platform, renderer.get(), error) &&
               playlevel::StartLevel(80, false, error);
    }
    ~Stage() { fs::remove(storePath); }
};

}  // namespace

TEST(PixelPath, BusiestStageMatchesSdlsRenderer)
{
    Stage stage;
    ASSERT_TRUE(stage.Start()) << stage.error;
    engine::World& world = stage.world;
    auto& renderer = stage.renderer;
    for (int i = 0; i < 90; ++i)
        world.Step();
    EXPECT_LT(Compare(*renderer), kMaxRmse) << "the settled board";
    // A link line with its stars and the whole board gliding in a shift.
    LineDrawer::Instance().DrawLine({1, 1}, {6, 10}, LineLinkType::TwoPoint, {1, 0}, {6, 0}, false);
    MapManager::Instance().MergeMapByDir(MergeDirEnum::Left);
    for (int i = 0; i < 12; ++i) {
        world.Step();
        const double e = Compare(*renderer);
        EXPECT_LT(e, kMaxRmse) << "frame " << i << " of the shift";
    }
    // Retained frames through more of the shift and a new line: each drawn from its dirty regions
    // only, the last one equal to the frame drawn whole.
    LineDrawer::Instance().DrawLine({1, 1}, {6, 10}, LineLinkType::TwoPoint, {1, 0}, {6, 0}, false);
    long fewest = 1080L * 1920;
    for (int i = 0; i < 30; ++i) {
        world.Step();
        renderer->RenderFrame();
        fewest = std::min(fewest, renderer->Stats().redrawnPixels);
    }
    EXPECT_LT(fewest, 1080L * 1920 / 2) << "frames redraw what changed, not the whole screen";
    const auto retained = renderer->ReadPixels();
    renderer->SetRetained(false);
    renderer->RenderFrame();
    EXPECT_LT(Rmse(retained, renderer->ReadPixels()), 1e-4);
    renderer->SetRetained(true);
    EXPECT_GT(renderer->Stats().composited, 100) << "the tiles go through the compositor";
    EXPECT_GT(renderer->Stats().scaledCopies, 0u);
}

// The static layer (background, board frame and bars kept composited) under retained frames
// gives the frame drawn whole: while stars fly over it, after the chosen background changes
// beneath the board and after the tiles change their skin.
TEST(PixelPath, StaticLayerMatchesWholeFrames)
{
    Stage stage;
    ASSERT_TRUE(stage.Start()) << stage.error;
    engine::World& world = stage.world;
    auto& renderer = stage.renderer;
    long restored = 0;
    auto run = [&](int frames) {
        restored = 0;
        for (int i = 0; i < frames; ++i) {
            world.Step();
            renderer->RenderFrame();
            restored = std::max(restored, renderer->Stats().restoredPixels);
        }
    };
    auto whole = [&] {
        const auto kept = renderer->ReadPixels();
        renderer->SetRetained(false);
        renderer->RenderFrame();
        const double e = Rmse(kept, renderer->ReadPixels());
        renderer->SetRetained(true);
        return e;
    };
    run(150);
    EXPECT_GT(renderer->Stats().staticDraws, 2) << "the background and the board frame stand still";
    LineDrawer::Instance().DrawLine({1, 1}, {6, 10}, LineLinkType::TwoPoint, {1, 0}, {6, 0}, false);
    run(30);
    EXPECT_GT(restored, 0) << "the stars' regions start from the static layer";
    EXPECT_LT(whole(), 1e-4) << "stars in flight";

    run(60);
    auto& backs = PlayerDataManager::Instance().backGroundInfo();
    backs.OnChangeBack(backs.CurBackGround() == 2 ? 3 : 2);
    run(5);
    EXPECT_LT(whole(), 1e-4) << "another background";

    run(60);
    ControlManager::Instance().AddInstruct(InstructEnum::ChangeSkin);
    run(90);
    EXPECT_LT(whole(), 1e-4) << "another skin";
}

TEST(PixelPath, EveryGalleryComponentMatchesSdlsRenderer)
{
    engine::World world;
    const auto storePath = fs::temp_directory_path() / ("vossik-pixelpath-ui-" + std::to_string(getpid()) + ".sqlite");
    fs::remove(storePath);
    engine::KeyValueStore store(storePath.string());
    world.SetStore(&store);
    world.input().screenSize = {1080, 1920};
    auto renderer = engine::Renderer::CreateHeadless(1080, 1920);
    ASSERT_TRUE(renderer);
    renderer->SetClearColor(engine::Color::FromHex(0x3b2470));
    auto& root = uikit::GRoot::Instance();
    root.ApplyWindowSize(world.input().screenSize);
    UIManager::Instance().LoadABPackage();
    uikit::UIRenderer::Attach(*renderer);
    int compared = 0;
    double worst = 0;
    std::string worstName;
    for (auto& cls : uibind::ComponentClasses()) {
        if (!uikit::UIPackage::GetByName(cls.package))
            continue;
        auto com = cls.createInstance();
        auto back = std::make_unique<uikit::GGraph>();
        back->DrawRect(root.width(), root.height(), 0, {}, engine::Color::FromHex(0x4b2c83));
        root.AddChild(std::move(back));
        if (com->width() == UIManager::designWidth && com->height() == UIManager::designHeight)
            com->SetSize(root.width(), root.height());
        else
            com->SetPosition((root.width() - com->width()) / 2, (root.height() - com->height()) / 2);
        root.AddChild(std::move(com));
        world.Step();
        const double e = Compare(*renderer);
        if (e > worst) {
            worst = e;
            worstName = cls.package + "/" + cls.className;
        }
        ++compared;
        // VOSSIK_PIXELPATH_DUMP=DIR keeps both pictures of a component that differs too much.
        if (const char* dir = std::getenv("VOSSIK_PIXELPATH_DUMP"); dir && e > kMaxRmse) {
            const std::string base = std::string(dir) + "/" + cls.className;
            renderer->SavePng(base + "_cached.png");
            renderer->SetPixelPath(engine::PixelPath::Sdl);
            renderer->RenderFrame();
            renderer->SavePng(base + "_sdl.png");
            renderer->SetPixelPath(engine::PixelPath::Cached);
        }
        root.RemoveChildren();
        world.Step();
    }
    EXPECT_GT(compared, 20);
    EXPECT_LT(worst, kMaxRmse) << worstName;
    root.RemoveChildren();
    world.Step();
    fs::remove(storePath);
}

TEST(PixelPath, AdvertScreensMatchSdlsRenderer)
{
    const fs::path data = fs::temp_directory_path() / ("vossik-pixelpath-ads-" + std::to_string(getpid()));
    fs::create_directories(data);
    engine::World world;
    auto renderer = engine::Renderer::CreateHeadless(1080, 1920);
    ASSERT_TRUE(renderer);
    world.input().screenSize = renderer->OutputSize();
    host::DesktopHostOptions o;
    o.dataDir = data.string();
    o.adsReadyAtOnce = true;
    auto& h = host::DesktopHost::Install(world, o);
    host::AttachHostView(h, *renderer);
    h.gameIsReady();
    world.Step();
    h.showInterstitialAd();
    world.StepFrames(10);
    EXPECT_LT(Compare(*renderer), kMaxRmse) << "interstitial";
    world.StepSeconds(o.interstitialCloseAfter);
    EXPECT_LT(Compare(*renderer), kMaxRmse) << "interstitial, closable";
    ASSERT_TRUE(h.PressClose());
    world.StepFrames(3);
    h.showRewardedAd();
    world.StepSeconds(2.0);
    EXPECT_LT(Compare(*renderer), kMaxRmse) << "rewarded";
    world.StepSeconds(o.rewardedSeconds);
    ASSERT_TRUE(h.PressClose());
    world.StepFrames(3);
    h.showBannerAd();
    world.StepFrames(2);
    EXPECT_LT(Compare(*renderer), kMaxRmse) << "banner";
    fs::remove_all(data);
}
