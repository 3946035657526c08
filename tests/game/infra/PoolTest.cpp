/*
 * Checks two pools that hand out objects and take them back: a general one with get and release
 * hooks, and one for components that also switches game objects on and off. Objects are followed
 * through Get, Release and a second Get, comparing addresses and the total, active and inactive
 * counts. Wrong releases are observed through the error log. Components destroyed outside their
 * pool are checked after a world step.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/World.h"
#include "game/infra/ComponentPool.h"
#include "game/infra/ObjectPool.h"

namespace {
// hits stands for state that must not leak to the next user, and clears counts how often the pool
// called Clear.
struct Bullet : IReference {
    int hits = 0;
    int clears = 0;
    void Clear() override
    {
        hits = 0;
        ++clears;
    }
};

// Not an IReference, so the pool has nothing to clear and value is still readable in the release
// hook.
struct Plain {
    int value = 0;
};

struct Item : engine::Component {};

struct ErrorCapture {
    std::vector<std::string> errors;
    ErrorCapture()
    {
        engine::Log::SetListener(
            [](engine::Severity s, const std::string& line, void* user) {
                if (s == engine::Severity::Error)
                    static_cast<ErrorCapture*>(user)->errors.push_back(line);
            },
            this);
    }
    ~ErrorCapture() { engine::Log::SetListener(nullptr, nullptr); }
};

// Compares just the end, since a log line may carry text before the message. The length test comes
// first, because the unsigned subtraction would wrap on a shorter line.
bool EndsWith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}
}  // namespace

TEST(ObjectPool, ReusesReleasedObjectsAndKeepsCounts)
{
    std::vector<std::string> log;
    ObjectPool<Bullet> pool([&](Bullet&) { log.push_back("get"); }, [&](Bullet&) { log.push_back("release"); });
    Bullet* a = pool.Get();
    Bullet* b = pool.Get();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(pool.CountAll(), 2);
    EXPECT_EQ(pool.CountActive(), 2);
    a->hits = 5;
    EXPECT_TRUE(pool.Release(a));
    EXPECT_EQ(a->hits, 0);  // a pooled IReference clears itself
    EXPECT_EQ(a->clears, 1);
    EXPECT_EQ(pool.CountInactive(), 1);
    EXPECT_EQ(pool.CountActive(), 1);
    EXPECT_EQ(pool.Get(), a);  // the returned one first
    EXPECT_EQ(pool.CountAll(), 2);
    EXPECT_EQ(log, (std::vector<std::string>{"get", "get", "release", "get"}));

    // The active order is now b, a: a went to the back when it was handed out again. Releasing in
    // that order puts a on top.
    pool.ReleaseAll();
    EXPECT_EQ(pool.CountActive(), 0);
    EXPECT_EQ(pool.CountInactive(), 2);
    EXPECT_EQ(pool.Get(), a);  // released last (after b), so handed out first
}

TEST(ObjectPool, ReleaseAllGoesFirstToLast)
{
    std::vector<int> order;
    ObjectPool<Plain> pool({}, [&](Plain& p) { order.push_back(p.value); });
    // Nothing is released between the calls, so three separate objects are made, numbered in the
    // order they were handed out.
    for (int i = 1; i <= 3; ++i)
        pool.Get()->value = i;
    pool.ReleaseAll();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(ObjectPool, ReleasingAStrangerOrTwiceIsReportedAndChangesNothing)
{
    ErrorCapture capture;
    ObjectPool<Plain> pool;
    Plain stranger;
    Plain* mine = pool.Get();
    EXPECT_FALSE(pool.Release(&stranger));
    EXPECT_TRUE(pool.Release(mine));
    // A second release gets its own message, so the pool tells an object it already holds from one
    // it never made. The counts stay at one.
    EXPECT_FALSE(pool.Release(mine));
    ASSERT_EQ(capture.errors.size(), 2u);
    EXPECT_TRUE(EndsWith(capture.errors[0], "Internal error. Trying to destroy object that is not in m_ActiveList."));
    EXPECT_TRUE(
        EndsWith(capture.errors[1], "Internal error. Trying to destroy object that is already released to pool."));
    EXPECT_EQ(pool.CountAll(), 1);
    EXPECT_EQ(pool.CountInactive(), 1);
}

TEST(ComponentPool, GetActivatesReleaseDeactivatesUnlessKeptActive)
{
    engine::World w;
    auto& holder = w.CreateObject("holder");
    ComponentPool<Item> pool;
    EXPECT_EQ(pool.Get(), nullptr);  // no create delegate yet: nothing to hand out
    EXPECT_EQ(pool.CountAll(), 0);
    pool.Init([&] {
        auto& o = w.CreateObject("item");
        o.SetParent(&holder);
        // Created inactive, so the activeSelf check after Get proves that the pool switched the
        // object on.
        o.SetActive(false);
        return &o.AddComponent<Item>();
    });
    Item* a = pool.Get();
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->gameObject().activeSelf());
    pool.Release(a);
    EXPECT_FALSE(a->gameObject().activeSelf());
    EXPECT_EQ(pool.Get(), a);
    // The second argument leaves the object active while it lies in the pool.
    pool.Release(a, true);
    EXPECT_TRUE(a->gameObject().activeSelf());
}

TEST(ComponentPool, AComponentDestroyedWithItsObjectIsDroppedAndReplaced)
{
    engine::World w;
    ComponentPool<Item> pool;
    pool.Init([&] { return &w.CreateObject("item").AddComponent<Item>(); });
    Item* a = pool.Get();
    Item* b = pool.Get();
    // a is destroyed while idle and b while handed out, so both the inactive and the active side
    // must drop a dead entry.
    pool.Release(a);
    a->gameObject().Destroy();
    b->gameObject().Destroy();
    w.Step();
    Item* c = pool.Get();  // a is gone: a new one is made (perhaps where a or b lived)
    ASSERT_NE(c, nullptr);
    // Comparing addresses would prove nothing, since the memory may be reused, so the component is
    // asked whether it is alive.
    EXPECT_TRUE(c->IsAlive());
    EXPECT_EQ(pool.CountAll(), 1);  // neither a nor b is counted any more
    EXPECT_EQ(pool.CountActive(), 1);
    pool.ReleaseAll();
    EXPECT_EQ(pool.CountInactive(), 1);
    EXPECT_FALSE(c->gameObject().activeSelf());
}
