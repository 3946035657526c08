// solve and validate: play levels with the board rules over many seeds.
#include <algorithm>
#include <numeric>

#include "LabShared.h"
#include "game/board/LevelRecord.h"
#include "game/board/LevelSim.h"
#include "game/config/RecordJson.h"

namespace lab {

using namespace boardrules;

namespace {

// A time limit is pointless when even a casual player needs less than half of it (90th
// percentile): the clock never presses anyone.
constexpr double kPointlessFactor = 2.0;

XlsxInfo::LevelInfo LevelFromJson(const Json& j, size_t index)
{
    try {
        return recordjson::ReadRecord<XlsxInfo::LevelInfo>(j, "LevelInfo", index, false);
    } catch (const std::exception& e) {
        throw LabError(e.what());
    }
}

PlayStrategy StrategyFromJson(const Json& j)
{
    const std::string s = j.is_string() ? j.get<std::string>() : "lookahead";
    if (s == "lookahead")
        return PlayStrategy::Lookahead;
    if (s == "firstHint")
        return PlayStrategy::FirstHint;
    throw LabError("strategy must be \"lookahead\" or \"firstHint\"");
}

double Quantile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5));
    return v[i];
}

double Round2(double v) { return std::round(v * 100.0) / 100.0; }

struct StrategyTally {
    int quickClears = 0;
    int casualClears = 0;
    int shuffles = 0;
    double casualSeconds = 0;  // summed over the casual plays that cleared
};

struct LevelReport {
    Json json;
    bool valid = false;
    bool solvable = false;
    StrategyTally tally[2];  // by strategy: FirstHint, Lookahead
};

LevelReport SolveLevel(const XlsxInfo::LevelInfo& level, int seeds, MergeDirEnum inherited, PlayStrategy strategy,
                       bool compare)
{
    LevelReport rep;
    Json& j = rep.json;
    j["id"] = level.id;
    const auto reasons = CheckLevelRecord(level);
    j["reasons"] = reasons;
    j["warnings"] = LevelRecordWarnings(level);
    rep.valid = reasons.empty();
    j["valid"] = rep.valid;
    if (!rep.valid) {
        j["solvable"] = false;
        return rep;
    }
    const LevelLayout layout = LayoutOf(level);
    int idealClears = 0;
    std::vector<double> shuffles;
    int hammer = 0;
    Json removals = Json::array();
    for (int s = 0; s < seeds; ++s) {
        SimOptions o;
        o.seed = 1000 + static_cast<uint64_t>(s);
        o.strategy = strategy;
        o.inheritedDefault = inherited;
        const SimResult r = SimulateLevel(layout, level.step, level.time, o);
        idealClears += r.cleared ? 1 : 0;
        shuffles.push_back(r.shuffles);
        hammer += r.hammerSmashes;
        if (s == 0)
            for (const Move& m : r.moves)
                removals.push_back(Json::array({m.x1, m.y1, m.x2, m.y2}));
    }
    std::vector<double> seconds, casualSeconds;
    int timeUps = 0, bombs = 0;
    for (int which = 0; which < 2; ++which) {
        const PlayStrategy st = which == 0 ? PlayStrategy::FirstHint : PlayStrategy::Lookahead;
        if (!compare && st != strategy)
            continue;
        StrategyTally& tally = rep.tally[which];
        for (int s = 0; s < seeds; ++s) {
            SimOptions o;
            o.seed = 5000 + static_cast<uint64_t>(s);
            o.strategy = st;
            o.inheritedDefault = inherited;
            o.time = TimeModel::QuickHuman();
            const SimResult quick = SimulateLevel(layout, level.step, level.time, o);
            o.time = TimeModel::CasualHuman();
            const SimResult casual = SimulateLevel(layout, level.step, level.time, o);
            tally.quickClears += quick.cleared ? 1 : 0;
            tally.casualClears += casual.cleared ? 1 : 0;
            tally.shuffles += quick.shuffles;
            if (casual.cleared)
                tally.casualSeconds += casual.seconds;
            if (st == strategy) {
                seconds.push_back(quick.seconds);
                // A casual play that ran out is at least as long as the limit.
                casualSeconds.push_back(casual.cleared ? casual.seconds : std::max<double>(casual.seconds, level.time));
                timeUps += quick.timeUp ? 1 : 0;
                bombs += quick.bombExploded ? 1 : 0;
            }
        }
    }
    const double casualP90 = Quantile(casualSeconds, 0.9);
    rep.solvable = idealClears == seeds;
    const double p90 = Quantile(seconds, 0.9);
    j["solvable"] = rep.solvable;
    j["seeds"] = seeds;
    j["idealClears"] = idealClears;
    j["removals"] = removals;
    j["shuffles"] = Json{{"mean", Round2(std::accumulate(shuffles.begin(), shuffles.end(), 0.0) / seeds)},
                         {"max", shuffles.empty() ? 0 : *std::max_element(shuffles.begin(), shuffles.end())}};
    j["hammerSmashesMean"] = Round2(static_cast<double>(hammer) / seeds);
    j["time"] = level.time;
    const StrategyTally& mine = rep.tally[strategy == PlayStrategy::Lookahead ? 1 : 0];
    j["human"] = Json{{"clears", mine.quickClears},
                      {"secondsMedian", Round2(Quantile(seconds, 0.5))},
                      {"secondsP90", Round2(p90)},
                      {"timeUps", timeUps},
                      {"bombExplosions", bombs}};
    j["casual"] = Json{{"clears", mine.casualClears}, {"secondsP90", Round2(casualP90)}};
    j["tooTight"] = p90 > level.time;
    j["pointless"] = level.time > kPointlessFactor * casualP90;
    if (level.boom)
        j["bombTime"] = level.boomTime;
    return rep;
}

