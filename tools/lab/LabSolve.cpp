// solve, validate and tune: play levels with the board rules and the player models over many
// seeds, judge them, and set a level's clock and stars from the plays.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "LabEval.h"
#include "LabShared.h"
#include "game/board/LevelRecord.h"

namespace lab {

using namespace boardrules;

namespace {

// A value that is not a string, including the null that Solve passes for a missing field, means
// lookahead; an unknown string throws.
PlayStrategy StrategyFromJson(const Json& j)
{
    const std::string s = j.is_string() ? j.get<std::string>() : "lookahead";
    if (s == "lookahead")
        return PlayStrategy::Lookahead;
    if (s == "firstHint")
        return PlayStrategy::FirstHint;
    throw LabError("strategy must be \"lookahead\" or \"firstHint\"");
}

// Sums plays over the levels before dividing, so a level with more plays weighs more in the
// averages. With hint set it reads the hint plays, otherwise those of the second player. No plays
// at all gives averages of 0, because the divisor is held at 1 or more.
Json TallyJson(const std::vector<LevelEval>& evals, bool hint)
{
    int plays = 0, clears = 0, shuffles = 0;
    double seconds = 0;
    for (const LevelEval& e : evals) {
        const Plays& p = hint ? e.hint : e.players[1];
        plays += p.plays;
        clears += p.clears;
        shuffles += p.shuffles;
        for (size_t i = 0; i < p.seconds.size(); ++i)
            seconds += p.seconds[i];
    }
    return Json{{"plays", plays},
                {"clears", clears},
                {"shufflesPerPlay", Round2(static_cast<double>(shuffles) / std::max(plays, 1))},
                {"secondsPerPlay", Round2(seconds / std::max(plays, 1))}};
}

}  // namespace

Json Solve(const Json& request)
{
    if (!request.contains("level") || !request["level"].is_object())
        throw LabError("solve needs {\"level\": {a LevelInfo record}}");
    const XlsxInfo::LevelInfo level = LevelFromJson(request["level"], 0);
    // A single level has no table before it to take a direction from, so the request can name the
    // inherited one; Tune derives it from its whole list instead.
    const MergeDirEnum inherited = DirFromJson(request.value("inheritedDefault", Json()), "inheritedDefault");
    EvalOptions o;
    o.seeds = SeedsFrom(request, 20);
    o.strategy = StrategyFromJson(request.value("strategy", Json()));
    o.removals = true;
    return LevelJson(EvaluateLevel(level, inherited, o));
}

Json Validate(const Json& request)
{
    const std::vector<XlsxInfo::LevelInfo> levels = LevelsFrom(request, "validate");
    EvalOptions o;
    o.seeds = SeedsFrom(request, 10);
    o.compareHint = true;
    const std::vector<LevelEval> evals = EvaluateTable(levels, o, ThreadsFrom(request));
    const std::vector<Chapter> chapters = ChaptersFrom(request, levels);
    Json out = Json::array();
    Json unsolvable = Json::array(), broken = Json::array(), tight = Json::array(), pointless = Json::array();
    Json warnings = Json::array();
    int cleared = 0;
    // Sorts each level into the id lists. Broken and unsolvable exclude each other, with broken
    // tested first, while tooTight and pointless are tested on their own, so one id can stand in
    // several lists.
    for (const LevelEval& e : evals) {
        const int id = e.level.id;
        if (!e.valid) {
            broken.push_back(id);
            for (const auto& r : e.reasons)
                warnings.push_back("level " + std::to_string(id) + ": " + r);
        } else if (!e.solvable) {
            unsolvable.push_back(id);
        }
        if (e.tooTight)
            tight.push_back(id);
        if (e.pointless)
            pointless.push_back(id);
        // A pointless level still counts as cleared here; the flag only puts it in its own list.
        if (e.valid && e.solvable && !e.tooTight)
            ++cleared;
        for (const auto& w : e.warnings)
            warnings.push_back("level " + std::to_string(id) + ": " + w);
        out.push_back(LevelJson(e));
    }
    const std::vector<int> spikes = Spikes(evals, chapters);
    for (int id : spikes)
        warnings.push_back("level " + std::to_string(id) +
                           ": spike: more than 25 % harder than the levels around it (not a chapter's last level)");
    Json chapterJson = Json::array();
    for (const Chapter& c : chapters)
        chapterJson.push_back(Json{{"name", c.name}, {"first", c.first}, {"last", c.last}});
    const std::string summary = std::to_string(cleared) + "/" + std::to_string(levels.size()) +
                                " levels cleared on every seed by every player, " + std::to_string(warnings.size()) +
                                " warning" + (warnings.size() == 1 ? "" : "s");
    // allSolvable looks at the broken and unsolvable lists alone, so it can be true while cleared
    // is below count because some level is too tight.
    return Json{{"summary", summary},
                {"count", levels.size()},
                {"seeds", o.seeds},
                {"cleared", cleared},
                {"allSolvable", unsolvable.empty() && broken.empty()},
                {"broken", broken},
                {"unsolvable", unsolvable},
                {"tooTight", tight},
                {"pointless", pointless},
                {"spikes", spikes},
                {"warnings", warnings},
                {"chapters", chapterJson},
                {"strategies", {{"firstHint", TallyJson(evals, true)}, {"lookahead", TallyJson(evals, false)}}},
                {"levels", out}};
}

namespace {

// A number asked for level i: one for all, or a list of one per level.
double PerLevel(const Json& request, const char* key, double fallback, size_t i, size_t count)
{
    // A list of the wrong length becomes a null value and so fails the number check below with the
    // same message as a value out of range. The lower bound of 0.05 also keeps TuneLevel from
    // dividing by zero or by a tiny pressure.
    const Json& p = request.value(key, Json(fallback));
    const Json& v = p.is_array() ? (p.size() == count ? p[i] : Json()) : p;
    if (!v.is_number() || v.get<double>() < 0.05 || v.get<double>() > 1.0)
        throw LabError(std::string(key) + " must be a number 0.05 .. 1 or a list of one per level");
    return v.get<double>();
}

int ScoreQuantile(const Plays& p, double q)
{
    std::vector<double> v(p.scores.begin(), p.scores.end());
    return static_cast<int>(std::lround(Quantile(v, q)));
}

struct Tuned {
    XlsxInfo::LevelInfo level;
    Json report;
};

// Finds the shortest workable clock by trial: open-ended plays give a first guess, then each round
// plays the level again with the current times and lengthens them until no play is lost to the
// clock or the bomb. The level is taken by value, so the trial times never reach the caller's
// list.
Tuned TuneLevel(XlsxInfo::LevelInfo level, MergeDirEnum inherited, double pressure, double bombShare, int seeds)
{
    Tuned t;
    // The record is checked as it was given, before the trial clocks overwrite its times.
    if (!CheckLevelRecord(level).empty())
        throw LabError("tune: level " + std::to_string(level.id) + " breaks the board's limits: " +
                       CheckLevelRecord(level).front());
    EvalOptions o;
    o.seeds = seeds;
    // Open-ended plays first: what each player needs, and when each defuses the bomb.
    level.time = 100000;
    if (level.boom)
        level.boomTime = 100000;
    LevelEval open = EvaluateLevel(level, inherited, o);
    std::vector<double> casual = open.players[1].seconds;
    // Pressure is the part of the clock that a median casual play uses up, so a lower value gives
    // more time. A median of 50 s at pressure 0.55 gives 50 / 0.55 = 90.9, rounded up to 91 s.
    int time = std::max(5, static_cast<int>(std::ceil(Quantile(casual, 0.5) / pressure)));
    // The bomb: its share of the clock, but never before the slowest defuse seen (and a margin).
    double defused = 0;
    for (const Plays& p : open.players)
        defused = std::max(defused, p.bombDefusedMax);
    int bombExtra = 0;
    LevelEval e;
    int rounds = 0;
    // Stops after 60 rounds at the latest. The times are stored in the level at the start of a
    // round, so the level and the plays in e belong together however the loop ends.
    for (; rounds < 60; ++rounds) {
        level.time = time;
        // With a clock of 91 s, a share of 0.6 and a slowest defuse at 50 s, the share asks for 55
        // s and the defuse for 59.5, rounded up to 60, so the bomb gets 60 s. The cap of time - 1
        // keeps it ahead of the end of the clock.
        if (level.boom)
            level.boomTime = std::min(time - 1, std::max(static_cast<int>(std::ceil(bombShare * time)),
                                                         static_cast<int>(std::ceil(defused * 1.15 + 2))) +
                                                     bombExtra);
        e = EvaluateLevel(level, inherited, o);
        bool lost = false, bomb = false;
        for (const Plays& p : e.players) {
            lost = lost || p.timeUps > 0;
            bomb = bomb || p.bombs > 0;
        }
        // The clock is put right before the bomb, since a longer clock also moves the bomb's
        // share. From 91 s the next try is 94 + 1 = 95 s.
        if (!e.solvable || lost) {
            time = static_cast<int>(std::ceil(time * 1.03)) + 1;
            continue;
        }
        // The extra seconds add up over the rounds and stay when the clock grows later.
        if (bomb) {
            bombExtra += 3;
            continue;
        }
        break;
    }
    // Stars: any clear earns the first (every pair scores at least its two cells), a typical
    // casual clear the second, three quarters of quick clears the third, and few casual ones.
    const int pairs = TileCountOf(LayoutOf(level)) / 2;
    const int first = 2 * pairs;
    int third = ScoreQuantile(e.players[0], 0.25);
    // The third star lies above the score that four fifths of casual clears stay within. If a
    // quarter of quick clears score up to 150 and the casual 0.8 quantile is 160, it becomes 161.
    third = std::max(third, ScoreQuantile(e.players[1], 0.8) + 1);
    int second = ScoreQuantile(e.players[1], 0.5);
    // Leaves room for a whole number between the first and third star. Without it the clamp below
    // could get a lower bound above its upper one, which std::clamp does not allow.
    third = std::max(third, first + 2);
    second = std::clamp(second, first + 1, third - 1);
    level.star = {first, second, third};
    // Three tenths of the clock, rounded to a multiple of 5 and at least 15: 91 s gives 27.3, so
    // 25.
    level.reviveTime = std::max(15, static_cast<int>(std::lround(0.3 * level.time / 5.0)) * 5);
    t.level = level;
    // The pressure reported is measured on the last round's plays, so it can fall below
    // pressureAsked when the rounds had to lengthen the clock.
    t.report = Json{{"id", level.id},
                    {"time", level.time},
                    {"star", level.star},
                    {"reviveTime", level.reviveTime},
                    {"pressureAsked", pressure},
                    {"pressure", Round2(Quantile(e.players[1].seconds, 0.5) / level.time)},
                    {"rounds", rounds}};
    if (level.boom)
        t.report["bombTime"] = level.boomTime;
    return t;
}

}  // namespace

Json Tune(const Json& request)
{
    std::vector<XlsxInfo::LevelInfo> levels = LevelsFrom(request, "tune");
    const int seeds = SeedsFrom(request, 30);
    const std::vector<MergeDirEnum> inherited = InheritedDefaults(levels);
    std::vector<double> pressure, bombShare;
    // The shares for all levels are read before any play starts, so a bad number fails the request
    // at once.
    for (size_t i = 0; i < levels.size(); ++i) {
        pressure.push_back(PerLevel(request, "pressure", 0.55, i, levels.size()));
        bombShare.push_back(PerLevel(request, "bombShare", 0.6, i, levels.size()));
    }
    // Sized beforehand so that each task writes only its own slot; the threads need no lock for
    // the results, and the answer keeps the order of the request.
    std::vector<Tuned> tuned(levels.size());
    ParallelFor(levels.size(), ThreadsFrom(request),
                [&](size_t i) { tuned[i] = TuneLevel(levels[i], inherited[i], pressure[i], bombShare[i], seeds); });
    Json data = Json::array(), report = Json::array();
    for (const Tuned& t : tuned) {
        data.push_back(LevelToJson(t.level));
        report.push_back(t.report);
    }
    return Json{{"data", data}, {"tuned", report}};
}

}  // namespace lab
