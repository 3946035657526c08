// Playing levels for the lab's solve, validate, tune and report: every level on many seeds by
// the ideal player and the human player models, and the verdicts drawn from those plays.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "Lab.h"
#include "PlayerModel.h"
#include "game/board/MergeDirEnum.h"
#include "game/board/PairChooser.h"
#include "game/config/XlsxInfo.h"

namespace lab {

// The plays of one player on one level.
struct Plays {
    int plays = 0, clears = 0, timeUps = 0, bombs = 0, shuffles = 0, hammerSmashes = 0;
    std::vector<double> seconds;    // per play; a lost play counts as the whole time
    std::vector<int> scores;        // per cleared play, time bonus included
    std::array<int, 4> stars{};     // cleared plays by stars earned (0 .. 3)
    double bombDefusedMax = -1;     // latest defuse over the plays (-1: none)
    int maxShuffles = 0;
};

constexpr int kPlayerCount = 3;  // quick, casual, slow
const PlayerModel& PlayerOf(int index);

struct LevelEval {
    XlsxInfo::LevelInfo level;
    MergeDirEnum inherited = MergeDirEnum::Center;  // the default direction the level starts with
    bool valid = false;
    bool solvable = false;
    std::vector<std::string> reasons;   // limits the record breaks
    std::vector<std::string> warnings;  // everything a designer should fix
    Plays ideal;
    std::array<Plays, kPlayerCount> players;
    Plays hint;       // the casual player taking the hint's pair (compare only)
    Json removals;    // the ideal player's removals on the first seed
    double pressure = 0;  // casual median seconds / time
    bool tooTight = false, pointless = false;
};

struct EvalOptions {
    int seeds = 10;
    boardrules::PlayStrategy strategy = boardrules::PlayStrategy::Lookahead;
    bool compareHint = false;
    bool removals = false;
};

// Score after a win with `secondsLeft` on the clock: the stars of the time bonus.
int TimeBonus(double secondsLeft);
int StarsFor(const std::vector<int32_t>& thresholds, int score);

LevelEval EvaluateLevel(const XlsxInfo::LevelInfo& level, MergeDirEnum inherited, const EvalOptions& options);
// Every level in table order (each inheriting the default direction the one before left),
// on up to `threads` threads.
std::vector<LevelEval> EvaluateTable(const std::vector<XlsxInfo::LevelInfo>& levels, const EvalOptions& options,
                                     int threads);
Json LevelJson(const LevelEval& e);

// Runs fn(i) for i in [0, n) on up to `threads` threads.
void ParallelFor(size_t n, int threads, const std::function<void(size_t)>& fn);

// Request readers shared by the table commands.
std::vector<XlsxInfo::LevelInfo> LevelsFrom(const Json& request, const char* command);
XlsxInfo::LevelInfo LevelFromJson(const Json& j, size_t index);
Json LevelToJson(const XlsxInfo::LevelInfo& level);
int SeedsFrom(const Json& request, int fallback);
int ThreadsFrom(const Json& request);
std::vector<MergeDirEnum> InheritedDefaults(const std::vector<XlsxInfo::LevelInfo>& levels);

struct Chapter {
    std::string name;
    int first = 0, last = 0;  // level ids
};
// "chapters": [last level id, ...] or [{"name", "last"}, ...]; ten levels each by default.
std::vector<Chapter> ChaptersFrom(const Json& request, const std::vector<XlsxInfo::LevelInfo>& levels);
// Levels more than 25 % harder than the others of the five-level window around them,
// a chapter's last level excepted (by table position).
std::vector<int> Spikes(const std::vector<LevelEval>& evals, const std::vector<Chapter>& chapters);

double Quantile(std::vector<double> v, double q);
double Round2(double v);

}  // namespace lab