Json TallyJson(const StrategyTally& t, int plays)
{
    return Json{{"plays", plays},
                {"quickClears", t.quickClears},
                {"casualClears", t.casualClears},
                {"shufflesPerPlay", Round2(static_cast<double>(t.shuffles) / std::max(plays, 1))},
                {"casualSecondsPerClear", Round2(t.casualSeconds / std::max(t.casualClears, 1))}};
}

MergeDirEnum DefaultAfter(const XlsxInfo::LevelInfo& level, MergeDirEnum inherited)
{
    MergeSchedule s;
    s.defaultMergeDir = inherited;
    s.Init(level.step);
    return s.defaultMergeDir;
}

int SeedsFrom(const Json& request, int fallback)
{
    const int seeds = request.value("seeds", fallback);
    if (seeds < 1 || seeds > 10000)
        throw LabError("seeds must be 1 .. 10000");
    return seeds;
}

}  // namespace

Json Solve(const Json& request)
{
    if (!request.contains("level") || !request["level"].is_object())
        throw LabError("solve needs {\"level\": {a LevelInfo record}}");
    const XlsxInfo::LevelInfo level = LevelFromJson(request["level"], 0);
    const MergeDirEnum inherited = DirFromJson(request.value("inheritedDefault", Json()), "inheritedDefault");
    return SolveLevel(level, SeedsFrom(request, 20), inherited, StrategyFromJson(request.value("strategy", Json())), false)
        .json;
}

Json Validate(const Json& request)
{
    const Json* data = nullptr;
    if (request.contains("data"))
        data = &request["data"];
    else if (request.contains("levels"))
        data = &request["levels"];
    if (!data || !data->is_array())
        throw LabError("validate needs the level table: {\"data\": [LevelInfo records]}");
    const int seeds = SeedsFrom(request, 10);
    std::vector<XlsxInfo::LevelInfo> levels;
    for (size_t i = 0; i < data->size(); ++i)
        levels.push_back(LevelFromJson((*data)[i], i));
    Json out = Json::array();
    Json unsolvable = Json::array(), broken = Json::array(), tight = Json::array(), pointless = Json::array();
    StrategyTally total[2];
    MergeDirEnum inherited = MergeDirEnum::Center;
    for (const auto& level : levels) {
        LevelReport r = SolveLevel(level, seeds, inherited, PlayStrategy::Lookahead, true);
        inherited = DefaultAfter(level, inherited);
        if (!r.valid)
            broken.push_back(level.id);
        else if (!r.solvable)
            unsolvable.push_back(level.id);
        if (r.json.value("tooTight", false))
            tight.push_back(level.id);
        if (r.json.value("pointless", false))
            pointless.push_back(level.id);
        for (int k = 0; k < 2; ++k) {
            total[k].quickClears += r.tally[k].quickClears;
            total[k].casualClears += r.tally[k].casualClears;
            total[k].shuffles += r.tally[k].shuffles;
            total[k].casualSeconds += r.tally[k].casualSeconds;
        }
        r.json.erase("removals");
        out.push_back(std::move(r.json));
    }
    const int plays = static_cast<int>(levels.size()) * seeds;
    return Json{{"levels", out},
                {"count", levels.size()},
                {"allSolvable", unsolvable.empty() && broken.empty()},
                {"broken", broken},
                {"unsolvable", unsolvable},
                {"tooTight", tight},
                {"pointless", pointless},
                {"strategies", {{"firstHint", TallyJson(total[0], plays)}, {"lookahead", TallyJson(total[1], plays)}}}};
}

