/*
 * Drives the UI manager with small views of its own through opening, showing, ticking, hiding,
 * closing and clearing, and checks a few UIHelper functions beside it. The manager finds a view's
 * package and component through the ViewInfo that its Info returns. Counting tallies the
 * callbacks, and the views built on it add the failures or the caching a test needs. Closing
 * disposes a view's component but leaves the view object, so a pointer from OpenUI stays usable
 * until the fixture and its world go.
 */
#include <algorithm>
#include <stdexcept>

#include <unistd.h>

#include "UiTestFixture.h"
#include "game/infra/Messenger.h"
#include "game/infra/MsgDefine.h"
#include "game/infra/ResourceManager.h"
#include "game/ui/UIHelper.h"
#include "uikit/GImage.h"
#include "uikit/GText.h"
#include "uikit/Transition.h"

namespace {

// Views named after package components; the anonymous namespace keeps them apart from the
// game's own screens of the same names.
struct Counting : BaseUIView {
    // Opening a view that is already open runs OnOpen and OnShown again, so opens and shown count
    // the requests and not the components made.
    int opens = 0, shown = 0, hidden = 0, frames = 0, seconds = 0, stages = 0;
    int kept = 0;  // a view's own field, kept between openings
    void OnOpen(const std::any&) override { ++opens; }
    void OnShown() override { ++shown; }
    void OnHidden() override { ++hidden; }
    void UpdateByFrame() override { ++frames; }
    void UpdateBySecond() override { ++seconds; }
};
// A test view's registration, as VOSSIK_VIEW writes it for the game's own.
#define TEST_VIEW(Class, Layer, Package)                              \
    static const ViewInfo& Info()                                     \
    {                                                                 \
        static const ViewInfo info{#Class, Layer, Package};           \
        return info;                                                  \
    }
// The class name is not free to choose: the manager derives the component from it, as
// Nothing_UIView below leads to GUI_Nothing.
struct ConfirmUI_UIView : Counting {  // has an "Open" transition
    TEST_VIEW(ConfirmUI_UIView, UISortingOrder::ConfirmUI_UIView, "LaunchPack")
};
// The two switches are static because a test sets them before the view exists. They are shared by
// the tests, so whoever sets one has to clear it again. The callbacks count before they throw, so
// a failed call is still seen in the counters.
struct GameBackUI_UIView : Counting {
    TEST_VIEW(GameBackUI_UIView, UISortingOrder::GameBackUI_UIView, "LaunchPack")
    static inline bool failOpen = false, failShown = false;
    void OnOpen(const std::any& d) override
    {
        Counting::OnOpen(d);
        if (failOpen)
            throw std::runtime_error("back open failed");
    }
    void OnShown() override
    {
        Counting::OnShown();
        if (failShown)
            throw std::runtime_error("back shown failed");
    }
};
// Throws in each frame it is ticked, to show that the other views still get theirs.
struct PauseUI_UIView : Counting {
    TEST_VIEW(PauseUI_UIView, UISortingOrder::PauseUI_UIView, "Menu")
    void UpdateByFrame() override { throw std::runtime_error("pause frame failed"); }
};
struct MainMenu_UIView : Counting {
    TEST_VIEW(MainMenu_UIView, UISortingOrder::MainMenu_UIView, "Menu")
    void OnOpen(const std::any& d) override
    {
        // The view marks itself as cached while it opens, so ClearAll finds the flag set from the
        // first opening on.
        SetCacheUI(true);
        Counting::OnOpen(d);
    }
};
struct Nothing_UIView : Counting {  // no package has GUI_Nothing
    TEST_VIEW(Nothing_UIView, UISortingOrder{0}, "Menu")
};

}  // namespace

TEST(UIManager, OpeningTwiceGivesTheSameViewAndOneComponent)
{
    UiGameFixture f;
    auto& m = UIManager::Instance();
    auto* a = m.OpenUI<GameBackUI_UIView>();
    ASSERT_NE(a, nullptr);
    // Counted after the first opening, so a second component on the root would show as one child
    // more.
    const int children = uikit::GRoot::Instance().numChildren();
    auto* b = m.OpenUI<GameBackUI_UIView>();
    EXPECT_EQ(a, b);
    EXPECT_EQ(uikit::GRoot::Instance().numChildren(), children);
    EXPECT_EQ(a->opens, 2);
    EXPECT_EQ(a->shown, 2);
    EXPECT_EQ(a->MainCom()->sortingOrder(), 1);
    // The screen size that the fixture sets.
    EXPECT_EQ(a->MainCom()->size(), engine::Vec2(1080, 1920));
}

TEST(UIManager, ReopeningAfterCloseMakesANewComponentAndKeepsTheViewsFields)
{
    UiGameFixture f;
    auto& m = UIManager::Instance();
    auto* v = m.OpenUI<GameBackUI_UIView>();
    v->kept = 7;
    // A handle can be asked whether its object still lives; a plain pointer to the component would
    // dangle once the view is closed.
    engine::Handle<uikit::GComponent> first(v->MainCom());
    // This close takes effect at once, with no step of the world in between.
    m.CloseUI<GameBackUI_UIView>();
    EXPECT_TRUE(v->Disposed());
    EXPECT_FALSE(first.Alive());
    EXPECT_EQ(v->hidden, 1);
    auto* again = m.OpenUI<GameBackUI_UIView>();
    EXPECT_EQ(again, v);
    EXPECT_FALSE(v->Disposed());
    EXPECT_EQ(v->kept, 7);
}

TEST(UIManager, CloseDuringTheOpenTransitionIsIgnoredAndWorksAfterIt)
{
    UiGameFixture f;
    auto& m = UIManager::Instance();
    auto* v = m.OpenUI<ConfirmUI_UIView>();
    ASSERT_NE(v, nullptr);
    auto* open = v->MainCom()->GetTransition("Open");
    ASSERT_NE(open, nullptr);
    // Played by hand, so that it is certainly running when Close is called.
    open->Play();
    v->Close();
    f.world.StepSeconds(0.05);
    EXPECT_FALSE(v->Disposed());
    // The early Close was dropped and not put off: when the transition has ended the view is still
    // there, and it takes a second Close to end it.
    f.world.StepSeconds(0.5);
    EXPECT_FALSE(open->playing());
    v->Close();  // plays "Open" backwards, then closes
    EXPECT_FALSE(v->Disposed());
    f.world.StepSeconds(0.5);
    EXPECT_TRUE(v->Disposed());
}

TEST(UIManager, ClearAllClosesHiddenViewsTooButKeepsCachedOnes)
{
    UiGameFixture f;
    auto& m = UIManager::Instance();
    auto* back = m.OpenUI<GameBackUI_UIView>();
    auto* menu = m.OpenUI<MainMenu_UIView>();
    auto* confirm = m.OpenUI<ConfirmUI_UIView>();
    // Hiding keeps the view and its component. GetShowingUI no longer returns it, while GetUI
    // still does.
    m.HideUI<ConfirmUI_UIView>();
    EXPECT_EQ(m.GetShowingUI<ConfirmUI_UIView>(), nullptr);
    EXPECT_EQ(m.GetUI<ConfirmUI_UIView>(), confirm);
    // The cache flag decides and not whether a view is visible: the hidden confirm view goes, the
    // cached menu stays and is still showing.
    m.ClearAll();
    EXPECT_TRUE(back->Disposed());
    EXPECT_TRUE(confirm->Disposed());
    EXPECT_FALSE(menu->Disposed());
    EXPECT_TRUE(menu->IsShowing);
}

TEST(UIManager, ASecondTickDropsTheOvershootAndAFailingViewDoesNotStopOthers)
{
    UiGameFixture f;
    auto& m = UIManager::Instance();
    m.OpenUI<PauseUI_UIView>();
    auto* back = m.OpenUI<GameBackUI_UIView>();
    m.SetSecondTimerForTest(0.3f);
    f.world.Step(0.8);  // 0.3 → −0.5
    EXPECT_EQ(back->seconds, 1);
    // The timer starts again at a full 1.0 and not at 1.0 − 0.5 = 0.5, so a long frame gives one
    // tick and no early second one.
    EXPECT_FLOAT_EQ(m.SecondTimer(), 1.0f);
    EXPECT_EQ(back->frames, 1);
    EXPECT_TRUE(UiGameFixture::Logged("pause frame failed"));
    m.HideUI<GameBackUI_UIView>();
    f.world.StepFrames(3);
    EXPECT_EQ(back->frames, 1);  // hidden views are not ticked
}

TEST(UIManager, AFailingOpenIsLoggedAndShowsAnywayAFailingShowIsLoggedAndPassedOn)
{
    UiGameFixture f;
    auto& m = UIManager::Instance();
    GameBackUI_UIView::failOpen = true;
    auto* v = m.OpenUI<GameBackUI_UIView>();
    // Cleared right after the call, before the ASSERT can leave the test with the switch still on.
    GameBackUI_UIView::failOpen = false;
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->IsShowing);
    EXPECT_EQ(v->shown, 1);
    EXPECT_TRUE(UiGameFixture::Logged("back open failed"));
    GameBackUI_UIView::failShown = true;
    // The view is open already, but opening it again runs OnShown again. EXPECT_THROW catches the
    // exception, so the switch is cleared below.
    EXPECT_THROW(m.OpenUI<GameBackUI_UIView>(), std::runtime_error);
    GameBackUI_UIView::failShown = false;
    EXPECT_TRUE(UiGameFixture::Logged("back shown failed"));
}

