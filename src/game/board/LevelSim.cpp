/*
 * Plays a whole level on its own Board: build and check it, then choose a pair, pay the player's
 * time, remove the pair and check again until the level is cleared or lost. Three lambdas share
 * the board, the clock t and the result: spend advances time and records a loss, check revives
 * dead boards, and remove runs one removal with its follow-ups. One seeded generator serves the
 * layout, the shuffles and the hammer, so changing the order of draws changes the outcome for a
 * seed.
 */
#include "game/board/LevelSim.h"

#include <random>

#include "game/board/BoardCheck.h"
#include "game/board/BoardJudge.h"
#include "game/board/LinkPath.h"

namespace boardrules {

namespace {

// The tutorial of level 1: its five guided attempts (the first three link, the last two fail).
constexpr int32_t kGuide[5][2] = {{1, 2}, {3, 4}, {6, 5}, {8, 7}, {10, 9}};

}  // namespace

SimResult SimulateLevel(const LevelLayout& level, const std::vector<std::string>& step, int32_t timeLimit,
                        const SimOptions& options)
{
    std::mt19937_64 gen(options.seed);
    // The standard fixes the output of mt19937_64 but not that of uniform_int_distribution, so the
    // plain modulo keeps a seed repeatable across libraries. An empty range gives lo and draws
    // nothing.
    const RandomFn random = [&gen](int lo, int hi) {
        if (hi <= lo)
            return lo;
        return lo + static_cast<int>(gen() % static_cast<uint64_t>(hi - lo));
    };
    SimResult r;
    Board b;
    b.CreateTiles(level);
    b.LayoutTiles(level, random);
    b.CreateMapLink();
    MergeSchedule schedule;
    schedule.defaultMergeDir = options.inheritedDefault;
    schedule.Init(step);

    HintPair hint;
    double t = 0;
    bool clockRuns = false;
    int32_t linkStep = 0;
    const bool hasBomb = b.HasBoom();
    const double bombAt = b.boomTimeLeft;

    // Advances level time; false when the level is lost meanwhile.
    auto spend = [&](double seconds) {
        if (!clockRuns)
            return true;
        t += seconds;
        // The bomb is tested before the time limit, so it is the recorded loss when both fall due
        // in one wait. It goes off at exactly bombAt, while t equal to timeLimit is still in time.
        if (hasBomb && b.HasBoom() && t >= bombAt) {
            r.bombExploded = true;
            return false;
        }
        if (t > timeLimit) {
            r.timeUp = true;
            return false;
        }
        return true;
    };
    // The board check after a removal or shuffle, with the shuffles of a dead board.
    auto check = [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        CheckOutcome outcome = CheckMap(b, x1, y1, x2, y2, hint);
        // Each pass uses up one of maxShuffles, so the loop ends even on a board that stays dead.
        // A loss is recorded in r; the outcome returned is then still Dead.
        while (outcome == CheckOutcome::Dead) {
            if (r.shuffles >= options.maxShuffles) {
                r.stuck = true;
                return outcome;
            }
            ++r.shuffles;
            if (!spend(GameWaits::Shuffle))
                return outcome;
            b.ReBuildMap(random);
            b.SyncMergeTables();
            outcome = CheckMap(b, -1, -1, -1, -1, hint);
        }
        return outcome;
    };
    auto remove = [&](const Move& m) {
        ++linkStep;
        ++r.removals;
        r.moves.push_back(m);
        LinkOutputs link;
        // PathCells counts both end tiles: a straight link from (1, 1) to (3, 1) scores 3.
        JudgeOf(b).TileIsLink(m.x1, m.y1, m.x2, m.y2, link);
        r.score += static_cast<int32_t>(
            PathCells({float(m.x1), float(m.y1)}, {float(m.x2), float(m.y2)}, link.LinkType, link.Z1, link.Z2).size());
        const MergeDirEnum dir = schedule.DirOf(linkStep);
        const bool hammer = b.RemovePair(m.x1, m.y1, m.x2, m.y2, random);
        auto noteDefused = [&] {
            // The test for a negative time keeps the first moment only, since this runs again
            // after the hammer's smash.
            if (hasBomb && r.bombDefusedAt < 0 && !b.HasBoom() && !r.bombExploded)
                r.bombDefusedAt = t;
        };
        noteDefused();
        int32_t cx1 = m.x1, cy1 = m.y1, cx2 = m.x2, cy2 = m.y2;
        if (hammer) {
            ++r.hammerSmashes;
            r.score += 2;
            if (!spend(GameWaits::Hammer))
                return false;
            const Vec4 h = b.HarmmerTarget;
            cx1 = static_cast<int32_t>(h.x), cy1 = static_cast<int32_t>(h.y);
            cx2 = static_cast<int32_t>(h.z), cy2 = static_cast<int32_t>(h.w);
            b.RemovePair(cx1, cy1, cx2, cy2, random);
            noteDefused();
            // The check below takes a single pair of cells, and after a smash that is the
            // hammer's, so the player's own pair leaves the index here.
            ChangeLinkMap(b, m.x1, m.y1);
            ChangeLinkMap(b, m.x2, m.y2);
        }
        if (dir != MergeDirEnum::Center) {
            b.MergeMapByDir(dir);
            b.SyncMergeTables();
            if (!spend(GameWaits::Shifted))
                return false;
            // The sync has rebuilt the index and tiles may have moved, so the old coordinates
            // could now name live tiles and must not be dropped.
            check(-1, -1, -1, -1);
        } else {
            if (!spend(GameWaits::Plain))
                return false;
            check(cx1, cy1, cx2, cy2);
        }
        return !r.stuck && !r.timeUp && !r.bombExploded;
    };

    // The clock is not running yet, so shuffles of a board that starts dead cost no level time.
    CheckOutcome start = check(-1, -1, -1, -1);
    if (start == CheckOutcome::Cleared) {
        r.cleared = true;
        return r;
    }
    if (level.id == 1) {
        // The guided attempts; the clock stands still until the tutorial ends.
        for (const auto& g : kGuide) {
            const Tile* a = b.GetTile(g[0]);
            const Tile* c = b.GetTile(g[1]);
            if (!a || !c || a->Value <= 0 || c->Value <= 0)
                continue;
            LinkOutputs link;
            // The result of remove can be ignored: with the clock stopped no wait can fail, and a
            // stuck board is caught by the main loop's condition.
            if (a->Value == c->Value && JudgeOf(b).TileIsLink(a->X, a->Y, c->X, c->Y, link))
                remove(Move{a->X, a->Y, c->X, c->Y});
        }
    }
    bool first = true;
    if (level.id == 1) {
        // The clock starts as the tutorial ends, not at the next tap.
        clockRuns = true;
        first = false;
    }
    while (!r.stuck && !r.timeUp && !r.bombExploded) {
        if (b.LiveTileCount() == 0) {
            r.cleared = true;
            break;
        }
        // linkStep counts finished removals, so the coming one plays step linkStep + 1, the same
        // number remove will look up.
        const std::optional<Move> m = ChooseMove(b, schedule.DirOf(linkStep + 1), options.strategy, hint);
        if (!m) {
            // The check found a pair the chooser cannot use: shuffle as a stuck player would.
            if (!spend(GameWaits::Shuffle))
                break;
            b.ReBuildMap(random);
            b.SyncMergeTables();
            ++r.shuffles;
            check(-1, -1, -1, -1);
            if (r.shuffles >= options.maxShuffles)
                r.stuck = true;
            continue;
        }
        const TimeModel cost = options.moveTime ? options.moveTime(b, *m) : options.time;
        // The search before the first tap is free. With 2 s to find and 0.5 s to the second tap,
        // the first removal costs 0.5 s and later ones 2.5 s, plus the game's waits.
        if (!first && !spend(cost.findSeconds))
            break;
        clockRuns = true;  // the first tap starts the clock
        first = false;
        if (!spend(cost.secondTapSeconds))
            break;
        if (!remove(*m))
            break;
    }
    r.seconds = t;
    return r;
}

}  // namespace boardrules
