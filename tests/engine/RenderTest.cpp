/*
 * Draws small scenes without a window and checks the pixels, the statistics and the text
 * measurements that come out. Most tests hand a draw callback to the fixture's Frame, which
 * renders it once, and then look at single points. The tests of retained drawing add a layer that
 * stays and render it repeatedly, since they compare one frame with the one before. The text tests
 * skip themselves when the game font is missing. The chosen CJK face is shared by the whole
 * process, so the tests that change it end on Simplified Chinese.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "engine/World.h"
#include "engine/render/Compositor.h"
#include "engine/render/Renderer.h"
#include "engine/text/Fonts.h"

using namespace engine;

namespace {
struct Px {
    int r, g, b;
};

// Gives each test its own renderer of 100 × 100 pixels. The design size is the same, so the
// coordinates used for drawing are also the pixel coordinates that are checked.
class RenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        r = Renderer::CreateHeadless(100, 100);
        ASSERT_TRUE(r);
        r->SetDesignSize({100, 100});
    }
    // Reads the whole frame back on each call and picks one pixel out of rows of four bytes each:
    // (20, 50) at width 100 starts at byte (50 × 100 + 20) × 4 = 20080. The alpha is dropped.
    Px At(int x, int y)
    {
        int w = 0;
        auto px = r->ReadPixels(&w);
        const uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
        return {p[0], p[1], p[2]};
    }
    // The limits leave room for rounding and soft edges, so a pixel need not be exactly (255, 0,
    // 0).
    bool IsRed(int x, int y)
    {
        Px p = At(x, y);
        return p.r > 200 && p.g < 50 && p.b < 50;
    }
    // Renders one frame with draw as a layer and removes the layer again. The callback may
    // therefore capture locals by reference, and the next frame does not contain this one's
    // shapes.
    void Frame(std::function<void(Renderer&)> draw)
    {
        int id = r->AddLayer(0, std::move(draw));
        r->RenderFrame();
        r->RemoveLayer(id);
    }
    std::unique_ptr<Renderer> r;
};
}  // namespace

TEST(Affine2D, PlacementPutsThePivotOnThePositionAndRotatesClockwise)
{
    // A 10 × 10 box with its centre as pivot, at (50, 50), turned 90°: its top-left corner
    // (−5, −5 from the pivot) goes to the top-right as seen on the screen.
    Affine2D m = Affine2D::FromPlacement({50, 50}, {5, 5}, {1, 1}, 90);
    Vec2 c = m.Apply({5, 5});
    EXPECT_NEAR(c.x, 50, 1e-4);
    EXPECT_NEAR(c.y, 50, 1e-4);
    // With y pointing down, a clockwise quarter turn takes (x, y) to (−y, x). The offset (−5, −5)
    // becomes (5, −5), and adding the position (50, 50) gives (55, 45).
    Vec2 tl = m.Apply({0, 0});
    EXPECT_NEAR(tl.x, 55, 1e-4);
    EXPECT_NEAR(tl.y, 45, 1e-4);
    Vec2 back = m.Inverse().Apply(tl);
    EXPECT_NEAR(back.x, 0, 1e-4);
    EXPECT_NEAR(back.y, 0, 1e-4);
}

TEST_F(RenderTest, DesignSizeFitsIntoTheOutputCentred)
{
    // The scale is the smaller of 200 / 100 and 100 / 100, so 1, and the spare 100 px of width are
    // halved. Going back, output x = 150 is 150 − 50 = 100 in the design.
    auto wide = Renderer::CreateHeadless(200, 100);
    wide->SetDesignSize({100, 100});
    Vec2 o = wide->ViewTransform().Apply({0, 0});
    EXPECT_FLOAT_EQ(o.x, 50);  // bars of 50 px left and right
    EXPECT_FLOAT_EQ(o.y, 0);
    Vec2 d = wide->OutputToView({150, 100});
    EXPECT_FLOAT_EQ(d.x, 100);
    EXPECT_FLOAT_EQ(d.y, 100);
}

TEST_F(RenderTest, RotatedTintedImageAndClipLandWhereExpected)
{
    // White pixels, so that the tint alone decides the colour on the screen.
    std::vector<uint8_t> white(4 * 4 * 4, 255);
    auto tex = r->CreateTexture(4, 4, white.data(), "w");
    Frame([&](Renderer& rr) {
        ImageDraw how;
        how.tint = {1, 0, 0, 1};
        // A 60 × 10 bar centred at (50, 50), turned 90°: it becomes vertical.
        rr.DrawImage(*tex, {0, 0, 60, 10}, Affine2D::FromPlacement({50, 50}, {30, 5}, {1, 1}, 90), how);
    });
    // The turned bar covers x 45 to 55 and y 20 to 80. The point (25, 50) would be red only if the
    // bar had stayed horizontal.
    EXPECT_TRUE(IsRed(50, 25));
    EXPECT_TRUE(IsRed(50, 75));
    EXPECT_FALSE(IsRed(25, 50));

    Frame([&](Renderer& rr) {
        rr.PushClip({0, 0, 50, 100}, Affine2D::Identity());
        rr.FillRect({0, 0, 100, 100}, Affine2D::Identity(), {1, 0, 0, 1});
        rr.PopClip();
    });
    EXPECT_TRUE(IsRed(25, 50));
    EXPECT_FALSE(IsRed(75, 50));
    EXPECT_EQ(r->ClipDepth(), 0u);
}

TEST_F(RenderTest, FillsShowTheRightShare)
{
    std::vector<uint8_t> white(4 * 4 * 4, 255);
    auto tex = r->CreateTexture(4, 4, white.data(), "w");
    struct Case {
        FillMethod method;
        int origin;
        float amount;
        bool clockwise;
        std::vector<std::pair<int, int>> filled, empty;
    };
    // The points lie well inside or outside the filled part: 0.3 of 100 px ends at x = 30, between
    // 10 and 50. Origin 1 fills from the right for Horizontal and from the bottom for Vertical. In
    // the Radial90 case the shown half lies above the diagonal from the top-left corner, so (80,
    // 40) is filled and (40, 80) is not.
    const std::vector<Case> cases = {
        {FillMethod::Horizontal, 0, 0.3f, true, {{10, 50}}, {{50, 50}, {90, 50}}},
        {FillMethod::Horizontal, 1, 0.3f, true, {{90, 50}}, {{10, 50}, {50, 50}}},
        {FillMethod::Vertical, 1, 0.5f, true, {{50, 75}}, {{50, 25}}},
        // A quarter of a countdown ring from the top, clockwise: the top-right quadrant.
        {FillMethod::Radial360, 0, 0.25f, true, {{75, 25}}, {{25, 25}, {75, 75}, {25, 75}}},
        {FillMethod::Radial360, 0, 0.25f, false, {{25, 25}}, {{75, 25}, {75, 75}}},
        {FillMethod::Radial360, 0, 0.75f, true, {{75, 25}, {75, 75}, {25, 75}}, {{25, 25}}},
        {FillMethod::Radial360, 0, 0.0f, true, {}, {{75, 25}, {25, 75}}},
        {FillMethod::Radial180, 0, 0.5f, true, {{25, 60}}, {{75, 60}}},
        {FillMethod::Radial90, 1, 0.5f, true, {{80, 40}}, {{40, 80}}},
    };
    for (const auto& c : cases) {
        // Puts the case into one number for the failure message: the method in thousands, the
        // origin in hundreds and the amount in percent. The direction is not in it, so the two
        // quarter rings carry the same number.
        SCOPED_TRACE(static_cast<int>(c.method) * 1000 + c.origin * 100 + static_cast<int>(c.amount * 100));
        Frame([&](Renderer& rr) {
            ImageDraw how;
            how.tint = {1, 0, 0, 1};
            how.fill = {c.method, c.origin, c.amount, c.clockwise};
            rr.DrawImage(*tex, {0, 0, 100, 100}, Affine2D::Identity(), how);
        });
        for (auto [x, y] : c.filled)
            EXPECT_TRUE(IsRed(x, y)) << x << "," << y;
        for (auto [x, y] : c.empty)
            EXPECT_FALSE(IsRed(x, y)) << x << "," << y;
    }
}

TEST_F(RenderTest, UndecodablePictureIsAnErrorNamingIt)
{
    const uint8_t junk[] = {1, 2, 3, 4, 5};
    std::string err;
    EXPECT_EQ(r->LoadTexture(junk, sizeof junk, "Tiles/A7", &err), nullptr);
    EXPECT_NE(err.find("Tiles/A7"), std::string::npos);
}

TEST_F(RenderTest, ScreenshotIsAPngOfTheFrame)
{
    Frame([](Renderer& rr) { rr.FillRect({0, 0, 100, 100}, Affine2D::Identity(), {0, 1, 0, 1}); });
    auto path = std::filesystem::temp_directory_path() / "vossik_render_test.png";
    std::string err;
    ASSERT_TRUE(r->SavePng(path.string(), &err)) << err;
    // Runs at once and gives the texture that the saved file decodes to. It returns a value, so
    // only EXPECT can be used inside.
    auto tex = [&] {
        std::FILE* f = std::fopen(path.string().c_str(), "rb");
        std::vector<uint8_t> b(std::filesystem::file_size(path));
        EXPECT_EQ(std::fread(b.data(), 1, b.size(), f), b.size());
        std::fclose(f);
        return r->LoadTexture(b, "shot");
    }();
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->Width(), 100);
    std::filesystem::remove(path);
}

TEST_F(RenderTest, AGreyPictureKeepsEachPixelsBrightnessAndTheColourOneItsColours)
{
    // Left half red, right half green, saved as the PNG a pack would hold.
    Frame([](Renderer& rr) {
        rr.FillRect({0, 0, 50, 100}, Affine2D::Identity(), {1, 0, 0, 1});
        rr.FillRect({50, 0, 50, 100}, Affine2D::Identity(), {0, 1, 0, 1});
    });
    auto path = std::filesystem::temp_directory_path() / ("vossik_gray_test_" + std::to_string(::getpid()) + ".png");
    std::string err;
    ASSERT_TRUE(r->SavePng(path.string(), &err)) << err;
    std::vector<uint8_t> png(std::filesystem::file_size(path));
    std::FILE* f = std::fopen(path.string().c_str(), "rb");
    ASSERT_EQ(std::fread(png.data(), 1, png.size(), f), png.size());
    std::fclose(f);
    std::filesystem::remove(path);

    // Both pictures come from the same bytes and under the same name; the filter alone must keep
    // them apart.
    const TextureRef gray = r->LoadTexture(png, "split", &err, PictureFilter::Grayscale);
    const TextureRef colour = r->LoadTexture(png, "split", &err);
    ASSERT_TRUE(gray && colour) << err;
    struct Case {
        const TextureRef* picture;
        Px left, right;
    };
    // The usual brightness weights of about 0.30 for red and 0.59 for green give 0.30 × 255 ≈ 77
    // and 0.59 × 255 ≈ 150. A plain average would make both halves 85.
    for (const Case& c : {Case{&gray, {77, 77, 77}, {150, 150, 150}}, Case{&colour, {255, 0, 0}, {0, 255, 0}}}) {
        Frame([&](Renderer& rr) { rr.DrawImage(**c.picture, {0, 0, 100, 100}, Affine2D::Identity()); });
        // Both points lie far from the seam at x = 50, where the two colours may mix.
        for (auto [got, want] : {std::pair{At(20, 50), c.left}, std::pair{At(80, 50), c.right}}) {
            EXPECT_NEAR(got.r, want.r, 2);
            EXPECT_NEAR(got.g, want.g, 2);
            EXPECT_NEAR(got.b, want.b, 2);
        }
    }
}

TEST_F(RenderTest, AttachedRendererCapturesTheAskedFrame)
{
    World w;
    r->Attach(w);
    r->SetDrawEveryFrame(false);
    auto path = std::filesystem::temp_directory_path() / "vossik_capture_test.png";
    // A file left by an earlier run would make the check after frame 2 fail.
    std::filesystem::remove(path);
    // Drawing of every frame is switched off above, so the file can only appear if the capture
    // request itself makes frame 3 be drawn.
    r->CaptureAtFrame(3, path.string());
    w.StepFrames(2);
    EXPECT_FALSE(std::filesystem::exists(path));
    w.StepFrames(1);
    EXPECT_TRUE(std::filesystem::exists(path));
    std::filesystem::remove(path);
    // The world is a local and goes away before the fixture's renderer, so the two are parted
    // here.
    r->Detach();
}

// --- text ---

class TextTest : public RenderTest {
protected:
    void SetUp() override
    {
        // The base part makes the renderer. A skip in SetUp keeps the test body from running at
        // all.
        RenderTest::SetUp();
        if (!Fonts::Has("FONT"))
            GTEST_SKIP() << "the game font (fonts-noto-cjk) is not installed";
    }
};

TEST_F(TextTest, MeasuringGrowsWithTextSizeAndOutline)
{
    TextStyle st;
    st.size = 40;
    TextMetrics one = MeasureText("Hello", st);
    TextMetrics two = MeasureText("Hello Hello", st);
    EXPECT_GT(one.size.x, 40);
    EXPECT_GT(two.size.x, one.size.x * 1.8f);
    EXPECT_EQ(one.lineCount, 1);
    EXPECT_NEAR(one.size.y, one.lineHeight, 0.01);
    st.outline = 3;
    TextMetrics outlined = MeasureText("Hello", st);
    // The outline of 3 widens the text on both sides, so by 6.
    EXPECT_FLOAT_EQ(outlined.size.x, one.size.x + 6);
    st.outline = 0;
    st.size = 80;
    // Twice the size is allowed to be a tenth off, since glyph widths need not grow in exact
    // proportion.
    EXPECT_NEAR(MeasureText("Hello", st).size.x, one.size.x * 2, one.size.x * 0.1);
    EXPECT_EQ(MeasureText("", st).lineCount, 0);
}

TEST_F(TextTest, LineBreaksAtNewlinesWordsAndBetweenChineseCharacters)
{
    TextStyle st;
    st.size = 32;
    st.lineSpacing = 4;
    TextMetrics m = MeasureText("one\ntwo\nthree", st);
    EXPECT_EQ(m.lineCount, 3);
    // The spacing counts only between lines: three lines have two gaps, so 2 × 4 is added.
    EXPECT_NEAR(m.size.y, 3 * m.lineHeight + 2 * 4, 0.01);

    const float word = MeasureText("alpha", st).size.x;
    st.wrapWidth = word * 1.5f;  // room for one word a line
    m = MeasureText("alpha beta gamma", st);
    EXPECT_EQ(m.lineCount, 3);
    EXPECT_LE(m.size.x, st.wrapWidth);

    // Chinese has no spaces: it breaks between characters.
    const float ch = MeasureText("中", st).size.x;
    st.wrapWidth = ch * 4.5f;
    m = MeasureText("恭喜你获得了奖励金币", st);  // ten characters → 4 + 4 + 2
    EXPECT_EQ(m.lineCount, 3);
    EXPECT_LE(m.size.x, st.wrapWidth);

    // Korean keeps its words whole: three words of three syllables, one a line, though two
    // more syllables would fit after each.
    const float syllable = MeasureText("가", st).size.x;
    st.wrapWidth = syllable * 5.5f;
    m = MeasureText("가나다 라마바 사아자", st);
    EXPECT_EQ(m.lineCount, 3);
    // A line that had taken in part of the next word would be wider than 3.2 syllables, so this
    // catches a break inside a word that the line count alone could miss.
    EXPECT_LE(m.size.x, syllable * 3.2f);
    // A word longer than the line still breaks between its syllables.
    st.wrapWidth = syllable * 2.5f;
    // Two syllables fit into 2.5, so five of them make lines of 2 + 2 + 1.
    EXPECT_EQ(MeasureText("가나다라마", st).lineCount, 3);
}

TEST_F(TextTest, DrawnTextIsCachedAndTheCacheIsBounded)
{
    TextStyle st;
    st.size = 20;
    st.color = {1, 0, 0, 1};
    // At most four entries and 1 MiB; the short texts below run into the limit on entries.
    r->SetTextCacheLimit(4, 1u << 20);
    Frame([&](Renderer& rr) {
        for (int i = 0; i < 3; ++i)
            rr.DrawText("Счёт 42", st, {0, 0, 100, 100}, Affine2D::Identity());
    });
    RenderStats s = r->Stats();
    // The first draw makes the text's picture, and the other two in the same frame find it.
    EXPECT_EQ(s.textCacheMisses, 1u);
    EXPECT_EQ(s.textCacheHits, 2u);
    bool any = false;
    for (int y = 0; y < 30 && !any; ++y)
        for (int x = 0; x < 100 && !any; ++x)
            any = IsRed(x, y);
    EXPECT_TRUE(any) << "the text left no pixels";

    Frame([&](Renderer& rr) {
        for (int i = 0; i < 10; ++i)
            rr.DrawText("n" + std::to_string(i), st, {0, 0, 100, 100}, Affine2D::Identity());
    });
    // Ten different texts went through a cache of four, so older ones had to make room.
    EXPECT_EQ(r->Stats().textCacheEntries, 4u);
}

TEST_F(TextTest, APreparedTextDrawsNothingAndIsACacheHitOnlyAtTheScaleItWasPreparedFor)
{
    TextStyle st;
    st.size = 20;
    st.color = {1, 0, 0, 1};
    r->PrepareText("Go 7", st, Affine2D::Scale({2, 2}));
    EXPECT_EQ(r->Stats().textCacheMisses, 1u);
    // An empty frame after preparing: any red pixel now could only come from PrepareText.
    Frame([&](Renderer&) {});
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_FALSE(IsRed(x, y)) << "preparing drew at " << x << "," << y;
    Frame([&](Renderer& rr) {
        // At scale 2 this box covers the same 100 × 30 pixels as the next one. Only the scale
        // differs, and it must be part of what the cache looks for.
        rr.DrawText("Go 7", st, {0, 0, 50, 15}, Affine2D::Scale({2, 2}));
        rr.DrawText("Go 7", st, {0, 0, 100, 30}, Affine2D::Identity());  // another raster size
    });
    EXPECT_EQ(r->Stats().textCacheHits, 1u);
    // The counters run on across frames: one miss from preparing and one from the draw at scale 1.
    EXPECT_EQ(r->Stats().textCacheMisses, 2u);
}

TEST_F(TextTest, TheCollectionDrawsTheFaceItIsSetTo)
{
    // 直 and 画 are drawn differently in Japan and in China; the cache must not keep the old face.
    TextStyle st;
    st.size = 80;
    // Draws the text alone in a frame and returns all its pixels, so the comparisons below are
    // exact to the byte.
    auto draw = [&](const std::string& text, const std::string& font) {
        st.font = font;
        Frame([&](Renderer& rr) { rr.DrawText(text, st, {0, 0, 100, 100}, Affine2D::Identity()); });
        int w = 0;
        return r->ReadPixels(&w);
    };
    const auto chinese = draw("直画", "FONT");
    // The text and the font name stay the same as in the first draw. The frame can differ only if
    // the cache takes the new face into account.
    Fonts::SetFace(CjkFace::Japanese);
    EXPECT_EQ(Fonts::Face(), CjkFace::Japanese);
    const auto japanese = draw("直画", "FONT");
    EXPECT_NE(japanese, chinese);
    // The face's own name draws it whatever "FONT" is set to.
    Fonts::SetFace(CjkFace::SimplifiedChinese);
    EXPECT_EQ(draw("直画", "FONT/ja"), japanese);
    EXPECT_EQ(draw("直画", "FONT"), chinese);
    // A face name after the slash does not help when the collection itself is unknown.
    EXPECT_FALSE(Fonts::Has("nothing/ja"));
}

TEST(FontScript, TypedTextIsDrawnInTheFaceOfItsScript)
{
    struct Case {
        const char* text;
        CjkFace otherwise;
        CjkFace face;
    };
    // Kana decide for Japanese and Hangul for Korean, even a single letter or next to Han
    // characters. Where nothing decides, as with Latin letters, Han alone or broken UTF-8, the
    // second column comes back unchanged.
    const Case cases[] = {
        {"Anna", CjkFace::Japanese, CjkFace::Japanese},
        {"김민수", CjkFace::Japanese, CjkFace::Korean},
        {"ㄱ", CjkFace::SimplifiedChinese, CjkFace::Korean},
        {"山田さくら", CjkFace::SimplifiedChinese, CjkFace::Japanese},
        {"ヤマダ", CjkFace::Korean, CjkFace::Japanese},
        {"王小明", CjkFace::Korean, CjkFace::Korean},  // Han alone: the language's own face
        {"\xff\xfe", CjkFace::SimplifiedChinese, CjkFace::SimplifiedChinese},
    };
    // Choosing the face needs only the text, so this part runs before the skip and also without
    // the font.
    for (const Case& c : cases)
        EXPECT_EQ(Fonts::FaceOfScript(c.text, c.otherwise), c.face) << c.text;
    if (!Fonts::Has("FONT"))
        GTEST_SKIP() << "the game font (fonts-noto-cjk) is not installed";
    Fonts::SetFace(CjkFace::Japanese);
    EXPECT_EQ(Fonts::FontForScript("FONT", "김민수"), "FONT/ko");
    // Han alone does not ask for another face, so the plain name stays and follows whatever face
    // is set.
    EXPECT_EQ(Fonts::FontForScript("FONT", "山田"), "FONT");
    EXPECT_EQ(Fonts::FontForScript("other", "김민수"), "other");  // a single-face font stays
    Fonts::SetFace(CjkFace::SimplifiedChinese);
    EXPECT_EQ(Fonts::FontForScript("FONT", "さくら"), "FONT/ja");
}

// Every SIMD kernel gives the scalar kernel's bytes, on lengths with and without a tail, plain,
// tinted and additive; and the scalar one blends as premultiplied alpha should.
TEST(Compositor, KernelsAgreeAndBlendPremultipliedAlpha)
{
    // A fixed seed gives the same pixels in each run, so a failure can be repeated. The unsigned
    // arithmetic wraps by design.
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed;
    };
    const compose::Tint tints[] = {{}, {255, 128, 0, 200}, {40, 255, 90, 255}, {255, 255, 255, 0}};
    // An SSE2 register holds 4 pixels and an AVX2 one 8. Lengths 1 and 3 are all tail, 4, 8 and 64
    // have none for SSE2, and 7 is one group of 4 and a tail of 3.
    for (int n : {1, 3, 4, 7, 8, 17, 64}) {
        std::vector<uint32_t> src(static_cast<size_t>(n)), dst(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            // Runs of clear and opaque pixels, as pictures have, between soft ones.
            const uint32_t a = i % 5 == 0 ? 0 : i % 5 == 1 ? 255 : next() >> 24;
            src[static_cast<size_t>(i)] = (next() & 0x00FFFFFF) | (a << 24);
            dst[static_cast<size_t>(i)] = next();
        }
        // The random colours may exceed their alpha, which premultiplied pixels never do, so this
        // has to come before any blending.
        compose::Premultiply(src.data(), src.size());
        for (const auto& tint : tints)
            for (bool additive : {false, true}) {
                auto want = dst;
                compose::BlendRow(compose::Kernel::Scalar, want.data(), src.data(), n, tint, additive);
                for (auto k : {compose::Kernel::Sse2, compose::Kernel::Avx2}) {
                    auto got = dst;
                    compose::BlendRow(k, got.data(), src.data(), n, tint, additive);
                    EXPECT_EQ(got, want) << compose::KernelName(k) << " n=" << n << " additive=" << additive;
                }
            }
    }
    // Half-transparent red over opaque blue; added, the red saturates and the alpha stays.
    uint32_t red = 0x80FF0000u, blue = 0xFF0000FFu, sum = 0x40C00000u;
    compose::Premultiply(&red, 1);
    // Red becomes 255 × 128 / 255 = 128, the same 0x80 as the alpha.
    EXPECT_EQ(red, 0x80800000u);
    compose::BlendRow(compose::Kernel::Scalar, &blue, &red, 1, {}, false);
    // The blue below keeps 255 − 128 = 127 parts of 255, which is 0x7F. Red adds its 0x80, and the
    // alpha is 128 + 127 = 255.
    EXPECT_EQ(blue, 0xFF80007Fu);
    compose::BlendRow(compose::Kernel::Scalar, &sum, &red, 1, {}, true);
    // Red would be 0xC0 + 0x80 = 320 and stops at 255; the alpha 0x40 is left as it was.
    EXPECT_EQ(sum, 0x40FF0000u);
}

// A picture drawn at one size is scaled once and kept; a one-colour picture is filled and
// never copied; the budget drops copies and drawing still works past it.
TEST_F(RenderTest, PicturesAreScaledOncePerDrawnSize)
{
    std::vector<uint8_t> ramp(16 * 16 * 4), flat(16 * 16 * 4, 255);
    for (size_t i = 0; i < ramp.size(); i += 4) {
        // i / 4 is the pixel and % 16 its column, so red climbs from 0 in column 0 to 240 in
        // column 15, the same in each row.
        ramp[i] = static_cast<uint8_t>(i / 4 % 16 * 16);
        ramp[i + 3] = 255;
    }
    auto rampTex = r->CreateTexture(16, 16, ramp.data(), "ramp");
    auto flatTex = r->CreateTexture(16, 16, flat.data(), "flat");
    ASSERT_TRUE(rampTex && flatTex);
    r->SetRetained(false);  // every frame drawn, so every draw counts
    auto draw = [&](float size) {
        Frame([&](Renderer& rr) {
            rr.DrawImage(*rampTex, {0, 0, size, size}, Affine2D());
            rr.DrawImage(*flatTex, {50, 50, size, size}, Affine2D(), {.tint = Color{1, 0, 0, 1}});
        });
    };
    draw(40);
    draw(40);
    EXPECT_EQ(r->Stats().scaledCopies, 1u) << "one copy of the ramp, none of the flat picture";
    // Two frames have been drawn with two pictures each, so this number belongs to the last frame
    // alone.
    EXPECT_EQ(r->Stats().composited, 2);
    EXPECT_TRUE(IsRed(60, 60)) << "the flat picture is filled with its tinted colour";
    EXPECT_GT(At(35, 10).r, At(5, 10).r + 150) << "the ramp is stretched left to right";
    draw(30);
    // The new size adds a copy; the one for size 40 is still kept.
    EXPECT_EQ(r->Stats().scaledCopies, 2u);
    r->SetScaledCacheLimit(0);
    EXPECT_EQ(r->Stats().scaledCopies, 0u);
    draw(45);
    EXPECT_GT(At(40, 10).r, At(5, 10).r + 150) << "drawn by SDL once a copy no longer fits";
}

// A retained frame redraws only where a draw changed: nothing when nothing did, and the same
// pixels as a frame drawn whole when a shape moves over a picture.
TEST_F(RenderTest, RetainedFramesRedrawOnlyWhatChanged)
{
    std::vector<uint8_t> ramp(8 * 8 * 4, 255);
    // The pixel number 0 to 63 times 4 gives a green of 0 to 252, which still fits a byte. Red and
    // blue stay at 255.
    for (size_t i = 0; i < ramp.size(); i += 4)
        ramp[i + 1] = static_cast<uint8_t>(i / 4 * 4);
    auto tex = r->CreateTexture(8, 8, ramp.data(), "ramp");
    float x = 10;
    // Added directly and not through Frame, because the layer must stay for frames to be compared.
    // It reads x by reference, so setting x moves the square in the next frame.
    r->AddLayer(0, [&](Renderer& rr) {
        rr.DrawImage(*tex, {0, 0, 100, 100}, Affine2D());
        rr.FillRect({x, 20, 10, 10}, Affine2D(), Color{1, 0, 0, 0.5f});
        rr.FillCircle({70, 70}, 8, Affine2D(), Color{0, 0, 1, 1});
    });
    r->RenderFrame();
    EXPECT_EQ(r->Stats().redrawnPixels, 100 * 100) << "the first frame is drawn whole";
    r->RenderFrame();
    EXPECT_EQ(r->Stats().redrawnPixels, 0) << "nothing changed";
    x = 40;
    r->RenderFrame();
    EXPECT_GT(r->Stats().redrawnPixels, 0);
    EXPECT_LT(r->Stats().redrawnPixels, 100 * 100);
    // Copied before the next frame overwrites it. The same scene is then drawn whole and must
    // match in every pixel.
    const auto partial = r->ReadPixels();
    r->SetRetained(false);
    r->RenderFrame();
    EXPECT_EQ(partial, r->ReadPixels());
    // The picture's blue is 255 throughout, and the half-transparent red square lowers it to about
    // 127. Low at x = 45 and high at 15 means the square is at its new place and gone from the old
    // one.
    EXPECT_TRUE(At(45, 25).b < 200 && At(15, 25).b > 200) << "the square moved";
    r->SetRetained(true);
    r->SetShowDirty(true);
    r->RenderFrame();
    x = 60;
    r->RenderFrame();
    // x = 55 lies between the old square (40 to 50) and the new one (60 to 70). Neither covers it,
    // so the tint is the only thing that can change it.
    const Px tinted = At(55, 25);
    r->SetShowDirty(false);
    r->RenderFrame();
    EXPECT_NE(At(55, 25).b, tinted.b) << "the debug view tints the redrawn region";
}

// What stands still under a moving square (a picture, a translucent rounded frame, a panel) is
// kept in the static layer: the square's regions start from it, the panel leaves the layer when
// it is re-tinted, and every frame equals the frame drawn whole.
TEST_F(RenderTest, StaticLayerKeepsWhatStandsStill)
{
    auto big = Renderer::CreateHeadless(200, 200);
    big->SetDesignSize({200, 200});
    std::vector<uint8_t> ramp(8 * 8 * 4, 255);
    for (size_t i = 0; i < ramp.size(); i += 4)
        ramp[i + 1] = static_cast<uint8_t>(i / 4 * 4);
    auto tex = big->CreateTexture(8, 8, ramp.data(), "ramp");
    float x = 10;
    Color panel{0, 0.6f, 0.2f, 0.5f};
    // The square is drawn last and overlaps the panel between y = 120 and 130, so a region built
    // from the wrong order or from an old layer would differ in colour.
    big->AddLayer(0, [&](Renderer& rr) {
        rr.DrawImage(*tex, {0, 0, 200, 200}, Affine2D());
        rr.FillRoundedRect({10, 10, 180, 180}, 30, Affine2D(), Color{0.2f, 0.1f, 0.3f, 0.4f});
        rr.FillRect({20, 120, 160, 60}, Affine2D(), panel);
        rr.FillRect({x, 100, 30, 30}, Affine2D(), Color{1, 0, 0, 0.6f});
    });
    // Keeps the pixels of the last retained frame, draws the same scene whole and compares the
    // two. Retained drawing is switched on again before it returns, so the frames that follow use
    // it.
    auto equalsWhole = [&] {
        const auto kept = big->ReadPixels();
        big->SetRetained(false);
        big->RenderFrame();
        big->SetRetained(true);
        return kept == big->ReadPixels();
    };
    long restored = 0;
    auto frames = [&](int n) {
        restored = 0;
        for (int i = 0; i < n; ++i) {
            // Moves the square by 7 each frame, starting over past 150, so it never stands still
            // for two frames. Its right edge stays below 190, inside the output.
            x = 10 + static_cast<float>((i * 7) % 150);
            big->RenderFrame();
            // Keeps the largest value of the run, since a single frame may take nothing from the
            // layer.
            restored = std::max(restored, big->Stats().restoredPixels);
        }
    };
    frames(45);
    EXPECT_EQ(big->Stats().staticDraws, 3) << "the picture, the frame and the panel; not the square";
    EXPECT_GT(restored, 0);
    EXPECT_TRUE(equalsWhole());
    frames(45);
    panel = {0.8f, 0.6f, 0.2f, 0.5f};
    // Three frames are few enough that the panel, though still again, has not yet been taken back
    // into the layer.
    frames(3);
    EXPECT_EQ(big->Stats().staticDraws, 2) << "the re-tinted panel is drawn again above the layer";
    EXPECT_GT(restored, 0);
    EXPECT_TRUE(equalsWhole());
}
