/*
 * Takes one desktop host through an interstitial, a rewarded video and a banner, draws each state
 * off screen and reads single pixels back. The adverts share one world, so a full-screen one is
 * closed and a few frames are stepped before the next is shown. Waiting times come from the host's
 * options, so the checks follow when those change.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/World.h"
#include "engine/render/Renderer.h"
#include "host/DesktopHost.h"
#include "host/DesktopHostView.h"

using namespace host;
namespace fs = std::filesystem;

namespace {
struct Pixel {
    int r, g, b;
};
// Reads one pixel of a picture stored row by row with four bytes each; x and y must lie inside it.
// At width 540, x 10 and y 2 give (2 * 540 + 10) * 4 = 4360, the index of the red byte.
Pixel At(const std::vector<uint8_t>& rgba, int w, int x, int y)
{
    size_t i = (static_cast<size_t>(y) * w + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
}
}  // namespace

// Renders each simulated advert headless, keeps the pictures in build/screenshots for a look,
// and checks the parts a player relies on: the white product card, the close button only once
// it may be pressed, the banner strip at the bottom.
TEST(AdvertScreen, EachAdvertDrawsAsAPhoneAdvertScreen)
{
    fs::path data = fs::temp_directory_path() / ("vossik-adshot-" + std::to_string(getpid()));
    fs::create_directories(data);
    fs::create_directories("screenshots");
    engine::World world;
    auto renderer = engine::Renderer::CreateHeadless(540, 960);
    ASSERT_TRUE(renderer);
    // The input takes the picture's size, so CloseButtonRect can be used directly as pixel
    // positions.
    world.input().screenSize = renderer->OutputSize();
    DesktopHostOptions o;
    o.dataDir = data.string();
    o.adsReadyAtOnce = true;
    auto& h = DesktopHost::Install(world, o);
    AttachHostView(h, *renderer);
    h.gameIsReady();
    world.Step();

    // Draws a new frame before saving and reading, so the picture shows the state after the last
    // step.
    auto shoot = [&](const std::string& name) {
        renderer->RenderFrame();
        renderer->SavePng("screenshots/" + name + ".png");
        int w = 0, hh = 0;
        auto px = renderer->ReadPixels(&w, &hh);
        return std::make_tuple(px, w, hh);
    };

    h.showInterstitialAd();
    world.StepFrames(10);
    auto [early, w, hgt] = shoot("advert_interstitial_early");
    engine::Rect close = h.CloseButtonRect();
    Pixel card = At(early, w, static_cast<int>(w * 0.12f), static_cast<int>(hgt * 0.45f));
    // The three channels have to add up to more than 720 of the possible 765.
    EXPECT_GT(card.r + card.g + card.b, 3 * 240) << "the product card is white";
    Pixel closeEarly = At(early, w, static_cast<int>(close.x + close.w / 2), static_cast<int>(close.y + close.h / 2));
    world.StepSeconds(o.interstitialCloseAfter);
    auto [late, w2, h2] = shoot("advert_interstitial_closable");
    Pixel closeLate = At(late, w2, static_cast<int>(close.x + close.w / 2 + close.w * 0.2f),
                         static_cast<int>(close.y + close.h / 2 + close.w * 0.2f));
    EXPECT_NE(closeEarly.r, closeLate.r) << "the close button appears only after a while";
    // PressClose refuses while the button is not there yet, so this also checks that the wait was
    // long enough.
    ASSERT_TRUE(h.PressClose());
    world.StepFrames(3);

    h.showRewardedAd();
    world.StepSeconds(2.0);
    shoot("advert_rewarded");
    world.StepSeconds(o.rewardedSeconds);
    shoot("advert_rewarded_done");
    ASSERT_TRUE(h.PressClose());
    world.StepFrames(3);

    h.showBannerAd();
    world.StepFrames(2);
    ASSERT_TRUE(h.BannerVisible());
    auto [banner, w3, h3] = shoot("advert_banner");
    // Ten pixels above the bottom edge, inside the banner; the second sample is taken at half the
    // height.
    Pixel strip = At(banner, w3, w3 / 3, h3 - 10);
    Pixel above = At(banner, w3, w3 / 3, h3 / 2);
    EXPECT_GT(strip.r, 200);
    EXPECT_LT(above.r, 50);  // the game's (black, here) screen stays uncovered above the strip
    fs::remove_all(data);
}