TEST(UIManager, AViewWithoutAComponentIsReportedAndChangesNothing)
{
    UiGameFixture f;
    auto& m = UIManager::Instance();
    const size_t views = m.ViewCount();
    const int children = uikit::GRoot::Instance().numChildren();
    EXPECT_EQ(m.OpenUI<Nothing_UIView>(), nullptr);
    EXPECT_TRUE(UiGameFixture::Logged("has empty type error : GUI_Nothing"));
    EXPECT_EQ(m.ViewCount(), views);
    EXPECT_EQ(uikit::GRoot::Instance().numChildren(), children);
    // The failed view was not kept, so a later opening starts from nothing.
    EXPECT_EQ(m.GetUI<Nothing_UIView>(), nullptr);
}

TEST(UIManager, PackagesAreLoadedAndBoundInOrder)
{
    UiGameFixture f;
    auto& names = UIManager::Instance().PackageNames();
    // An ASSERT, because the lines below index three entries.
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], "LaunchPack");
    EXPECT_EQ(names[1], "GameStage");
    EXPECT_EQ(names[2], "Menu");
    EXPECT_TRUE(UiGameFixture::Logged("bind all ui scripts end"));
    EXPECT_FALSE(UiGameFixture::Logged("error bind class"));
}

TEST(UIHelper, RussianCashFormatsFollowTheProductBy75)
{
    struct Row {
        int64_t product;
        const char* format;
    };
    // Read in hundredths, 1250 is 12.5 and gets one decimal, 1200 is 12 and gets none, 1255 is
    // 12.55 and gets two.
    for (const Row& r : {Row{1250, "{0:f1}"}, Row{1200, "{0:f0}"}, Row{1255, "{0:f2}"}})
        EXPECT_EQ(UIHelper::RussianCashFormat(r.product), r.format) << r.product;
}

