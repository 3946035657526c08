/*
 * Checks when coroutines started on a component run, wait, nest and end. On an active object
 * StartRoutine runs the body up to its first wait before it returns; after that the tests advance
 * the world by whole frames of 1/60 s. The routines leave their trace in a log or a counter, which
 * is compared with the frame in which each resumption is due.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/World.h"

using namespace engine;

namespace {
struct Recorder : Component {
    std::vector<std::string> log;
};

Routine Sequence(Recorder& r)
{
    r.log.push_back("start");
    co_await WaitFrames(1);
    r.log.push_back("frame1");
    co_await WaitForSeconds(0.5f);
    r.log.push_back("halfsecond");
}

Routine Inner(Recorder& r)
{
    r.log.push_back("inner-start");
    co_await WaitFrames(2);
    r.log.push_back("inner-end");
}

Routine Outer(Recorder& r)
{
    r.log.push_back("outer-start");
    co_await Inner(r);
    r.log.push_back("outer-end");
}

// Counts before it waits, so the counter is one for the start plus one for each frame that resumed
// it.
Routine Forever(int& counter)
{
    for (;;) {
        ++counter;
        co_await WaitFrames(1);
    }
}
}  // namespace

TEST(Routine, RunsUntilFirstWaitThenFollowsFramesAndGameSeconds)
{
    World w;
    auto& r = w.CreateObject("o").AddComponent<Recorder>();
    r.StartRoutine(Sequence(r));
    EXPECT_EQ(r.log, (std::vector<std::string>{"start"}));
    w.Step();
    EXPECT_EQ(r.log.back(), "frame1");
    w.StepFrames(29);  // 29/60 s: not yet half a second
    EXPECT_EQ(r.log.size(), 2u);
    // The half second counts from the frame that logged frame1, so the 30th step after it (30/60
    // s) is the first to reach it.
    w.Step();
    EXPECT_EQ(r.log.back(), "halfsecond");
}

TEST(Routine, GameSecondsFollowTimeScaleButRealSecondsDoNot)
{
    World w;
    auto& r = w.CreateObject("o").AddComponent<Recorder>();
    w.clock().SetTimeScale(0.5);
    auto game = [](Recorder& rec) -> Routine {
        co_await WaitForSeconds(1.0f);
        rec.log.push_back("game");
    };
    auto real = [](Recorder& rec) -> Routine {
        co_await WaitForSecondsRealtime(1.0f);
        rec.log.push_back("real");
    };
    r.StartRoutine(game(r));
    r.StartRoutine(real(r));
    // Sixty frames are one real second but only 0.5 game seconds at this scale; the game wait
    // needs 120.
    w.StepFrames(60);
    EXPECT_EQ(r.log, (std::vector<std::string>{"real"}));
    w.StepFrames(60);
    EXPECT_EQ(r.log, (std::vector<std::string>{"real", "game"}));
}

TEST(Routine, NestedRoutineCompletesBeforeOuterContinues)
{
    World w;
    auto& r = w.CreateObject("o").AddComponent<Recorder>();
    auto h = r.StartRoutine(Outer(r));
    EXPECT_EQ(r.log, (std::vector<std::string>{"outer-start", "inner-start"}));
    w.StepFrames(2);
    // Outer goes on in the same frame in which Inner ends, with no frame lost between them.
    EXPECT_EQ(r.log, (std::vector<std::string>{"outer-start", "inner-start", "inner-end", "outer-end"}));
    EXPECT_FALSE(h.Running());
}

TEST(Routine, WaitUntilChecksOncePerFrame)
{
    World w;
    auto& r = w.CreateObject("o").AddComponent<Recorder>();
    bool flag = false;
    int checks = 0;
    // The captures live in the closure rt and not in the coroutine's frame, so rt has to be a
    // named local that outlives the routine.
    auto rt = [&]() -> Routine {
        co_await WaitUntil([&] {
            ++checks;
            return flag;
        });
        r.log.push_back("done");
    };
    r.StartRoutine(rt());
    w.StepFrames(3);
    EXPECT_TRUE(r.log.empty());
    flag = true;
    w.Step();
    EXPECT_EQ(r.log.size(), 1u);
    // Three frames poll false and the fourth true; a lower bound leaves room for a check when the
    // wait begins.
    EXPECT_GE(checks, 4);
}

TEST(Routine, StoppedByHandleByNameAndByOwnerDestructionNeverResumes)
{
    World w;
    auto& obj = w.CreateObject("o");
    auto& r = obj.AddComponent<Recorder>();
    int a = 0, b = 0, c = 0;
    auto ha = r.StartRoutine(Forever(a));
    r.StartRoutine(Forever(b), "b");
    auto& other = w.CreateObject("p").AddComponent<Recorder>();
    other.StartRoutine(Forever(c));
    EXPECT_EQ(w.RunningRoutineCount(), 3u);

    r.StopRoutine(ha);
    EXPECT_FALSE(ha.Running());
    r.StopRoutine(std::string("b"));
    w.StepFrames(3);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    // One run at the start plus three frames; a and b stay at their first run.
    EXPECT_EQ(c, 4);

    other.gameObject().Destroy();
    w.StepFrames(3);  // destroyed at the end of the first of these frames
    EXPECT_EQ(c, 5);
    EXPECT_EQ(w.RunningRoutineCount(), 0u);
}

TEST(Routine, StoppingItselfFromInsideEndsAtTheNextSuspension)
{
    World w;
    auto& r = w.CreateObject("o").AddComponent<Recorder>();
    RoutineHandle self;
    auto rt = [&]() -> Routine {
        r.log.push_back("a");
        // StartRoutine must return before self holds this routine's handle, so the stop has to
        // come after a first wait.
        co_await WaitFrames(1);
        r.StopRoutine(self);
        r.log.push_back("b");  // still runs: stopping takes effect at the suspension
        co_await WaitFrames(1);
        r.log.push_back("never");
    };
    self = r.StartRoutine(rt());
    w.StepFrames(4);
    EXPECT_EQ(r.log, (std::vector<std::string>{"a", "b"}));
}

TEST(Routine, CannotStartOnInactiveObjectAndDeactivationStopsRoutines)
{
    World w;
    auto& obj = w.CreateObject("o");
    auto& r = obj.AddComponent<Recorder>();
    int n = 0;
    r.StartRoutine(Forever(n));
    obj.SetActive(false);
    w.StepFrames(2);
    EXPECT_EQ(n, 1);
    // The body must not run at all here: n would become 2 if even the part before the first wait
    // did.
    auto h = r.StartRoutine(Forever(n));
    EXPECT_FALSE(h.Running());
    EXPECT_EQ(n, 1);
}

TEST(Routine, ExceptionInsideIsLoggedAndEndsOnlyThatRoutine)
{
    World w;
    auto& r = w.CreateObject("o").AddComponent<Recorder>();
    auto bad = []() -> Routine {
        co_await WaitFrames(1);
        throw std::runtime_error("boom");
    };
    int n = 0;
    auto hb = r.StartRoutine(bad());
    r.StartRoutine(Forever(n));
    w.StepFrames(3);
    EXPECT_FALSE(hb.Running());
    EXPECT_EQ(n, 4);
}

TEST(Routine, EveryWaitLastsAtLeastUntilTheNextFrame)
{
    // Started from a per-frame step, a zero wait still resumes only in the next frame.
    struct Starter : Component {
        std::vector<int64_t> resumed;
        bool fired = false;
        void Update() override
        {
            if (fired)
                return;
            fired = true;
            // Captures nothing: the closure is gone once Update returns, while the parameters are
            // kept in the coroutine's frame until it resumes.
            auto zero = [](Starter& s, int kind) -> Routine {
                if (kind == 0)
                    co_await WaitForSeconds(0.0f);
                else if (kind == 1)
                    co_await WaitForSecondsRealtime(0.0f);
                else
                    co_await WaitFrames(0);
                s.resumed.push_back(s.world().clock().FrameCount());
            };
            for (int kind = 0; kind < 3; ++kind)
                StartRoutine(zero(*this, kind));
        }
    };
    World w;
    auto& s = w.CreateObject("o").AddComponent<Starter>();
    w.Step();
    EXPECT_TRUE(s.resumed.empty());
    w.Step();
    EXPECT_EQ(s.resumed, (std::vector<int64_t>{2, 2, 2}));
}
