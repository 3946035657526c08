/*
 * Drives the timer manager with a simulated world whose clock starts at a fixed time, so frame
 * numbers and due times can be checked exactly. Tests add tasks, step the world and record when
 * the callbacks run. A new task joins at the next step, and a removed one is marked at once and no
 * longer reported. The last test uses a task directly, without the manager.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/World.h"
#include "game/infra/TimerManager.h"

namespace {
constexpr int64_t Start = 1'750'000'000'000;

struct TimerWorld {
    engine::World world;
    TimerManager& timers;
    // The comma operator sets the clock before the manager is asked for. world is declared first,
    // so it already exists at that point.
    TimerWorld() : timers((world.clock().SetUtcNowMs(Start), TimerManager::Instance())) {}
};
}  // namespace

TEST(TimerManager, ATaskAddedThisFrameIsPendingUntilTheNext)
{
    TimerWorld t;
    int runs = 0;
    auto task = t.timers.AddTimer(10.0f, [&] { ++runs; }, 1);
    EXPECT_FALSE(t.timers.HasTimerTask(task->timerID));
    t.timers.RemoveTimerTask(task->timerID);  // not active yet: nothing to remove
    t.world.Step();
    EXPECT_TRUE(t.timers.HasTimerTask(task->timerID));
    t.timers.RemoveTimerTask(task->timerID);
    EXPECT_FALSE(t.timers.HasTimerTask(task->timerID));  // marked
    // Eleven seconds go past the ten-second due time, so a marked task that still fired would be
    // counted.
    t.world.StepSeconds(11.0);
    EXPECT_EQ(runs, 0);
}

TEST(TimerManager, IdsComeFromOneCounter)
{
    TimerWorld t;
    EXPECT_EQ(t.timers.AddTimer(1.0f, {}, 1)->timerID, 0);
    // Taking an id by hand uses up a number, so the next timer gets 2.
    EXPECT_EQ(t.timers.MakeTimerID(), 1);
    EXPECT_EQ(t.timers.AddTimer(1.0f, {}, 1)->timerID, 2);
}

TEST(TimerManager, DelayZeroRepeatThreeRunsOnThreeSuccessiveFramesThenIsDropped)
{
    TimerWorld t;
    std::vector<int64_t> frames;
    auto task = t.timers.AddTimer(0.0f, [&] { frames.push_back(t.world.clock().FrameCount()); }, 3);
    t.world.StepFrames(6);
    // The task joins and runs in the first step. Six frames leave three more in which a fourth run
    // would show.
    EXPECT_EQ(frames, (std::vector<int64_t>{1, 2, 3}));
    EXPECT_FALSE(t.timers.HasTimerTask(task->timerID));
}

TEST(TimerManager, RepeatZeroRunsWithoutEndEachPeriod)
{
    TimerWorld t;
    std::vector<int64_t> at;
    t.timers.AddTimer(2.0f, [&] { at.push_back(t.world.clock().UtcNowMs() - Start); }, 0);
    // The extra 0.05 s makes sure the frame that serves the fifth due time, at 10 s, is included.
    t.world.StepSeconds(10.05);
    ASSERT_EQ(at.size(), 5u);
    // A run happens on a frame at or after its due time, so it may come slightly late. The error
    // must not add up over the periods.
    for (size_t i = 0; i < at.size(); ++i)
        EXPECT_NEAR(static_cast<double>(at[i]), 2000.0 * static_cast<double>(i + 1), 17.0);
}

TEST(TimerManager, ATaskThatFellBehindCatchesUpOneRunPerFrame)
{
    TimerWorld t;
    std::vector<int64_t> frames;
    auto task = t.timers.AddTimer(1.0f, [&] { frames.push_back(t.world.clock().FrameCount()); }, 0);
    t.world.Step();
    t.world.clock().SetUtcNowMs(Start + 4500);  // the device slept through four periods
    // Due times 1, 2, 3 and 4 s have passed, so frames 2 to 5 take one run each. The remaining
    // frames stay empty, as 5 s has not come.
    t.world.StepFrames(6);
    EXPECT_EQ(frames, (std::vector<int64_t>{2, 3, 4, 5}));
    // Due times are counted from the previous due time: the next run is at 5 s.
    EXPECT_EQ(task->processTime, TimerTask::UtcTime(std::chrono::milliseconds(Start + 5000)));
}

TEST(TimerManager, ATaskRemovedByAnotherInTheSameFrameMayStillRunThenIsGone)
{
    TimerWorld t;
    int victimRuns = 0;
    std::shared_ptr<TimerTask> victim;
    // victim is captured by reference because it is assigned on the next line. The remover must be
    // added first to be walked first.
    t.timers.AddTimer(0.0f, [&] { t.timers.RemoveTimerTask(victim->timerID); }, 1);
    victim = t.timers.AddTimer(0.0f, [&] { ++victimRuns; }, 0);
    t.world.Step();
    EXPECT_EQ(victimRuns, 1);  // walked after its remover in the same frame
    EXPECT_FALSE(t.timers.HasTimerTask(victim->timerID));
    t.world.StepFrames(3);
    EXPECT_EQ(victimRuns, 1);
}

TEST(TimerManager, CallbacksMayAddAndCancelTasks)
{
    TimerWorld t;
    std::vector<std::string> log;
    std::shared_ptr<TimerTask> repeating = t.timers.AddTimer(0.0f, [&] { log.push_back("tick"); }, 0);
    t.timers.AddTimer(0.0f, [&] {
        log.push_back("add");
        t.timers.AddTimer(0.0f, [&] { log.push_back("added"); }, 1);
        // The repeating task has already ticked in this frame, so the cancel stops it from the
        // second frame on, when the newly added task runs.
        repeating->Cancel();
    }, 1);
    t.world.StepFrames(4);
    EXPECT_EQ(log, (std::vector<std::string>{"tick", "add", "added"}));
}

TEST(TimerTask, ComparesByDueTime)
{
    engine::World w;
    w.clock().SetUtcNowMs(Start);
    TimerTask early(1, 1.0f, {}, 1), late(2, 2.0f, {}, 1), same(3, 1.0f, {}, 1);
    EXPECT_LT(early.CompareTo(late), 0);
    EXPECT_GT(late.CompareTo(early), 0);
    // Tasks with different ids but the same due time compare equal, so the id plays no part.
    EXPECT_EQ(early.CompareTo(same), 0);
    int runs = 0;
    TimerTask t(4, 0.25f, [&] { ++runs; }, 1);
    // Process does not wait for the due time: the clock has not moved, yet the callback runs. It
    // then moves the due time on by one delay, from 250 to 500 ms.
    t.Process();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(t.processTime, TimerTask::UtcTime(std::chrono::milliseconds(Start + 500)));
}
