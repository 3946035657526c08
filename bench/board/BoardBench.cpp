// Board rules benchmarks: one judgement on random boards of the largest size, the board check
// on the worst dead nearly-full large board we can build, and the lab's whole validate.
#include <benchmark/benchmark.h>

#include <fstream>
#include <random>

#include "Lab.h"
#include "game/board/BoardCheck.h"
#include "game/board/BoardJudge.h"
#include "game/board/PairChooser.h"

using namespace boardrules;

namespace {

// The largest board of the level table: 10 rows by 6 columns.
constexpr int kRows = 10;
constexpr int kCols = 6;

Board RandomBoard(std::mt19937& rng, int fillPercent, int values)
{
    Board b;
    b.Resize(kCols, kRows);
    for (int y = 1; y <= kRows; ++y)
        for (int x = 1; x <= kCols; ++x)
            if (static_cast<int>(rng() % 100) < fillPercent)
                b.SetTileId(x, y, b.AddTile(1 + static_cast<int>(rng() % static_cast<unsigned>(values))));
    b.CreateMapLink();
    return b;
}

struct JudgeCase {
    Board board;
    std::vector<Move> pairs;
};

void BM_TileIsLink(benchmark::State& state)
{
    std::mt19937 rng(42);
    std::vector<JudgeCase> cases;
    for (int i = 0; i < 256; ++i) {
        JudgeCase c{RandomBoard(rng, 40 + static_cast<int>(rng() % 55), 8), {}};
        std::vector<const Tile*> live;
        for (const Tile& t : c.board.tiles)
            live.push_back(&t);
        for (int p = 0; p < 16 && live.size() > 1; ++p) {
            const Tile* a = live[rng() % live.size()];
            const Tile* b = live[rng() % live.size()];
            if (a != b)
                c.pairs.push_back(Move{a->X, a->Y, b->X, b->Y});
        }
        cases.push_back(std::move(c));
    }
    size_t i = 0, j = 0;
    LinkOutputs out;
    for (auto _ : state) {
        const JudgeCase& c = cases[i];
        const Move& m = c.pairs[j];
        benchmark::DoNotOptimize(JudgeOf(c.board).TileIsLink(m.x1, m.y1, m.x2, m.y2, out));
        if (++j == c.pairs.size()) {
            j = 0;
            i = (i + 1) % cases.size();
        }
    }
}
BENCHMARK(BM_TileIsLink)->Repetitions(9)->ReportAggregatesOnly(true);

// A full board but two cells, with few values (many judgements per value list) and no
// linkable pair: swap values away from linkable pairs until none is left, keeping the board
// that makes the check walk longest.
Board WorstDeadBoard()
{
    Board worst;
    size_t worstWork = 0;
    std::mt19937 rng(7);
    for (int attempt = 0; attempt < 40; ++attempt) {
        std::mt19937 local(static_cast<unsigned>(rng()));
        const int values = 10 + attempt % 6;  // a 10-cell side needs ten values to be dead
        Board b = RandomBoard(local, 100, values);
        // Two empty cells, inside.
        b.SetPosValue(3, 4, -1);
        b.SetPosValue(4, 7, -1);
        for (int round = 0; round < 20000; ++round) {
            const std::vector<Move> linkable = LinkablePairs(b);
            if (linkable.empty())
                break;
            const Move& m = linkable[local() % linkable.size()];
            Tile* a = b.GetTile(m.x1, m.y1);
            Tile* c = &b.tiles[local() % b.tiles.size()];
            if (c->Value > 0 && c->Value != a->Value)
                std::swap(a->Value, c->Value);
        }
        b.CreateMapLink();
        HintPair h;
        Board probe = b;
        if (CheckMap(probe, -1, -1, -1, -1, h) != CheckOutcome::Dead)
            continue;
        size_t work = 0;  // pairs the walk judges
        for (const auto& e : b.MapCollect.Entries())
            if (e.Key > 0)
                work += e.Nodes.size() * (e.Nodes.size() - 1) / 2;
        if (work > worstWork) {
            worstWork = work;
            worst = probe;
        }
    }
    return worst;
}

void BM_CheckMapWorstDead(benchmark::State& state)
{
    Board b = WorstDeadBoard();
    HintPair h;
    if (CheckMap(b, -1, -1, -1, -1, h) != CheckOutcome::Dead) {
        state.SkipWithError("no dead board was built");
        return;
    }
    state.counters["liveTiles"] = b.LiveTileCount();
    state.counters["values"] = static_cast<double>(b.MapCollect.KeyCount());
    for (auto _ : state)
        benchmark::DoNotOptimize(CheckMap(b, -1, -1, -1, -1, h));
}
BENCHMARK(BM_CheckMapWorstDead)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_ValidateLevelTable(benchmark::State& state)
{
    std::ifstream in(std::string(VOSSIK_SOURCE_DIR) + "/content/tables/LevelInfo.json");
    if (!in) {
        state.SkipWithError("content/tables/LevelInfo.json is missing");
        return;
    }
    const lab::Json table = lab::Json::parse(in);
    for (auto _ : state)
        benchmark::DoNotOptimize(lab::Validate(table));
}
BENCHMARK(BM_ValidateLevelTable)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
