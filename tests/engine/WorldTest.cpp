/*
 * Drives a World by hand, frame by frame, and checks what can be seen from outside: callback
 * order, virtual time, lookups, messages and object lifetimes. Probe components write to a log
 * that the test owns, so the order of callbacks can be compared as a plain list of strings. Much
 * of the work in a World is put off until a Step or a flush, so the tests often assert both before
 * and after that point. The Input and Random tests need no World.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/World.h"

using namespace engine;

namespace {
// The test assigns log and id after AddComponent has returned, so Awake has to cope with a null
// log. The other callbacks use log unchecked, which means it must be set before the first Step,
// focus change or teardown.
struct Probe : Component {
    std::vector<std::string>* log = nullptr;
    std::string id;
    void Awake() override { if (log) log->push_back(id + ":awake"); }
    void Start() override { log->push_back(id + ":start"); }
    void Update() override { log->push_back(id + ":update"); }
    void OnDestroy() override { log->push_back(id + ":destroy"); }
    void OnApplicationFocus(bool f) override { log->push_back(id + (f ? ":focus" : ":blur")); }
};
}  // namespace

TEST(World, ComponentCallsComeInOrderAndStartPrecedesFirstUpdate)
{
    std::vector<std::string> log;  // outlives the world, whose teardown still logs
    World w;
    auto& a = w.CreateObject("a").AddComponent<Probe>();
    a.log = &log;
    a.id = "a";
    auto& b = w.CreateObject("b").AddComponent<Probe>();
    b.log = &log;
    b.id = "b";
    w.Step();
    w.Step();
    // Start runs right before the component's own first Update, not in a separate pass over all
    // components: a has already updated when b starts. The second Step adds updates only.
    EXPECT_EQ(log, (std::vector<std::string>{"a:start", "a:update", "b:start", "b:update", "a:update", "b:update"}));
    w.DeliverFocus(false);
    EXPECT_EQ(log.back(), "b:blur");
}

TEST(World, VirtualClockStepsExactlyOneSixtiethAndHonoursTimeScale)
{
    World w;
    w.StepFrames(60);
    EXPECT_EQ(w.clock().FrameCount(), 60);
    EXPECT_NEAR(w.clock().GameTime(), 1.0, 1e-9);
    EXPECT_NEAR(w.clock().UnscaledDeltaTime(), 1.0 / 60.0, 1e-12);
    // With a time scale of 0 the scaled delta is 0, but unscaled time still moves: 60 frames plus
    // this one make 61/60 s.
    w.clock().SetTimeScale(0.0);
    w.Step();
    EXPECT_EQ(w.clock().DeltaTime(), 0.0);
    EXPECT_NEAR(w.clock().UnscaledTime(), 61.0 / 60.0, 1e-9);
    // The scale is still 0 here, so this shows that the UTC clock follows unscaled frames. It
    // counts whole milliseconds while a frame lasts 16.67 ms, hence the tolerance of 1 ms.
    int64_t before = w.clock().UtcNowMs();
    w.StepFrames(60);
    EXPECT_NEAR(static_cast<double>(w.clock().UtcNowMs() - before), 1000.0, 1.0);
}

TEST(World, DestructionIsDeferredToTheEndOfTheFrameAndHandlesNotice)
{
    std::vector<std::string> log;  // outlives the world, whose teardown still logs
    World w;
    auto& parent = w.CreateObject("parent");
    auto& child = w.CreateObject("child");
    child.SetParent(&parent);
    auto& p = child.AddComponent<Probe>();
    p.log = &log;
    p.id = "c";
    Handle<GameObject> hp(parent), hc(child);
    Handle<Probe> hprobe(p);
    // Destroying the parent takes the child and its component along. The name lookup stops finding
    // the parent at once, although the objects live on until the flush.
    parent.Destroy();
    EXPECT_TRUE(hc.Alive());  // still valid until the frame ends
    EXPECT_EQ(w.Find("parent"), nullptr);
    w.FlushDestroyed();
    EXPECT_FALSE(hp.Alive());
    EXPECT_FALSE(hc.Alive());
    EXPECT_FALSE(hprobe.Alive());
    EXPECT_EQ(log.back(), "c:destroy");
    EXPECT_EQ(w.ObjectCount(), 0u);
}

TEST(World, LookupByNameAndTagSkipsInactiveObjects)
{
    World w;
    auto& a = w.CreateObject("GameController");
    a.tag = "GameController";
    auto& b = w.CreateObject("Other");
    b.SetParent(&a);
    EXPECT_EQ(w.FindWithTag("GameController"), &a);
    EXPECT_EQ(w.Find("Other"), &b);
    // Only the parent is switched off, yet b disappears from Find as well, because activity is
    // inherited from the ancestors.
    a.SetActive(false);
    EXPECT_EQ(w.Find("Other"), nullptr);
    EXPECT_EQ(w.FindIncludingInactive("Other"), &b);
    EXPECT_EQ(w.FindWithTag("GameController"), nullptr);
}

TEST(World, SceneChangeKeepsOnlySurvivingRootsAndTheirChildren)
{
    World w;
    auto& keep = w.CreateObject("keep");
    keep.survivesSceneChange = true;
    auto& kid = w.CreateObject("kid");
    // The flag is set on keep alone; kid survives only through being its child.
    kid.SetParent(&keep);
    w.CreateObject("gone");
    w.ChangeScene();
    w.Step();
    EXPECT_NE(w.Find("keep"), nullptr);
    EXPECT_NE(w.Find("kid"), nullptr);
    EXPECT_EQ(w.Find("gone"), nullptr);
}

TEST(World, MessagesReachRegisteredHandlersInSendingOrderOnTheNextFrame)
{
    std::vector<std::string> log;
    World w;
    auto& o = w.CreateObject("CrossAndroidObject");
    auto& owner = o.AddComponent<Probe>();
    owner.log = &log;
    owner.id = "p";
    std::vector<std::string> got;
    // Passing owner ties this handler to the life of that component. OnB is registered without
    // one.
    o.AddMessageHandler("OnA", [&](const std::string& s) { got.push_back("A" + s); }, &owner);
    o.AddMessageHandler("OnB", [&](const std::string& s) { got.push_back("B" + s); });
    w.SendMessage("CrossAndroidObject", "OnA", "1");
    w.SendMessage("CrossAndroidObject", "OnB", "2");
    w.SendMessage("CrossAndroidObject", "OnA", "3");
    EXPECT_TRUE(got.empty());
    w.Step();
    EXPECT_EQ(got, (std::vector<std::string>{"A1", "B2", "A3"}));
    // The Step after this completes the destruction, so message "4" is sent when the OnA handler
    // is already gone.
    owner.DestroySelf();
    w.Step();
    w.SendMessage("CrossAndroidObject", "OnA", "4");
    w.Step();
    EXPECT_EQ(got.size(), 3u);  // the handler went with its owner
}

TEST(World, TransformComposesParentsAndReparentingCanKeepWorldPlacement)
{
    World w;
    auto& p = w.CreateObject("p");
    p.transform().localPosition = {100, 50, 0};
    p.transform().localScale = {2, 2, 1};
    auto& c = w.CreateObject("c");
    c.transform().localPosition = {10, 0, 0};
    // With false the local values stay as they are and the parent is applied on top: 100 + 2 * 10
    // = 120.
    c.SetParent(&p, false);
    EXPECT_NEAR(c.transform().position().x, 120, 1e-4);
    // With true the world placement is kept, so the local values are rewritten: the child takes
    // over the parent's scale of 2 and stays at x = 120.
    c.SetParent(nullptr, true);
    EXPECT_NEAR(c.transform().position().x, 120, 1e-4);
    EXPECT_NEAR(c.transform().localScale.x, 2, 1e-4);
}

TEST(Input, SingleTouchModeIgnoresASecondFingerUntilTheFirstLifts)
{
    Input in;
    in.multiTouchEnabled = false;
    in.Push({1, TouchPhase::Began, {1, 1}});
    in.Push({2, TouchPhase::Began, {5, 5}});
    // Finger 2 went down while finger 1 was held, so its lift is dropped along with its touch.
    // What remains is 1 began, 1 ended and 2 began, three events with finger 2 last.
    in.Push({2, TouchPhase::Ended, {5, 5}});
    in.Push({1, TouchPhase::Ended, {1, 1}});
    in.Push({2, TouchPhase::Began, {5, 5}});
    in.BeginFrame();
    ASSERT_EQ(in.Events().size(), 3u);
    EXPECT_EQ(in.Events()[2].id, 2);
}

TEST(Random, SeededGeneratorRepeatsAndStaysInRange)
{
    Random a, b;
    a.Seed(7);
    b.Seed(7);
    for (int i = 0; i < 100; ++i) {
        int x = a.Range(3, 9);
        EXPECT_EQ(x, b.Range(3, 9));
        EXPECT_GE(x, 3);
        EXPECT_LT(x, 9);
    }
    // The upper bound is exclusive, so 5 to 5 is an empty range; it yields the lower bound.
    EXPECT_EQ(a.Range(5, 5), 5);
}

TEST(World, TheNewestLiveWorldIsCurrentEvenWhenWorldsEndOutOfOrder)
{
    auto first = std::make_unique<World>();
    auto second = std::make_unique<World>();
    EXPECT_EQ(&World::Current(), second.get());
    // Ending an older world must leave the newest one current. The same is tried again below with
    // second and third.
    first.reset();
    EXPECT_EQ(&World::Current(), second.get());
    auto third = std::make_unique<World>();
    second.reset();
    EXPECT_EQ(&World::Current(), third.get());
    third.reset();
    EXPECT_FALSE(World::HasCurrent());
}

TEST(World, UpdateOrderComesBeforeCreationOrderAndTakesEffectNextFrame)
{
    std::vector<std::string> log;
    World w;
    // An order of 0 skips SetUpdateOrder, so the plain components show the default, which sorts
    // after the negative orders and, among equals, by creation.
    auto make = [&](const std::string& id, int order) -> Probe& {
        auto& p = w.CreateObject(id).AddComponent<Probe>();
        p.log = &log;
        p.id = id;
        if (order)
            p.SetUpdateOrder(order);
        return p;
    };
    make("plain1", 0);
    make("late", -10);
    make("early", -20);
    Probe& plain2 = make("plain2", 0);
    w.Step();
    // Drops the first frame's lines, which also contain the starts.
    log.clear();
    w.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"early:update", "late:update", "plain1:update", "plain2:update"}));

    // A component moved takes its new place in the next pass.
    plain2.SetUpdateOrder(-30);
    log.clear();
    w.Step();
    EXPECT_EQ(log.front(), "plain2:update");
    EXPECT_EQ(w.ComponentsInUpdateOrder().front(), &plain2);
}
