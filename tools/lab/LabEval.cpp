/*
 * Simulates levels many times over and turns the plays into figures and warnings about difficulty.
 * EvaluateTable first works out which merge direction each level takes over from those before it,
 * then evaluates the levels in parallel. EvaluateLevel checks the record, has Play run it once
 * without a player model and once for each modelled player, and derives the flags and warnings
 * that LevelJson writes out. The remaining functions read levels, seeds, threads and chapters from
 * a request and throw LabError on bad input. Random seeds come from the play's index, so the
 * thread count doesn't alter them.
 */
#include "LabEval.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <optional>
#include <cmath>
#include <numeric>
#include <thread>

#include "LabShared.h"
#include "game/board/LevelRecord.h"
#include "game/board/LevelSim.h"
#include "game/config/RecordJson.h"

namespace lab {

using namespace boardrules;

namespace {

// The limit is pointless when even a casual player's 90th percentile needs less than half of it.
constexpr double kPointlessFactor = 2.0;
// Stars: a quick player should earn three stars in at least this share of clears, a casual
// player in at most this one.
constexpr double kQuickThreeStars = 0.5;
constexpr double kCasualThreeStars = 0.25;
// What reading the bomb's first explanation (a title, two lines and a picture) takes.
constexpr double kBombGuideSeconds = 8;

// Formats with one decimal for the warning texts, so 12.34 becomes 12.3.
std::string Str(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

// Seconds of a level's clock that a first-time guide spends before the first tap: the bomb's
// explanation on level 4 lets the clock and the bomb run while the player reads it.
double GuideSeconds(const XlsxInfo::LevelInfo& level) { return level.id == 4 && level.boom ? kBombGuideSeconds : 0; }

// Plays the level once for each seed and adds everything up. Without a model no move timing is
// set, and modelIndex matters only for seeding a model's clock. If removals is given, it receives
// the moves of the first play.
Plays Play(const LevelLayout& layoutIn, const XlsxInfo::LevelInfo& levelIn, MergeDirEnum inherited, int seeds,
           uint64_t seedBase, PlayStrategy strategy, const PlayerModel* model, int modelIndex, Json* removals)
{
    Plays p;
    const double guide = GuideSeconds(levelIn);
    XlsxInfo::LevelInfo level = levelIn;
    LevelLayout layout = layoutIn;
    if (guide > 0) {
        // The guide's seconds are taken off both clocks before the simulation and added back to
        // the results below. A time of 100 and a bomb time of 30 are played as 92 and 22.
        level.time = std::max(0, level.time - static_cast<int>(guide));
        // The layout needs the shortened bomb time as well, because the simulation is given the
        // layout and not the level record.
        level.boomTime = layout.boomTime = std::max(1, level.boomTime - static_cast<int>(guide));
    }
    for (int s = 0; s < seeds; ++s) {
        SimOptions o;
        o.seed = seedBase + static_cast<uint64_t>(s);
        o.strategy = strategy;
        o.inheritedDefault = inherited;
        // Declared outside the if because the callback refers to it and is called while
        // SimulateLevel runs.
        std::optional<PlayerClock> clock;
        if (model) {
            // Gives each play and model a clock seed of its own as long as there are at most 8
            // models: play 2 with model 1 uses 2 * 8 + 1 + 1 = 18.
            clock.emplace(*model, static_cast<uint64_t>(s) * 8 + static_cast<uint64_t>(modelIndex) + 1);
            o.moveTime = [&clock](const Board& b, const Move& m) { return (*clock)(b, m); };
        }
        const SimResult r = SimulateLevel(layout, level.step, level.time, o);
        ++p.plays;
        p.shuffles += r.shuffles;
        p.maxShuffles = std::max(p.maxShuffles, r.shuffles);
        p.hammerSmashes += r.hammerSmashes;
        p.timeUps += r.timeUp ? 1 : 0;
        p.bombs += r.bombExploded ? 1 : 0;
        if (r.cleared) {
            ++p.clears;
            // Both numbers leave the guide out, so the difference is right: of 100 s with an 8 s
            // guide, a play of 60 s leaves 92 - 60 = 32.
            const int score = r.score + TimeBonus(level.time - r.seconds);
            p.scores.push_back(score);
            // StarsFor returns 0 to 3, which is the index of the counter to raise.
            ++p.stars[static_cast<size_t>(StarsFor(level.star, score))];
            p.seconds.push_back(r.seconds + guide);
        } else {
            // A lost play counts as at least the full time. A bomb that goes off after 20 s would
            // otherwise pull the median down like a quick clear.
            p.seconds.push_back(std::max<double>(r.seconds, level.time) + guide);
        }
        // A negative value means the bomb was not defused in this play.
        if (r.bombDefusedAt >= 0)
            p.bombDefusedMax = std::max(p.bombDefusedMax, r.bombDefusedAt + guide);
        if (removals && s == 0)
            for (const Move& m : r.moves)
                removals->push_back(Json::array({m.x1, m.y1, m.x2, m.y2}));
    }
    return p;
}

double Median(const std::vector<double>& v) { return Quantile(v, 0.5); }

std::vector<double> AsDoubles(const std::vector<int>& v) { return {v.begin(), v.end()}; }

// The seconds cover lost plays too, but scores and stars count clears only. Divisors are raised to
// at least 1, so a level nobody clears gives 0 instead of a division by zero.
Json PlaysJson(const Plays& p, bool withStars)
{
    Json j{{"plays", p.plays},
           {"clears", p.clears},
           {"timeUps", p.timeUps},
           {"bombExplosions", p.bombs},
           {"secondsMedian", Round2(Median(p.seconds))},
           {"secondsP90", Round2(Quantile(p.seconds, 0.9))},
           {"secondsMax", Round2(Quantile(p.seconds, 1.0))},
           {"shufflesPerPlay", Round2(static_cast<double>(p.shuffles) / std::max(p.plays, 1))}};
    if (withStars) {
        j["scoreMedian"] = Round2(Median(AsDoubles(p.scores)));
        Json shares = Json::array();
        for (int n : p.stars)
            shares.push_back(Round2(static_cast<double>(n) / std::max(p.clears, 1)));
        j["starShares"] = shares;
        // With 1, 2, 3 and 4 clears at 0 to 3 stars, the mean is (2 + 6 + 12) / 10 = 2.
        j["starsMean"] = Round2(
            static_cast<double>(p.stars[1] + 2 * p.stars[2] + 3 * p.stars[3]) / std::max(p.clears, 1));
    }
    if (p.bombDefusedMax >= 0)
        j["bombDefusedMax"] = Round2(p.bombDefusedMax);
    return j;
}

int PairsOf(const XlsxInfo::LevelInfo& level) { return TileCountOf(LayoutOf(level)) / 2; }

// A kind counts if at least one tile of it is asked for; entries of 0 are skipped.
int KindsOf(const XlsxInfo::LevelInfo& level)
{
    return static_cast<int>(std::count_if(level.typeNum.begin(), level.typeNum.end(), [](int32_t c) { return c > 0; }));
}

// Removal steps that shift the board, out of the level's pairs.
int ShiftStepsOf(const XlsxInfo::LevelInfo& level, MergeDirEnum inherited)
{
    // Follows the schedule through as many removals as the level has pairs and counts those whose
    // direction is not Center. The inherited direction must be set before Init, which may replace
    // it.
    MergeSchedule s;
    s.defaultMergeDir = inherited;
    s.Init(level.step);
    int n = 0;
    for (int i = 1; i <= PairsOf(level); ++i)
        n += s.DirOf(i) != MergeDirEnum::Center ? 1 : 0;
    return n;
}

}  // namespace

// Every index other than 0 and 1 gives the slow player.
const PlayerModel& PlayerOf(int index)
{
    return index == 0 ? PlayerModel::Quick() : index == 1 ? PlayerModel::Casual() : PlayerModel::Slow();
}

// Adds up to ten growing shares of the whole seconds left. For 12 s the terms 12 * i / 10 are 0,
// 1, 2, 3, 4, 6, 7, 8, 9 and 10, which makes 50. For 3 s there are only three terms, 0 + 1 + 2 =
// 3.
int TimeBonus(double secondsLeft)
{
    // Written as a negation so that NaN gives 0 as well.
    if (!(secondsLeft >= 1))
        return 0;
    // The cap comes before the cast, and it keeps n * i within an int.
    const int n = static_cast<int>(std::min(secondsLeft, 1e6));
    const int count = std::min(n, 10);
    int total = 0;
    // Each term is rounded down by itself, so dividing the sum once at the end would give other
    // scores.
    for (int i = 0; i < count; ++i)
        total += n * i / count;
    return total;
}

// Counts the thresholds reached, and a score equal to one reaches it: 200 against 100, 200 and 300
// gives 2. The cap at 3 keeps the result usable as an index into the star counters.
int StarsFor(const std::vector<int32_t>& thresholds, int score)
{
    int n = 0;
    for (int32_t t : thresholds)
        n += score >= t ? 1 : 0;
    return std::min(n, 3);
}

// Takes its own copy because it sorts. The result is the value at the nearest rank, with no
// interpolation: the median of four values is the third, as 0.5 * 3 + 0.5 = 2. An empty list gives
// 0.
double Quantile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5));
    return v[i];
}