const char* HelpText()
{
    return R"(vossik-lab <command> < request.json > answer.json

Every command reads one JSON document on standard input and writes one on standard output.
Cells are bordered (x, y): x the column, y the row, from 0 at the top-left; the level's own cells
are 1 .. columns by 1 .. rows inside a ring of border cells that must hold -1.

judge     {"board": [[-1,-1,-1,-1], [-1,1,1,-1], [-1,-1,-1,-1]], "pairs": [[1,1,2,1], ...]}
          board: rows of picture values (>= 1), -1 for an empty cell.
          -> {"results": [{"linked": true, "linkType": 0|1|2, "z1": [x,y], "z2": [x,y]}, ...]}
          linkType 0 straight, 1 one corner, 2 two corners. The link type and corners carry over
          from pair to pair exactly as the game's judge leaves them: a straight link keeps z1/z2,
          a one-corner link keeps z2, a failed one keeps the type and sets both to [0,0].
          z1 is the corner (one corner) or the corner next to the second tile; z2 the corner next
          to the first tile.

check     {"board": [[...]]}
          -> {"outcome": "playable"|"cleared"|"dead", "secondPass": bool, "pair": [x1,y1,x2,y2],
              "linkType": n, "z1": [x,y], "z2": [x,y], "log": ["..."]}
          The pair the board check remembers for the hint (first linkable pair by value in
          first-met order, then cell order). secondPass: the first walk found nothing and the
          rebuilt index was walked again. A dead board is shuffled by the game 1 s later.

shift     {"tiles": [[-1,...], ...], "removed": [7, ...], "dir": "L"|"R"|"T"|"B"|"C"}
          tiles: bordered rows of tile ids (-1 where no tile ever stood); removed: ids whose
          tiles are gone (their cells are empty but keep their place in a line).
          -> {"dir": "Left", "tiles": [[...]]}   the layout after the shift

schedule  {"step": ["3_L", "5_T", "x_R"], "default": "C", "steps": 10}
          default: the direction left by the previous level (C when none).
          -> {"directions": ["Left", ...] (steps 1 .. steps), "default": "Right",
              "skipped": [entries without "_"]}

solve     {"level": {a LevelInfo record}, "seeds": 20, "strategy": "lookahead"|"firstHint",
           "inheritedDefault": "C"}
          -> {"id", "valid", "reasons": [...], "solvable", "seeds", "idealClears",
              "removals": [[x1,y1,x2,y2], ...] (first seed, the player's removals in order),
              "shuffles": {"mean", "max"}, "hammerSmashesMean", "time",
              "human": {"clears", "secondsMedian", "secondsP90", "timeUps", "bombExplosions"},
              "tooTight", "pointless", "bombTime"}
          solvable: an ideal player (no thinking time, only the board's own animations: one
          frame after a plain removal, 0.417 + 0.45 s + 3 frames after a shifted one, 0.817 s
          for the hammer, 1.0 + 0.45 s + 3 frames per shuffle) clears the board before the
          time and the bomb run out on every seed. human: a quick human who needs 0.55 s from
          a free board to the first tap and 0.3 s to the second; the clock starts at the first
          tap (on level 1 when the tutorial ends). tooTight: the human's 90th percentile is
          over the time; pointless: the time is more than 4 times that percentile.
          Strategies: firstHint takes the pair the hint shows; lookahead (the built-in
          player's) tries every linkable pair with its shift and takes the bomb's pair, then a
          clearing pair, then one that leaves the board playable, the most linkable pairs, the
          longest path.

validate  {"data": [LevelInfo records], "seeds": 10}   (the level table file as it is)
          -> {"levels": [solve answers without removals], "count", "allSolvable",
              "broken": [ids breaking the board's limits], "unsolvable": [ids], "tooTight": [ids],
              "pointless": [ids], "strategies": {"firstHint": {"humanClears", "plays"},
              "lookahead": {"humanClears", "plays"}}}
          Levels are played in table order, each inheriting the default direction the previous
          one left, as a player progressing through them would.
)";
}

}  // namespace lab
