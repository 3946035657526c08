/*
 * Pins down how managers come into being, where they sit in the object tree and when they go. The
 * first Instance() call in a world makes the object, or an instance added by hand registers
 * itself; persistent managers move under a root tagged GameController, while scene singletons stay
 * at the top and end with their scene. The later tests cover helpers that must cope with vanished
 * components: cached component lookups and callbacks bound to an owner.
 */
#include <gtest/gtest.h>

#include "game/core/Singletons.h"
#include "game/core/WhileAlive.h"

namespace {
class MapManager : public SingletonManager<MapManager> {};
class ControlManager : public SceneSingleton<ControlManager> {};

// A manager with its own set-up: it must find itself registered when its Init runs.
class SoundController : public SceneSingleton<SoundController> {
public:
    static inline int inits = 0;
    static inline bool sawItself = false;

protected:
    void Init() override
    {
        SceneSingleton<SoundController>::Init();
        ++inits;
        // HasInstance is asked first because Instance() creates a component when none is
        // registered. The short circuit keeps a failed registration from making a second
        // controller inside Init.
        sawItself = HasInstance() && &Instance() == this;
    }
};

class TaskDataManager : public SingletonManager<TaskDataManager> {};

struct Counter {
    int value = 0;
};
// Inherits the accessor of Singleton<Counter>, so Settings::Instance() yields the shared Counter
// and not a Settings object.
class Settings : public Singleton<Counter> {};

struct Image : engine::Component {};
// Derived from Image so that the cache test also proves a lookup by base type finds a derived
// component.
struct FancyImage : Image {};
struct Canvas : engine::Component {};
struct Cacher : OptimizedBehaviour {};
}  // namespace

TEST(Singletons, ManagerIsCreatedOnceUnderThePersistentRootWithAResetPlacement)
{
    engine::World w;
    auto& m = MapManager::Instance();
    EXPECT_EQ(&m, &MapManager::Instance());
    EXPECT_EQ(m.gameObject().name, "MapManager");
    auto* root = w.FindWithTag("GameController");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name, "GameController");
    EXPECT_TRUE(root->survivesSceneChange);
    EXPECT_EQ(m.gameObject().parent(), root);
    EXPECT_EQ(m.transform().localPosition, engine::Vec3::Zero());
    // Two objects in all: the root and the manager.
    EXPECT_EQ(w.ObjectCount(), 2u);
}

TEST(Singletons, ManagersShareOneRootAndSurviveASceneChange)
{
    engine::World w;
    auto& root = w.CreateObject("placed root");  // a root placed in the scene by tag
    root.tag = "GameController";
    root.transform().localPosition = {500, 500, 0};
    auto& m = MapManager::Instance();
    auto& t = TaskDataManager::Instance();
    EXPECT_EQ(m.gameObject().parent(), &root);
    EXPECT_EQ(t.gameObject().parent(), &root);
    EXPECT_NEAR(m.transform().position().x, 500, 1e-4);  // local placement reset, not world
    auto& c = ControlManager::Instance();
    // A handle, since the scene change destroys this component and a plain reference could not be
    // asked afterwards whether it still lives.
    engine::Handle<ControlManager> oldControl(c);
    // Set by the test itself, because this root was placed by hand; the managers below it survive
    // together with it.
    root.survivesSceneChange = true;
    w.ChangeScene();
    w.Step();
    EXPECT_TRUE(m.IsAlive());
    EXPECT_FALSE(oldControl.Alive());  // a scene singleton goes with its scene
    // The old instance is gone, so this call makes a new one in the new scene.
    EXPECT_TRUE(ControlManager::Instance().IsAlive());
}

TEST(Singletons, SceneSingletonStaysOutOfTheRootAndTheFirstInstanceWins)
{
    engine::World w;
    auto& c = ControlManager::Instance();
    EXPECT_EQ(c.gameObject().name, "ControlManager");
    EXPECT_EQ(c.gameObject().parent(), nullptr);
    EXPECT_EQ(w.FindWithTag("GameController"), nullptr);
    auto& second = w.CreateObject("by hand").AddComponent<ControlManager>();
    EXPECT_EQ(&ControlManager::Instance(), &c);
    w.Step();
    EXPECT_TRUE(second.IsAlive());  // not destroyed either

    auto& m = MapManager::Instance();
    // A second manager does not replace the registered one, yet it gets the same parent.
    // Registration and moving under the root are therefore separate steps.
    auto& m2 = w.CreateObject("another").AddComponent<MapManager>();
    EXPECT_EQ(&MapManager::Instance(), &m);
    EXPECT_EQ(m2.gameObject().parent(), m.gameObject().parent());  // still moved under the root
}