double Round2(double v) { return std::round(v * 100.0) / 100.0; }

// An invalid record returns early with its reasons and is not played, so the play figures keep
// their initial values.
LevelEval EvaluateLevel(const XlsxInfo::LevelInfo& level, MergeDirEnum inherited, const EvalOptions& options)
{
    LevelEval e;
    e.level = level;
    e.inherited = inherited;
    e.reasons = CheckLevelRecord(level);
    e.valid = e.reasons.empty();
    if (!e.valid)
        return e;
    e.warnings = LevelRecordWarnings(level);
    const LevelLayout layout = LayoutOf(level);
    e.removals = Json::array();
    // The run without a player model decides whether the level can be solved at all.
    e.ideal = Play(layout, level, inherited, options.seeds, 1000, options.strategy, nullptr, 0,
                   options.removals ? &e.removals : nullptr);
    // A single seed that isn't cleared is enough to make the level count as unsolvable.
    e.solvable = e.ideal.clears == options.seeds;
    // All players get the same simulation seeds, from 5000 up, and differ only in their clocks.
    for (int k = 0; k < kPlayerCount; ++k)
        e.players[static_cast<size_t>(k)] =
            Play(layout, level, inherited, options.seeds, 5000, options.strategy, &PlayerOf(k), k, nullptr);
    // Uses the casual player's model, clock seeds and simulation seeds again, so a difference from
    // that run comes from the strategy alone.
    if (options.compareHint)
        e.hint = Play(layout, level, inherited, options.seeds, 5000, PlayStrategy::FirstHint, &PlayerOf(1), 1, nullptr);

    const Plays& casual = e.players[1];
    // The share of the time a casual player typically needs: a median of 45 s in a 60 s level is
    // 0.75. Lost plays count with the full time or more, and a level without time gets 0.
    e.pressure = level.time > 0 ? Median(casual.seconds) / level.time : 0;
    const double casualP90 = Quantile(casual.seconds, 0.9);
    if (!e.solvable)
        e.warnings.push_back("unsolvable: the ideal player clears " + std::to_string(e.ideal.clears) + " of " +
                             std::to_string(options.seeds) + " seeds");
    for (int k = 0; k < kPlayerCount; ++k) {
        const Plays& p = e.players[static_cast<size_t>(k)];
        // One lost play is enough to set the flag, however many seeds were played.
        if (p.clears < p.plays) {
            e.tooTight = true;
            e.warnings.push_back(std::string("too tight: the ") + PlayerOf(k).name + " player loses " +
                                 std::to_string(p.plays - p.clears) + " of " + std::to_string(p.plays) + " plays (" +
                                 std::to_string(p.timeUps) + " out of time, " + std::to_string(p.bombs) + " to the bomb)");
        }
    }
    // With a 90th percentile of 45 s, any time above 90 s is flagged.
    if (level.time > kPointlessFactor * casualP90) {
        e.pointless = true;
        e.warnings.push_back("pointless: the time " + std::to_string(level.time) +
                             " s is more than twice the casual player's 90th percentile " + Str(casualP90) + " s");
    }
    const auto& star = level.star;
    // The size is tested first so that the three indexes exist. With unusable thresholds the star
    // checks below are skipped.
    if (star.size() != 3 || !(star[0] < star[1] && star[1] < star[2])) {
        e.warnings.push_back("star must hold three ascending thresholds");
    } else {
        for (int k = 0; k < kPlayerCount; ++k) {
            const Plays& p = e.players[static_cast<size_t>(k)];
            if (p.stars[0] > 0)
                e.warnings.push_back(std::string("a ") + PlayerOf(k).name + " clear can end without a star (" +
                                     std::to_string(p.stars[0]) + " of " + std::to_string(p.clears) + ")");
        }
        const Plays& quick = e.players[0];
        // Out of 20 clears, the quick player is reported below 10 with three stars and the casual
        // player above 5.
        if (quick.clears > 0 && quick.stars[3] < kQuickThreeStars * quick.clears)
            e.warnings.push_back("a quick player earns three stars in only " + std::to_string(quick.stars[3]) + " of " +
                                 std::to_string(quick.clears) + " clears");
        if (casual.clears > 0 && casual.stars[3] > kCasualThreeStars * casual.clears)
            e.warnings.push_back("a casual player earns three stars in " + std::to_string(casual.stars[3]) + " of " +
                                 std::to_string(casual.clears) + " clears");
    }
    if (level.boom && level.boomTime >= level.time)
        e.warnings.push_back("the bomb's " + std::to_string(level.boomTime) + " s outlast the level's " +
                             std::to_string(level.time) + " s");
    return e;
}

