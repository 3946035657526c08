/*
 * Turns a board and the pair chosen on it into the seconds a modelled person spends searching and
 * tapping. The board is first reduced to a search load, which is combined with the pair's path
 * type and distance into mean times; a clock then scales those means with random factors, while
 * the expected time returns them as they are. A clock draws its pace once when built and one
 * search factor per removal from the same generator, so a play repeats only with the same seed and
 * the same sequence of calls. The presets appear again as text in the help and must change
 * together with it.
 */
#include "PlayerModel.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "game/board/BoardJudge.h"

namespace lab {

using namespace boardrules;

// The values are matched to the struct's fields by position, so reordering the fields would shift
// them without an error. The static object lives until the program ends, so a PlayerClock can keep
// a reference to it.
const PlayerModel& PlayerModel::Quick()
{
    static const PlayerModel m{"quick", 0.25, 0.15, {0.05, 0.15, 0.30}, 0.10, 0.08, 0.30, 0.08};
    return m;
}

const PlayerModel& PlayerModel::Casual()
{
    static const PlayerModel m{"casual", 0.40, 0.30, {0.10, 0.35, 0.70}, 0.15, 0.12, 0.35, 0.10};
    return m;
}

const PlayerModel& PlayerModel::Slow()
{
    static const PlayerModel m{"slow", 0.50, 0.40, {0.15, 0.50, 0.95}, 0.20, 0.16, 0.40, 0.12};
    return m;
}

SearchLoad SearchLoadOf(const Board& board)
{
    SearchLoad s;
    s.liveTiles = board.LiveTileCount();
    // A tile can belong to several pairs, and the set counts it once: three tiles that all link
    // with each other make three pairs but three tiles, not six.
    std::set<std::pair<int32_t, int32_t>> cells;
    for (const Move& m : LinkablePairs(board)) {
        ++s.linkablePairs;
        cells.insert({m.x1, m.y1});
        cells.insert({m.x2, m.y2});
    }
    s.linkableTiles = static_cast<int32_t>(cells.size());
    // Tiles looked at, in no particular order, until the first one with a linkable partner:
    // the expected position of the first of m marked items among n is (n + 1) / (m + 1).
    s.inspected = (s.liveTiles + 1.0) / (s.linkableTiles + 1.0);
    // With 60 live tiles, 8 of them linkable, inspected is 61 / 9, about 6.8. With none linkable
    // the divisor is 1, so the result stays finite at n + 1.
    return s;
}

namespace {

// Mean seconds, kept apart because only the search gets a spread of its own for each removal.
struct Parts {
    double react, search, tap;
};

// Needs the board as it is before the pair is removed. For a casual player at 6.8 tiles inspected
// and a straight pair three cells apart, the search is 0.30 x 6.8 + 0.10, about 2.1 s, and the tap
// 0.15 + 0.12 x log2(4) = 0.39 s.
Parts PartsOf(const PlayerModel& model, const Board& board, const Move& move)
{
    const SearchLoad load = SearchLoadOf(board);
    LinkOutputs link;
    JudgeOf(board).TileIsLink(move.x1, move.y1, move.x2, move.y2, link);
    // The clamp keeps the type a valid index into the three path costs.
    const int type = std::clamp(static_cast<int>(link.LinkType), 0, 2);
    const double dx = move.x1 - move.x2, dy = move.y1 - move.y2;
    const double distance = std::sqrt(dx * dx + dy * dy);
    return Parts{model.react, model.inspect * load.inspected + model.path[static_cast<size_t>(type)],
                 model.fittsA + model.fittsB * std::log2(distance + 1.0)};
}

// A log-normal factor of mean 1.
double Spread(std::mt19937_64& gen, double sigma)
{
    // Returns before drawing, so a sigma of zero leaves the generator where it was.
    if (sigma <= 0)
        return 1;
    std::normal_distribution<double> z(0.0, 1.0);
    // A plain exp(sigma z) has a mean of exp(sigma^2 / 2), above 1; subtracting sigma^2 / 2
    // cancels that, so the spread does not lengthen plays on average.
    return std::exp(sigma * z(gen) - sigma * sigma / 2);
}

}  // namespace

// Keeps a reference to the model, which must outlive the clock.
PlayerClock::PlayerClock(const PlayerModel& m, uint64_t seed) : model(m), gen(seed * 0x9E3779B97F4A7C15ull + 7)
{
    pace = Spread(gen, model.playSigma);
}

TimeModel PlayerClock::operator()(const Board& board, const Move& move)
{
    const Parts p = PartsOf(model, board, move);
    const double search = p.search * Spread(gen, model.moveSigma);
    // The pace stretches all parts alike, so a slow play is slow in reacting and tapping too.
    return TimeModel{static_cast<float>(pace * (p.react + search)), static_cast<float>(pace * p.tap)};
}

TimeModel PlayerClock::Expected(const PlayerModel& model, const Board& board, const Move& move)
{
    const Parts p = PartsOf(model, board, move);
    return TimeModel{static_cast<float>(p.react + p.search), static_cast<float>(p.tap)};
}

const char* PlayerModelHelp()
{
    return R"(Players. Every removal costs a human player a search and two taps; the clock starts at
the first tap of the level (on level 1 when the tutorial ends), and the board's own
animations (below) come on top, since the board is masked while it moves.
    find   = react + inspect x (n + 1) / (m + 1) + path[type]
    second = a + b x log2(d + 1)
  n: live tiles; m: tiles that belong to at least one linkable pair (so the linkable pairs on
  offer count); (n + 1) / (m + 1) is how many tiles a person looks at, in no fixed order,
  before meeting one whose twin can be linked; type: the chosen pair's path, straight, one
  corner or two corners; d: the distance between the two tiles in cells.
  Each removal's search (inspect and path terms) is multiplied by its own log-normal factor
  of mean 1 (moveSigma), and each whole play by one more (playSigma): a good or a tired day.

            react  inspect  path s/1/2         a     b     moveSigma  playSigma
  quick     0.25   0.15     0.05 0.15 0.30     0.10  0.08  0.30       0.08
  casual    0.40   0.30     0.10 0.35 0.70     0.15  0.12  0.35       0.10
  slow      0.50   0.40     0.15 0.50 0.95     0.20  0.16  0.40       0.12

  Where the numbers come from. react: a simple reaction takes about 0.2-0.25 s, a choice
  after the board changed under the eyes 0.4 s and more. inspect: eye fixations in visual
  search and scene viewing last 0.2-0.3 s; looking at a picture tile means a fixation plus
  recognising the picture and recalling whether its twin was seen (casual 0.3 s); a
  practised player who knows the pictures needs about half, a first-timer a third more.
  The serial, self-terminating search with m targets among n items is the textbook model of
  visual search for targets that do not pop out. path: judging whether a line can bend
  round the tiles is mental curve tracing, which slows with the length of the path and
  with every bend to follow, so two corners cost about twice one. a, b: finger taps on
  a phone follow Fitts' law with an intercept of about 0.1-0.2 s and 0.08-0.16 s per bit;
  a cell is the target width, so the index of difficulty is log2(d + 1). The spreads:
  reaction and search times are skewed to the right (log-normal with a sigma of 0.3-0.4
  per trial); one play's pace varies by about a tenth.
  With these numbers a casual player needs about 2.5 s a pair on a full 10 x 6 board with
  a handful of open pairs, under 2 s near the end of a level and 5 s or more on a board with
  a single linkable pair; a quick player about half, a slow one about 1.35 times.
)";
}

}  // namespace lab