TEST(UIHelper, TheNumberRollTakesAFifthOfASecondOfRealTime)
{
    UiGameFixture f;
    uikit::GTextField field;
    field.SetText("10");
    f.world.clock().SetTimeScale(0);  // the roll ignores the game's time scale
    UIHelper::RollNumber(&field, 20, "{0:f0}");
    // Half of the 0.2 seconds. Only the bounds are checked, so the course of the roll between them
    // is left open. The next 0.15 brings the total to 0.25, past the end.
    f.world.StepSeconds(0.1);
    const int mid = std::stoi(field.text());
    EXPECT_GT(mid, 10);
    EXPECT_LT(mid, 20);
    f.world.StepSeconds(0.15);
    EXPECT_EQ(field.text(), "20");
}

TEST(UIHelper, AParticleModelComesFromTheResourceStoreBeforeThePacksAndAMissingOneIsLogged)
{
    UiGameFixture f;
    // The process id keeps test runs at the same time out of each other's folder.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vossik-ui-effects-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "effects");
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before anything loads it.
    std::ofstream(dir / "effects" / "Spark.effect.json") << R"({"emitters":[{"rate":3}]})";
    engine::ResourceStore::SetRoot(dir.string());
    // Emptied after the change of root, so nothing from an earlier root answers and the cache size
    // below starts from zero.
    ResourceManager::ClearCache();

    uikit::GComponent holder, empty;
    holder.AddChild(std::make_unique<uikit::GGraph>());
    empty.AddChild(std::make_unique<uikit::GGraph>());
    EXPECT_NE(UIHelper::LoadModel_Effect(&holder, "Spark", {}, 0), nullptr);  // no pack is loaded
    EXPECT_EQ(UIHelper::LoadModel_Effect(&empty, "Nowhere", {}, 0), nullptr);
    // Counted, because Logged would not tell one message from several.
    EXPECT_EQ(std::count_if(f.lines.begin(), f.lines.end(),
                            [](const std::string& l) { return l.find("Resource not found effects/Nowhere") !=
                                                              std::string::npos; }),
              1);
    EXPECT_EQ(ResourceManager::CacheSize(), 0u);  // effect models are not cached

    // The root outlives the test, so it is taken off the folder before the folder is deleted.
    engine::ResourceStore::SetRoot({});
    std::filesystem::remove_all(dir);
}

TEST(UIManager, AViewGoneWithItsManagerHearsNoMoreEvents)
{
    // A view keeps its bus listener as a member: when the views go with the world, a later
    // broadcast calls nothing (the sanitizer build would catch a call into the freed view).
    static int heard = 0;
    struct Listening : Counting {
        // The info of the real component under another C++ type: the manager finds a component to
        // show, while the view itself is Listening.
        TEST_VIEW(GameBackUI_UIView, UISortingOrder::GameBackUI_UIView, "LaunchPack")
        engine::Subscription money;
        void OnShown() override
        {
            money = Messenger::AddListener(MsgDefine::MoneyUpdate, {*this, &Listening::Heard});
        }
        void Heard() { ++heard; }
    };
    // A static keeps its value when the test is repeated in one process, so it starts from zero
    // here.
    heard = 0;
    {
        UiGameFixture f;
        ASSERT_NE(UIManager::Instance().OpenUI<Listening>(), nullptr);
        Messenger::Broadcast(MsgDefine::MoneyUpdate);
        EXPECT_EQ(heard, 1);
    }
    // The messenger outlives the world, so this broadcast still goes out after the views are gone.
    Messenger::Broadcast(MsgDefine::MoneyUpdate);
    EXPECT_EQ(heard, 1);
    EXPECT_FALSE(Messenger::HasListeners(MsgDefine::MoneyUpdate));
}