// For an invalid level the answer stops after solvable, so readers must check valid before they
// look for the other fields.
Json LevelJson(const LevelEval& e)
{
    const XlsxInfo::LevelInfo& level = e.level;
    Json j{{"id", level.id}, {"valid", e.valid}, {"reasons", e.reasons}, {"warnings", e.warnings}};
    j["solvable"] = e.solvable;
    if (!e.valid)
        return j;
    j["seeds"] = e.ideal.plays;
    j["idealClears"] = e.ideal.clears;
    // Filled only when the options asked for the moves; otherwise the key is left out.
    if (!e.removals.empty())
        j["removals"] = e.removals;
    j["shuffles"] = Json{{"mean", Round2(static_cast<double>(e.ideal.shuffles) / std::max(e.ideal.plays, 1))},
                         {"max", e.ideal.maxShuffles}};
    j["hammerSmashesMean"] = Round2(static_cast<double>(e.ideal.hammerSmashes) / std::max(e.ideal.plays, 1));
    j["time"] = level.time;
    if (level.boom)
        j["bombTime"] = level.boomTime;
    j["tiles"] = 2 * PairsOf(level);
    j["kinds"] = KindsOf(level);
    j["shiftSteps"] = ShiftStepsOf(level, e.inherited);
    j["star"] = level.star;
    Json players;
    for (int k = 0; k < kPlayerCount; ++k)
        players[PlayerOf(k).name] = PlaysJson(e.players[static_cast<size_t>(k)], true);
    j["players"] = players;
    j["pressure"] = Round2(e.pressure);
    j["tooTight"] = e.tooTight;
    j["pointless"] = e.pointless;
    return j;
}