TEST(Singletons, AManagerPlacedByHandRegistersItselfAndInitRunsOnceAfterRegistering)
{
    engine::World w;
    // Static counters outlive the world, so the count is reset before the component is added.
    SoundController::inits = 0;
    auto& placed = w.CreateObject("Audio").AddComponent<SoundController>();
    EXPECT_EQ(SoundController::inits, 1);
    EXPECT_TRUE(SoundController::sawItself);
    EXPECT_EQ(&SoundController::Instance(), &placed);
    EXPECT_EQ(SoundController::inits, 1);
    EXPECT_EQ(w.Find("SoundController"), nullptr);  // nothing new was made
}

TEST(Singletons, AFreshWorldGetsFreshInstances)
{
    {
        engine::World w;
        MapManager::Instance();
        // HasInstance only looks and creates nothing, which is why it can show below that the
        // registration ended with the world.
        EXPECT_TRUE(MapManager::HasInstance());
    }
    EXPECT_FALSE(MapManager::HasInstance());
    engine::World w2;
    EXPECT_TRUE(MapManager::Instance().IsAlive());
    EXPECT_NE(w2.FindWithTag("GameController"), nullptr);
}

TEST(Singletons, PlainSingletonIsMadeOnce)
{
    // No world is made here: a plain singleton is an ordinary object that does not depend on one.
    Singleton<Counter>::Instance().value = 7;
    EXPECT_EQ(Singleton<Counter>::Instance().value, 7);
    EXPECT_EQ(&Settings::Instance(), &Singleton<Counter>::Instance());
}

TEST(OptimizedBehaviour, CachedLookupsFollowTheirComponents)
{
    engine::World w;
    auto& o = w.CreateObject("o");
    auto& c = o.AddComponent<Cacher>();
    EXPECT_EQ(&c.Transform(), &o.transform());
    EXPECT_EQ(c.Cached<Image>(), nullptr);  // missing: nothing, and asked again next time
    auto& first = o.AddComponent<FancyImage>();
    EXPECT_EQ(c.Cached<Image>(), &first);
    auto& canvas = o.AddComponent<Canvas>();
    EXPECT_EQ(c.Cached<Canvas>(), &canvas);
    auto& second = o.AddComponent<Image>();
    // Two Images are now on the object. The cached one keeps being returned, so the answer does
    // not change while that component lives.
    EXPECT_EQ(c.Cached<Image>(), &first);  // cached while it lives
    // The frame stepped after DestroySelf completes the removal; only then is the cache expected
    // to pass on to the second Image.
    first.DestroySelf();
    w.Step();
    EXPECT_EQ(c.Cached<Image>(), &second);  // gone: looked up again
    second.DestroySelf();
    w.Step();
    EXPECT_EQ(c.Cached<Image>(), nullptr);
    EXPECT_EQ(c.Cached<Canvas>(), &canvas);

    // Here the caller holds the cache: the empty handle is filled by the first lookup and can be
    // read directly afterwards.
    engine::Handle<Canvas> own;
    EXPECT_EQ(c.Cached(own), &canvas);
    EXPECT_EQ(own.Get(), &canvas);
}

TEST(WhileAlive, ACallbackKeptPastItsOwnerDoesNothing)
{
    // What the server client or an advert keeps after a scene change took the owner away.
    struct Owner : engine::Component {
        int* calls = nullptr;
        void Done() { ++*calls; }
    };
    int calls = 0;
    // Declared outside the block so that both callbacks outlive the owner and its world.
    std::function<void()> done;
    std::function<void(int)> withArgument;
    {
        engine::World world;
        auto& owner = world.CreateObject("Owner").AddComponent<Owner>();
        owner.calls = &calls;
        done = WhileAlive(owner, &Owner::Done);
        withArgument = WhileAlive<Owner, int>(owner, [&calls](int n) { calls += n; });
        done();
        withArgument(10);
        // One from Done and 10 from the argument; the count must stay at 11 through the later
        // calls.
        EXPECT_EQ(calls, 11);
        owner.DestroySelf();
        world.Step();
        done();
        withArgument(10);
    }
    // Owner and world are both destroyed by now, so the callback has to notice this without
    // touching either.
    done();
    EXPECT_EQ(calls, 11);
}
