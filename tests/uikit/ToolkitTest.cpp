/*
 * Drives the UI toolkit through a simulated world: touches, text and time go in, and the tests
 * read back positions, sizes, pages and callback counts. Most tests create a UiFixture, add an
 * item of its test package to the root, act on it and compare with numbers that follow from that
 * package. Queued input and running tweens advance only when the world steps, so the order of
 * actions and steps is part of each test. The last two tests also replace UIRenderer's static
 * picture sources, which must be reset before the test ends.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "Fixture.h"
#include "uikit/GButton.h"
#include "uikit/GList.h"
#include "uikit/GText.h"
#include "uikit/UIRenderer.h"

using namespace uikit;

TEST(Touch, ATapOnAButtonFiresItsClickOnce)
{
    UiFixture f;
    auto& b = f.Add<GButton>("Btn");
    // The 200 × 100 button now covers x 100 to 300 and y 100 to 200, so the touch at (150,150)
    // lies inside it.
    b.SetPosition(100, 100);
    int clicks = 0;
    b.onClick.Add([&] { ++clicks; });
    f.Touch(0, {150, 150});
    // Stepping between press and lift is what makes the "down" page observable.
    f.world.Step();
    EXPECT_EQ(b.GetController("button")->selectedPage(), "down");
    f.Touch(2, {150, 150});
    f.world.Step();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(b.GetController("button")->selectedPage(), "up");
}

TEST(Touch, APressThatMovesOffFiresNoClickEvenWhenItComesBack)
{
    UiFixture f;
    auto& b = f.Add<GButton>("Btn");
    int clicks = 0;
    b.onClick.Add([&] { ++clicks; });
    f.Touch(0, {50, 50});
    // This point is outside the button, and leaving it cancels the press for good. All four
    // touches are queued for one step, so they also have to be handled in order.
    f.Touch(1, {500, 500});
    f.Touch(1, {50, 50});
    f.Touch(2, {50, 50});
    f.world.Step();
    EXPECT_EQ(clicks, 0);
}

TEST(Touch, TheTopMostObjectTakesTheTapAndAnUntouchableOneLetsItThrough)
{
    UiFixture f;
    auto& low = f.Add<GButton>("Btn");
    // Both buttons lie at the origin and overlap completely; the one added later is on top.
    auto& high = f.Add<GButton>("Btn");
    int lowClicks = 0, highClicks = 0;
    low.onClick.Add([&] { ++lowClicks; });
    high.onClick.Add([&] { ++highClicks; });
    f.root.SimulateClick({10, 10});
    EXPECT_EQ(highClicks, 1);
    EXPECT_EQ(lowClicks, 0);
    high.SetTouchable(false);
    f.root.SimulateClick({10, 10});
    EXPECT_EQ(lowClicks, 1);
    // Sorting order lifts the lower one above.
    high.SetTouchable(true);
    // A sorting order above the default outranks the order in which the children were added.
    low.SetSortingOrder(5);
    f.root.SimulateClick({10, 10});
    EXPECT_EQ(lowClicks, 2);
}

TEST(Touch, AnObjectSquashedFlatTakesNoTapAnywhere)
{
    UiFixture f;
    auto& below = f.Add<GButton>("Btn");
    auto& squashed = f.Add<GButton>("Btn");
    squashed.SetPosition(500, 500);
    int belowClicks = 0, squashedClicks = 0;
    below.onClick.Add([&] { ++belowClicks; });
    squashed.onClick.Add([&] { ++squashedClicks; });
    // A scale of 0 on either axis can't be inverted, so no point can be mapped back into the
    // object. Each round taps the button below once, which makes three, and the squashed button at
    // its own origin.
    for (engine::Vec2 scale : {engine::Vec2{0, 0}, engine::Vec2{0, 1}, engine::Vec2{1, 0}}) {
        squashed.SetScale(scale.x, scale.y);
        f.root.SimulateClick({10, 10});
        f.root.SimulateClick({500, 500});
    }
    EXPECT_EQ(squashedClicks, 0);
    EXPECT_EQ(belowClicks, 3);
    // Counter-check: at normal scale the same button takes a tap, so the zero above comes from the
    // scale and not from the set-up.
    squashed.SetScale(1, 1);
    f.root.SimulateClick({510, 510});
    EXPECT_EQ(squashedClicks, 1);
}

TEST(Touch, ClickIntervalIgnoresTouchesForRealTimeAlsoWhenGameTimeStands)
{
    UiFixture f;
    auto& b = f.Add<GButton>("Btn");
    b.IntervalTime = 2;
    int clicks = 0;
    b.onClick.Add([&] { ++clicks; });
    // Game time stands still from here on, so only real time can end the interval.
    f.world.clock().SetTimeScale(0);
    f.root.SimulateClick({10, 10});
    EXPECT_EQ(clicks, 1);
    f.world.StepSeconds(1.9);
    f.root.SimulateClick({10, 10});
    EXPECT_EQ(clicks, 1);
    // 1.9 and 0.2 seconds add up to 2.1, just past the interval of 2.
    f.world.StepSeconds(0.2);
    f.root.SimulateClick({10, 10});
    EXPECT_EQ(clicks, 2);
}

TEST(Touch, WindowPixelsMapToTheDesignAndBack)
{
    UiFixture f;
    f.world.input().screenSize = {540, 960};
    f.world.Step();
    EXPECT_FLOAT_EQ(f.root.contentScaleFactor(), 0.5f);
    auto& b = f.Add<GButton>("Btn");
    b.SetPosition(200, 400);
    int clicks = 0;
    b.onClick.Add([&] { ++clicks; });
    // At a factor of 0.5 this window point is (220,420) in the design, inside the button that
    // starts at (200,400).
    f.Touch(0, {110, 210});
    f.Touch(2, {110, 210});
    f.world.Step();
    EXPECT_EQ(clicks, 1);
    // 9:21 keeps the width and grows the root's height; 3:4 keeps the height.
    f.world.input().screenSize = {900, 2100};
    f.world.Step();
    // The factor is the smaller of the two ratios: 900/1080 is 0.833 and 2100/1920 is 1.09, so the
    // height becomes 2100/0.833 = 2520. In the next case the height has the smaller ratio, and the
    // width becomes 1200/0.833 = 1440.
    EXPECT_FLOAT_EQ(f.root.width(), 1080);
    EXPECT_FLOAT_EQ(f.root.height(), 2520);
    f.world.input().screenSize = {1200, 1600};
    f.world.Step();
    EXPECT_FLOAT_EQ(f.root.width(), 1440);
    EXPECT_FLOAT_EQ(f.root.height(), 1920);
}

TEST(Coordinates, PointsConvertBetweenObjectsThroughScaleAndPivot)
{
    UiFixture f;
    auto& panel = f.Add("Panel");
    panel.SetPosition(100, 200);
    auto* ok = panel.GetChild("ok");
    // A null target means the root, so the panel's (100,200) and the button's own (100,200) add
    // up.
    EXPECT_EQ(ok->TransformPoint({0, 0}, nullptr), engine::Vec2(200, 400));
    EXPECT_EQ(ok->TransformPoint({10, 10}, &panel), engine::Vec2(110, 210));
    // The pivot is the centre of the 400 × 300 panel, local (200,150), which lies at (300,350) in
    // the root and must stay there when the scale changes.
    panel.SetPivot(0.5f, 0.5f);
    panel.SetScale(2, 2);
    // The centre stays; everything else spreads around it.
    EXPECT_EQ(panel.LocalToRoot({200, 150}), engine::Vec2(300, 350));
    EXPECT_EQ(panel.RootToLocal({300, 350}), engine::Vec2(200, 150));
}

TEST(Controllers, PagesDriveDisplayPositionSizeAndTextGears)
{
    UiFixture f;
    auto& p = f.Add("Panel");
    auto* c = p.GetController("c1");
    auto* box = p.GetChild("box");
    auto* mover = p.GetChild("mover");
    auto* label = p.GetChild("label");
    int changes = 0;
    c->onChanged.Add([&] { ++changes; });
    struct Row {
        const char* page;
        bool boxShown;
        engine::Vec2 moverXY, moverSize;
        const char* text;
    };
    // The panel starts on page a, so going through b, c and a makes every row a real change, three
    // in all. Each row also checks that the gears of the page before have let go.
    const Row rows[] = {
        {"b", false, {100, 50}, {10, 10}, "page b"},
        {"c", true, {0, 0}, {30, 40}, "plain"},
        {"a", true, {0, 0}, {10, 10}, "plain"},
    };
    for (auto& r : rows) {
        c->SetSelectedPage(r.page);
        EXPECT_EQ(box->InternalVisible(), r.boxShown) << r.page;
        EXPECT_EQ(mover->xy(), r.moverXY) << r.page;
        EXPECT_EQ(mover->size(), r.moverSize) << r.page;
        EXPECT_EQ(label->text(), r.text) << r.page;
    }
    EXPECT_EQ(changes, 3);
    c->SetSelectedIndex(0);  // same page: no event
    c->SetSelectedIndex(7);  // no such page: ignored
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(c->selectedIndex(), 0);
}

TEST(Relations, ChildrenKeepEdgesCentresAndStretchWhenTheParentResizes)
{
    UiFixture f;
    auto& p = f.Add("Panel");
    p.SetSize(600, 500);  // +200, +200
    // The right edge moves by the full 200 of added width: 350 + 200 = 550.
    EXPECT_EQ(p.GetChild("right")->xy(), engine::Vec2(550, 0));
    EXPECT_EQ(p.GetChild("stretch")->xy(), engine::Vec2(0, 450));
    EXPECT_EQ(p.GetChild("stretch")->size(), engine::Vec2(600, 50));
    // A centre moves by half the growth, 100 on each axis, from (175,125) to (275,225).
    EXPECT_EQ(p.GetChild("mid")->xy(), engine::Vec2(275, 225));
    EXPECT_EQ(p.GetChild("box")->xy(), engine::Vec2(10, 20));  // no relation: stays
}

TEST(Transitions, PlayInterpolatesFiresHooksAndCompletesOnce)
{
    UiFixture f;
    auto& p = f.Add("Panel");
    auto* t = p.GetTransition("Open");
    auto* box = p.GetChild("box");
    int done = 0, half = 0;
    t->SetHook("Half", [&] { ++half; });
    t->Play([&] { ++done; });
    EXPECT_TRUE(t->playing());
    f.world.StepSeconds(0.25);
    // A quarter of the one-second linear move from 0 to 100; the tolerance allows for time
    // advancing in whole frames.
    EXPECT_NEAR(box->x(), 25, 2);
    // Now at 0.75 seconds, past the half-second mark where the alpha is set and the labelled hook
    // fires, but before the end.
    f.world.StepSeconds(0.5);
    EXPECT_EQ(half, 1);
    EXPECT_FLOAT_EQ(box->alpha(), 0.5f);
    f.world.StepSeconds(0.5);
    EXPECT_FALSE(t->playing());
    EXPECT_EQ(done, 1);
    EXPECT_FLOAT_EQ(box->x(), 100);
    EXPECT_FALSE(box->visible());
}

TEST(Transitions, ReverseEndsAtTheStartAndLabelsSetValues)
{
    UiFixture f;
    auto& p = f.Add("Panel");
    auto* t = p.GetTransition("Open");
    auto* box = p.GetChild("box");
    // Replaces the starting value of the item labelled Start, so the reversed run must end at
    // (40,30) instead of the (0,0) in the package.
    t->SetValue("Start", {40, 30});
    int done = 0;
    t->PlayReverse([&] { ++done; });
    f.world.StepSeconds(1.2);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(box->xy(), engine::Vec2(40, 30));
    // Stop snaps to the end state without the callback unless asked.
    t->Play([&] { ++done; });
    t->Stop();
    // The forward end state is reached although no time has passed since Play.
    EXPECT_EQ(box->xy(), engine::Vec2(100, 0));
    EXPECT_EQ(done, 1);
    // Looping: -1 plays until stopped.
    t->Play(-1, 0);
    // Longer than three rounds of the one-second transition, so a play that was not looping would
    // have ended.
    f.world.StepSeconds(3.5);
    EXPECT_TRUE(t->playing());
}

TEST(Tweens, EasesStartAtZeroEndAtOneAndTweensDieWithTheirTarget)
{
    // Goes through the easings by number up to BounceInOut; one added after it would not be
    // covered.
    for (int e = 0; e <= static_cast<int>(EaseType::BounceInOut); ++e) {
        EXPECT_NEAR(Evaluate(static_cast<EaseType>(e), 0), 0, 1e-4) << e;
        EXPECT_NEAR(Evaluate(static_cast<EaseType>(e), 1), 1, 1e-4) << e;
    }
    // 0.5 squared is 0.25, and the ease-out is its mirror image, 1 - 0.25.
    EXPECT_NEAR(Evaluate(EaseType::QuadIn, 0.5f), 0.25f, 1e-5);
    EXPECT_NEAR(Evaluate(EaseType::QuadOut, 0.5f), 0.75f, 1e-5);
    UiFixture f;
    auto& b = f.Add<GButton>("Btn");
    int done = 0;
    b.TweenMove({100, 0}, 1).SetEase(EaseType::Linear).OnComplete([&] { ++done; });
    f.world.StepSeconds(0.5);
    EXPECT_NEAR(b.x(), 50, 2);
    f.world.StepSeconds(0.6);
    EXPECT_EQ(done, 1);
    EXPECT_FLOAT_EQ(b.x(), 100);
    b.TweenMove({0, 0}, 1).OnComplete([&] { ++done; });
    // Disposed while its second tween has just begun. The time that follows would be enough to
    // finish it, yet the callback must not run.
    b.Dispose();
    f.world.StepSeconds(1.5);
    EXPECT_EQ(done, 1);
    // Real-time tweens run while the game's time stands.
    auto& c = f.Add<GButton>("Btn");
    f.world.clock().SetTimeScale(0);
    // Without this flag the tween would not move, because the time scale was just set to 0.
    c.TweenMoveX(60, 0.5f).SetIgnoreEngineTimeScale(true);
    f.world.StepSeconds(0.6);
    EXPECT_FLOAT_EQ(c.x(), 60);
}

TEST(Lists, PoolReusesItemsGridLayoutFitsCellsAndItemClicksSelect)
{
    UiFixture f;
    auto& com = f.Add("Lst");
    auto* list = com.GetChildAs<GList>("items");
    for (int i = 0; i < 9; ++i)
        list->AddItemFromPool();
    list->EnsureLayout();
    auto* fifth = list->GetChildAt(4);
    // With three columns, index 4 is the second column of the second row, and cells of 100 × 100
    // put it at (100,100).
    EXPECT_EQ(fifth->xy(), engine::Vec2(100, 100));
    // The smaller of 100/200 and 100/100 is used, which keeps the proportions. The item then
    // covers (100,100) to (200,150), so the tap at (150,125) below hits it.
    EXPECT_FLOAT_EQ(fifth->scaleX(), 0.5f);  // 200 × 100 items in 100 × 100 cells
    int clicked = -1;
    // The event carries the clicked item itself, which is turned back into its index in the list.
    list->onClickItem.Add([&](EventContext& c) { clicked = list->GetChildIndex(*c.data); });
    f.root.SimulateClick({150, 125});
    EXPECT_EQ(clicked, 4);
    EXPECT_EQ(list->selectedIndex(), 4);
    GObject* kept = list->GetChildAt(0);
    list->RemoveChildrenToPool();
    EXPECT_EQ(list->numChildren(), 0);
    EXPECT_EQ(list->poolSize(), 9u);
    // The same object has to come back, not an equal new one; the pool hands out the item it
    // received first.
    EXPECT_EQ(&list->AddItemFromPool(), kept);
    EXPECT_EQ(list->selectedIndex(), -1);
}

TEST(Factory, AnItemIsMadeAsItsRegisteredClassAlsoAsAChildAndBindingTwiceIsHarmless)
{
    struct MyButton : GButton {};
    UiFixture f;
    const std::string url = UIPackage::GetItemURL("Test", "Btn");
    // The address is the package id followed directly by the item id, tst00001 and b1.
    EXPECT_EQ(url, "ui://tst00001b1");
    // Has to come after the fixture, whose constructor clears all registrations, and before the
    // panel is built, since an object's class is settled when it is created.
    UIObjectFactory::SetPackageItemExtension<MyButton>(url);
    UIObjectFactory::SetPackageItemExtension<MyButton>(url);
    auto& p = f.Add("Panel");
    EXPECT_NE(dynamic_cast<MyButton*>(p.GetChild("ok")), nullptr);
    EXPECT_NE(dynamic_cast<MyButton*>(UIPackage::CreateObjectFromURL(url).get()), nullptr);
    EXPECT_EQ(UIPackage::GetItemByURL(url)->name, "Btn");
    EXPECT_EQ(UIPackage::GetItemByURL("ui://nope"), nullptr);
}

TEST(Dispose, HandlesReportGoneAtOnceAndAClickHandlerMayDisposeItsSender)
{
    UiFixture f;
    auto& p = f.Add("Panel");
    engine::Handle<GObject> child(p.GetChild("ok"));
    engine::Handle<GComponent> panel(&p);
    auto* ok = static_cast<GButton*>(p.GetChild("ok"));
    // Moves the button to the panel's corner so that the tap at (10,10) reaches it.
    ok->SetPosition(0, 0);
    // Destroys the whole panel, including the button whose click is still being delivered. After
    // the tap only the handles may be used, not p or ok.
    ok->onClick.Add([&] { p.Dispose(); });
    f.root.SimulateClick({10, 10});
    // Checked before any step: a handle must report the loss immediately.
    EXPECT_FALSE(panel.Alive());
    EXPECT_FALSE(child.Alive());
    f.world.Step();
    EXPECT_EQ(f.root.numChildren(), 0);
}

TEST(Text, RichTextMarkupSplitsIntoRunsAndInputTakesTypedText)
{
    TextStyle base;
    auto runs = GRichTextField::Parse("a[color=#ff0000]red[/color][size=50]big[/size][x]", base);
    // The runs are "a", "red", "big" and "[x]"; the tags themselves leave no run behind.
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[1].text, "red");
    EXPECT_FLOAT_EQ(runs[1].style.color.r, 1.0f);
    EXPECT_FLOAT_EQ(runs[2].style.size, 50);
    EXPECT_EQ(runs[2].text, "big");
    EXPECT_EQ(runs[3].text, "[x]");  // unknown markup stays text
    UiFixture f;
    GTextInput in;
    // The limit counts characters, not bytes: "abц" is three characters but four bytes in UTF-8.
    in.maxLength = 3;
    in.InsertText("ab");
    in.InsertText("цd");  // would be 4 characters
    in.InsertText("ц");
    EXPECT_EQ(in.text(), "abц");
    // Must remove the whole character; dropping a single byte would leave half of ц behind.
    in.Backspace();
    EXPECT_EQ(in.text(), "ab");
}

TEST(Text, AShrinkingFieldFitsItsTextOnOneLineOrInItsWrappedLines)
{
    UiFixture f;
    const auto field = [](bool singleLine, const std::string& text) {
        auto t = std::make_unique<GTextField>();
        t->SetSize(200, 100);
        t->style.size = 32;
        t->style.singleLine = singleLine;
        t->autoSize = AutoSize::Shrink;
        t->SetText(text);
        return t;
    };
    // Has to match the style set up in field, or MeasureText would measure something other than
    // what the field shows.
    const auto style = [](float size, bool singleLine) {
        TextStyle s;
        s.size = size;
        s.singleLine = singleLine;
        return s;
    };
    const std::string twoLines(20, 'a'), manyLines(60, 'a');
    // One line: shrunk until it is as wide as the field.
    const auto one = field(true, twoLines);
    EXPECT_LT(one->ShownSize(), 32);
    EXPECT_NEAR(MeasureText(twoLines, style(one->ShownSize(), true)).width, 200, 2);
    // Wrapped: two lines fit at the field's own size; six do not and shrink until they fit,
    // staying larger than one line of them would.
    EXPECT_FLOAT_EQ(field(false, twoLines)->ShownSize(), 32);
    const auto wrapped = field(false, manyLines);
    const float size = wrapped->ShownSize();
    EXPECT_LT(size, 32);
    // The text may exceed the height of 100 by a fifth of the font size. The next check shows that
    // one unit larger would not fit, so the field has not shrunk more than needed.
    EXPECT_LE(MeasureText(manyLines, style(size, false), 200).height, 100 + 0.2f * size);
    EXPECT_GT(MeasureText(manyLines, style(size + 1, false), 200).height, 100 + 0.2f * (size + 1));
    EXPECT_GT(size, field(true, manyLines)->ShownSize() * 2);
    // The size follows the text.
    wrapped->SetText(twoLines);
    // The size is worked out again from the field's own 32, not from the last shrunken value.
    EXPECT_FLOAT_EQ(wrapped->ShownSize(), 32);
}

TEST(Text, ThePlatformsTypedTextAndImeCompositionReachTheFocusedInput)
{
    UiFixture f;
    auto owned = std::make_unique<GTextInput>();
    GTextInput& in = static_cast<GTextInput&>(f.root.AddChild(std::move(owned)));
    // Typed text goes to the focused input, so this has to come before the events.
    in.RequestFocus();
    auto& input = f.world.input();
    input.PushText({engine::TextEvent::Kind::Composition, "か"});
    f.world.Step();
    // Text still being composed is kept apart from the field's content until it is committed.
    EXPECT_EQ(in.text(), "");
    EXPECT_EQ(in.Composition(), "か");
    input.PushText({engine::TextEvent::Kind::Text, "家"});
    input.PushText({engine::TextEvent::Kind::Text, "ok"});
    input.PushText({engine::TextEvent::Kind::Backspace, {}});
    // All three events arrive in one step and must keep their order: 家, then "ok", then a
    // backspace that takes off the k.
    f.world.Step();
    EXPECT_EQ(in.text(), "家o");
    EXPECT_EQ(in.Composition(), "");
}

TEST(Events, ASubscriptionRemovesItsCallbackAndOutlivesItsObjectHarmlessly)
{
    // A listener made of an object that goes first (a view closed while its button lives, and
    // the other way round): neither side calls into the other afterwards.
    EventListener event;
    int calls = 0;
    {
        struct Listening {
            int& calls;
            engine::Subscription sub;
        };
        // At the end of this block the subscription goes together with the object its callback
        // refers to. Were the callback still registered, the next Call would use a dead object.
        Listening l{calls, {}};
        l.sub = event.Subscribe([&l] { ++l.calls; });
        event.Call();
    }
    event.Call();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(event.IsEmpty());

    // Declared outside the block so that here the listener is destroyed first.
    engine::Subscription outliving;
    {
        EventListener shortLived;
        outliving = shortLived.Subscribe([&] { ++calls; });
    }
    outliving.Reset();  // its listener is gone: nothing to remove, nothing touched
    EXPECT_EQ(calls, 1);
}

TEST(DrawAhead, NotesEachShownPictureOnceAndLooksThemUpOneAtATimeForTheFirstDraw)
{
    UiFixture f;
    UIPackage::AddPackageFromText(R"(<package id="drw00001" name="Drw">
  <image id="p1" name="Star" size="10,10" file="ui/star"/>
  <image id="p2" name="Moon" size="10,10" file="ui/moon"/>
  <component id="d1" name="Screen" size="100,100">
    <image name="a" src="Star" xy="0,0" size="10,10"/>
    <image name="b" src="Star" xy="20,0" size="10,10"/>
    <image name="hidden" src="Moon" xy="40,0" size="10,10" visible="false"/>
    <text name="t" xy="0,50" size="100,40" text="Go"/>
  </component>
</package>)",
                                  "drw.xml", "res:T");
    std::vector<std::string> asked;
    // Records each name asked for and supplies no texture, so the test sees lookups without any
    // image files.
    UIRenderer::pictureSource = [&](const std::string& name) {
        asked.push_back(name);
        return engine::TextureRef{};
    };
    // The cache is static, and a name remembered from earlier would not be asked for again.
    UIRenderer::ClearPictureCache();
    const auto screen = UIPackage::CreateObject("Drw", "Screen");
    ASSERT_NE(screen, nullptr);
    DrawAhead ahead(*screen, nullptr);  // no renderer: no texts to rasterise
    // Star is shown twice but noted once, and Moon is left out because its image is hidden.
    EXPECT_EQ(ahead.Count(), 1u);
    EXPECT_TRUE(asked.empty()) << "noting looks nothing up";
    EXPECT_TRUE(ahead.MakeNext());
    EXPECT_FALSE(ahead.MakeNext());
    EXPECT_EQ(asked, std::vector<std::string>{"res:T/ui/star"});
    // Made once: a second preparation of the same screen looks nothing up again.
    DrawAhead again(*screen, nullptr);
    // Finding no texture is remembered too: the source returned an empty one, yet it isn't asked a
    // second time.
    while (again.MakeNext()) {
    }
    EXPECT_EQ(asked.size(), 1u);
    // The source refers to a local list, so it must not stay installed once this test returns.
    UIRenderer::pictureSource = nullptr;
    UIRenderer::ClearPictureCache();
}

TEST(Pictures, AGreyedImageDrawsTheGreyCopyAndFallsBackToItsColoursWithoutOne)
{
    auto renderer = engine::Renderer::CreateHeadless(10, 10);
    ASSERT_TRUE(renderer);
    // Design and window are both 10 × 10, so one unit is one pixel.
    renderer->SetDesignSize({10, 10});
    const std::vector<uint8_t> red(4 * 4 * 4, 0), grey(4 * 4 * 4, 0);
    auto fill = [](const std::vector<uint8_t>& px, uint8_t r, uint8_t g, uint8_t b) {
        std::vector<uint8_t> out(px);
        for (size_t i = 0; i < out.size(); i += 4)
            out[i] = r, out[i + 1] = g, out[i + 2] = b, out[i + 3] = 255;
        return out;
    };
    const engine::TextureRef colourTex = renderer->CreateTexture(4, 4, fill(red, 255, 0, 0).data(), "pic");
    const engine::TextureRef greyTex = renderer->CreateTexture(4, 4, fill(grey, 77, 77, 77).data(), "pic grey");
    UIRenderer::ClearPictureCache();
    // "lone" has a colour picture but no grey copy, which sets up the fallback case.
    UIRenderer::pictureSource = [&](const std::string& n) { return n == "pic" || n == "lone" ? colourTex : nullptr; };
    UIRenderer::grayPictureSource = [&](const std::string& n) { return n == "pic" ? greyTex : nullptr; };
    // Draws one picture in a temporary layer and returns the colour of the middle pixel. The layer
    // is removed after the frame so that it can't appear in the next case.
    auto centre = [&](const std::string& picture, bool grayed) {
        ImageStyle s;
        s.picture = picture;
        const int id = renderer->AddLayer(0, [&](engine::Renderer& rr) {
            UIRenderer(rr).DrawImage(Affine{}, {0, 0, 10, 10}, s, 1, grayed);
        });
        renderer->RenderFrame();
        renderer->RemoveLayer(id);
        int w = 0;
        const auto px = renderer->ReadPixels(&w);
        // Four bytes per pixel, row by row: at a width of 10, pixel (5,5) starts at byte 220.
        const uint8_t* p = &px[(5 * static_cast<size_t>(w) + 5) * 4];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    struct Case {
        const char* picture;
        bool grayed;
        std::array<int, 3> want;
    };
    for (const Case& c : {Case{"pic", false, {255, 0, 0}}, Case{"pic", true, {77, 77, 77}}, Case{"lone", true, {255, 0, 0}}}) {
        const auto got = centre(c.picture, c.grayed);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(got[k], c.want[k], 2) << c.picture << " grayed " << c.grayed;
    }
    // Both sources refer to local textures and have to be taken out before those go; clearing the
    // cache drops what it still holds of them.
    UIRenderer::pictureSource = nullptr;
    UIRenderer::grayPictureSource = nullptr;
    UIRenderer::ClearPictureCache();
}