// Calls fn for the indexes 0 to n - 1 from several threads at once, so fn must cope with running
// for different indexes at the same time. It returns only after all threads have ended.
void ParallelFor(size_t n, int threads, const std::function<void(size_t)>& fn)
{
    const size_t workers = std::min<size_t>(n, static_cast<size_t>(std::max(threads, 1)));
    // A single worker runs in the calling thread, where an exception simply passes through.
    if (workers <= 1) {
        for (size_t i = 0; i < n; ++i)
            fn(i);
        return;
    }
    std::atomic<size_t> next{0};
    // Each worker writes only its own slot, so no lock is needed.
    std::vector<std::exception_ptr> errors(workers);
    std::vector<std::thread> pool;
    for (size_t w = 0; w < workers; ++w)
        pool.emplace_back([&, w] {
            try {
                for (size_t i = next++; i < n; i = next++)
                    fn(i);
            } catch (...) {
                errors[w] = std::current_exception();
                // Moves the counter to the end so that the others stop after their current index.
                next = n;
            }
        });
    for (auto& t : pool)
        t.join();
    // The error of the lowest-numbered worker is thrown, which need not be the first that
    // happened; the others are dropped.
    for (auto& e : errors)
        if (e)
            std::rethrow_exception(e);
}

// Element i is the direction in force when level i begins. Each step needs the result of the one
// before, so this runs in order before the parallel part.
std::vector<MergeDirEnum> InheritedDefaults(const std::vector<XlsxInfo::LevelInfo>& levels)
{
    std::vector<MergeDirEnum> out;
    MergeDirEnum inherited = MergeDirEnum::Center;
    for (const auto& level : levels) {
        out.push_back(inherited);
        MergeSchedule s;
        s.defaultMergeDir = inherited;
        s.Init(level.step);
        // Init may have replaced the default with one from the level's steps, and that is what the
        // next level takes over.
        inherited = s.defaultMergeDir;
    }
    return out;
}

std::vector<LevelEval> EvaluateTable(const std::vector<XlsxInfo::LevelInfo>& levels, const EvalOptions& options,
                                     int threads)
{
    const std::vector<MergeDirEnum> inherited = InheritedDefaults(levels);
    // Sized in advance so that each thread writes to its own element and the results keep the
    // order of the levels.
    std::vector<LevelEval> out(levels.size());
    ParallelFor(levels.size(), threads, [&](size_t i) { out[i] = EvaluateLevel(levels[i], inherited[i], options); });
    return out;
}

// Turns whatever the record reader throws into a LabError, so callers handle one type for bad
// requests.
XlsxInfo::LevelInfo LevelFromJson(const Json& j, size_t index)
{
    try {
        return recordjson::ReadRecord<XlsxInfo::LevelInfo>(j, "LevelInfo", index, false);
    } catch (const std::exception& e) {
        throw LabError(e.what());
    }
}

// Fields calls put with each field's name and member pointer, so a field added there shows up here
// by itself.
Json LevelToJson(const XlsxInfo::LevelInfo& level)
{
    Json j = Json::object();
    auto put = [&](const char* name, auto member) { j[name] = level.*member; };
    XlsxInfo::LevelInfo::Fields(put);
    return j;
}

// data wins when both keys are present. An empty array is accepted and gives an empty list.
std::vector<XlsxInfo::LevelInfo> LevelsFrom(const Json& request, const char* command)
{
    const Json* data = nullptr;
    if (request.contains("data"))
        data = &request["data"];
    else if (request.contains("levels"))
        data = &request["levels"];
    if (!data || !data->is_array())
        throw LabError(std::string(command) + " needs the level table: {\"data\": [LevelInfo records]}");
    std::vector<XlsxInfo::LevelInfo> levels;
    for (size_t i = 0; i < data->size(); ++i)
        levels.push_back(LevelFromJson((*data)[i], i));
    return levels;
}

int SeedsFrom(const Json& request, int fallback)
{
    const Json& j = request.value("seeds", Json(fallback));
    // The range is tested on 64 bits, so a number such as 5000000000 is refused rather than cut to
    // fit an int.
    if (!j.is_number_integer() || j.get<int64_t>() < 1 || j.get<int64_t>() > 10000)
        throw LabError("seeds must be 1 .. 10000");
    return j.get<int>();
}

int ThreadsFrom(const Json& request)
{
    // An unknown thread count of 0 becomes 1, and the default doesn't go above 4.
    const int fallback = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    const Json& j = request.value("threads", Json(fallback));
    if (!j.is_number_integer() || j.get<int64_t>() < 1 || j.get<int64_t>() > 64)
        throw LabError("threads must be 1 .. 64");
    return j.get<int>();
}

// Expects the levels in ascending id order, since the first and last records set the range. An
// empty table gives no chapters.
std::vector<Chapter> ChaptersFrom(const Json& request, const std::vector<XlsxInfo::LevelInfo>& levels)
{
    std::vector<Chapter> out;
    if (levels.empty())
        return out;
    const int lastId = levels.back().id;
    const Json& list = request.value("chapters", Json());
    if (list.is_null()) {
        // Splits into tens: ids 1 to 25 become 1 to 10, 11 to 20 and 21 to 25.
        for (int first = levels.front().id; first <= lastId; first += 10)
            out.push_back({"Chapter " + std::to_string(out.size() + 1), first, std::min(first + 9, lastId)});
        return out;
    }
    if (!list.is_array() || list.empty())
        throw LabError("chapters must be a list of last level ids or of {\"name\", \"last\"}");
    int first = levels.front().id;
    for (const Json& c : list) {
        Chapter ch;
        const Json& last = c.is_object() ? c.value("last", Json()) : c;
        // An end before the chapter's own start is refused, which keeps the chapters in order and
        // without overlap.
        if (!last.is_number_integer() || last.get<int>() < first)
            throw LabError("chapters: each chapter's last level must be an id after the one before");
        ch.first = first;
        ch.last = last.get<int>();
        ch.name = c.is_object() && c.value("name", Json()).is_string() ? c["name"].get<std::string>()
                                                                      : "Chapter " + std::to_string(out.size() + 1);
        out.push_back(ch);
        first = ch.last + 1;
    }
    // Levels after the last given end form one more chapter: with ends 5 and 12 and ids 1 to 20,
    // the third covers 13 to 20.
    if (first <= lastId)
        out.push_back({"Chapter " + std::to_string(out.size() + 1), first, lastId});
    return out;
}

// Reports levels whose pressure is more than a quarter above the mean of up to two neighbours on
// each side. Levels that end a chapter are not reported, yet still count as neighbours.
std::vector<int> Spikes(const std::vector<LevelEval>& evals, const std::vector<Chapter>& chapters)
{
    std::vector<int> out;
    const size_t n = evals.size();
    for (size_t i = 0; i < n; ++i) {
        const int id = evals[i].level.id;
        if (std::any_of(chapters.begin(), chapters.end(), [id](const Chapter& c) { return c.last == id; }))
            continue;
        double sum = 0;
        int count = 0;
        // At the ends of the table the window shrinks, so the first level is compared with the two
        // after it.
        for (size_t j = i >= 2 ? i - 2 : 0; j <= std::min(n - 1, i + 2); ++j)
            if (j != i) {
                sum += evals[j].pressure;
                ++count;
            }
        // Neighbours at 0.4, 0.4, 0.6 and 0.6 average 0.5, so a level is listed above 0.625. A
        // table with one level has no neighbours and lists nothing.
        if (count > 0 && evals[i].pressure > 1.25 * sum / count)
            out.push_back(id);
    }
    return out;
}

}  // namespace lab
