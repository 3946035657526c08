// report: one SVG page for the designer. On top the difficulty curve over the table (the
// casual player's median time over the limit, the slow player's worst, the shuffles per play
// and the stars each player reaches) with the chapters as bands and the bombs, hammers and
// backgrounds marked; below, each level's starting board as a small picture.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>

#include "LabEval.h"
#include "LabShared.h"
#include "game/board/LevelRecord.h"

namespace lab {

using namespace boardrules;

namespace {

// Formats a coordinate or size with one decimal, a tenth of a pixel, which keeps the page small:
// 12.34 becomes "12.3". snprintf cuts off at the buffer's size, so a huge value is shortened and
// does not overrun. Values that need two decimals, such as the tick 0.25, must be formatted
// another way.
std::string Num(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

// Replaces the characters that XML reserves, so a title or chapter name from the request cannot
// break the markup: "a<b & c" becomes "a&lt;b &amp; c". Each input character is looked at once, so
// the ampersands added here are not escaped again. Bytes of multi-byte UTF-8 characters pass
// through unchanged.
std::string Esc(const std::string& s)
{
    std::string out;
    for (char c : s) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

// Sixteen tile colours, one per picture value, far enough apart to tell neighbours apart.
const char* ValueColour(int v)
{
    static const char* kColours[16] = {"#e6194b", "#3cb44b", "#ffe119", "#4363d8", "#f58231", "#911eb4",
                                       "#42d4f4", "#f032e6", "#bfef45", "#fabed4", "#469990", "#dcbeff",
                                       "#9a6324", "#800000", "#aaffc3", "#808000"};
    // Value 1 takes index 0 and 16 takes index 15; 17 wraps round to the first colour again. The
    // max keeps zero and negative values from giving a negative index, because the remainder of a
    // negative number is negative in C++.
    return kColours[(std::max(v, 1) - 1) % 16];
}

// Center leaves the switch and shares the final return, a middle dot, with a value outside the
// enum. With no default label, compilers that check switches can report a direction added later.
const char* Arrow(MergeDirEnum d)
{
    switch (d) {
    case MergeDirEnum::Left:
        return "\u2190";
    case MergeDirEnum::Right:
        return "\u2192";
    case MergeDirEnum::Top:
        return "\u2191";
    case MergeDirEnum::Bottom:
        return "\u2193";
    case MergeDirEnum::Center:
        break;
    }
    return "\u00b7";
}

// The board as the first play of the lab's players starts (the same seed as their first play).
Board StartingBoard(const XlsxInfo::LevelInfo& level)
{
    // A fresh generator with a fixed seed for each call makes a level's picture independent of the
    // other levels and of the drawing order. The engine's sequence is fixed by the C++ standard,
    // and the plain remainder below avoids library distributions, whose results may differ between
    // platforms.
    std::mt19937_64 gen(5000);
    const RandomFn random = [&gen](int lo, int hi) {
        // The upper bound is exclusive: lo 2 and hi 5 give 2, 3 or 4. An empty range returns lo
        // without using up a draw, and also avoids a remainder by zero.
        if (hi <= lo)
            return lo;
        return lo + static_cast<int>(gen() % static_cast<uint64_t>(hi - lo));
    };
    Board b;
    const LevelLayout layout = LayoutOf(level);
    b.CreateTiles(layout);
    b.LayoutTiles(layout, random);
    return b;
}

// Collects the SVG as text, each method appending one element. SVG paints in document order, so
// whatever is added later covers what came before, and backgrounds have to be written first. The
// stream is open to Report, which writes the opening and closing svg tags itself.
class Page {
public:
    std::ostringstream s;
    // Only the text itself is escaped; colours, anchor and weight go into the attributes as they
    // are and must be valid already. In SVG, y is the baseline of the letters, not their top.
    void Text(double x, double y, const std::string& t, int size = 12, const char* anchor = "start",
              const char* fill = "#333", const char* weight = "normal")
    {
        s << "<text x=\"" << Num(x) << "\" y=\"" << Num(y) << "\" font-size=\"" << size << "\" text-anchor=\"" << anchor
          << "\" fill=\"" << fill << "\" font-weight=\"" << weight << "\">" << Esc(t) << "</text>\n";
    }
    // The extra argument is copied in as complete attributes, for example a stroke or a corner
    // radius, with its quotes already in place.
    void Rect(double x, double y, double w, double h, const char* fill, const char* extra = "")
    {
        s << "<rect x=\"" << Num(x) << "\" y=\"" << Num(y) << "\" width=\"" << Num(w) << "\" height=\"" << Num(h)
          << "\" fill=\"" << fill << "\" " << extra << "/>\n";
    }
    void Line(double x1, double y1, double x2, double y2, const char* stroke, double width = 1,
              const char* extra = "")
    {
        s << "<line x1=\"" << Num(x1) << "\" y1=\"" << Num(y1) << "\" x2=\"" << Num(x2) << "\" y2=\"" << Num(y2)
          << "\" stroke=\"" << stroke << "\" stroke-width=\"" << Num(width) << "\" " << extra << "/>\n";
    }
    // The fill is switched off because SVG would otherwise fill the area enclosed by the line.
    // Neighbouring points are joined directly, so a level left out of the list is bridged and
    // leaves no gap.
    void Polyline(const std::vector<std::pair<double, double>>& pts, const char* stroke, double width,
                  const char* extra = "")
    {
        s << "<polyline fill=\"none\" stroke=\"" << stroke << "\" stroke-width=\"" << Num(width) << "\" " << extra
          << " points=\"";
        for (const auto& [x, y] : pts)
            s << Num(x) << "," << Num(y) << " ";
        s << "\"/>\n";
    }
    void Circle(double x, double y, double r, const char* fill, const char* extra = "")
    {
        s << "<circle cx=\"" << Num(x) << "\" cy=\"" << Num(y) << "\" r=\"" << Num(r) << "\" fill=\"" << fill << "\" "
          << extra << "/>\n";
    }
};

// One chart over the levels: x from the level's position, y from [lo, hi] into the band.
struct Chart {
    double left, top, width, height, lo, hi;
    size_t count;
    // Each level owns an equal column and is plotted at its centre: 10 levels over a width of 1210
    // from 70 put the first at 130.5. The count must not be zero, which Report ensures by refusing
    // an empty table.
    double X(size_t i) const { return left + width * (static_cast<double>(i) + 0.5) / static_cast<double>(count); }
    // SVG's y grows downwards, so the scale is turned over. With top 110, height 300 and a range
    // of 0 to 1.2, the value 0.6 lands at 260 and anything from 1.2 up at 110. The clamp holds
    // outliers at the edge of the band; hi must be greater than lo.
    double Y(double v) const { return top + height * (1 - (std::clamp(v, lo, hi) - lo) / (hi - lo)); }
};

// Draws what lies behind the data, so it has to run before the chart's curves and markers.
// Chapters are given as level ids but drawn by table position, which is why each one is first
// looked up in evals.
void ChartFrame(Page& p, const Chart& c, const std::vector<Chapter>& chapters, const std::vector<LevelEval>& evals,
                const std::string& title, const std::vector<double>& ticks, bool names)
{
    const double step = c.width / static_cast<double>(c.count);
    for (size_t k = 0; k < chapters.size(); ++k) {
        // Starts as an inverted range, so that a chapter with no level in the table still has a >
        // b after the search and is skipped. Ids 11 to 20 in a table of 1 to 20 give a = 9 + 1 =
        // 10 and b = 19, a band ten columns wide.
        size_t a = c.count, b = 0;
        for (size_t i = 0; i < evals.size(); ++i)
            if (evals[i].level.id >= chapters[k].first && evals[i].level.id <= chapters[k].last) {
                a = std::min(a, i);
                b = std::max(b, i);
            }
        if (a > b)
            continue;
        p.Rect(c.left + step * static_cast<double>(a), c.top, step * static_cast<double>(b - a + 1), c.height,
               k % 2 ? "#f3f1ea" : "#fbfaf6");
        // The chapter's last level: the boss, drawn as a darker column.
        p.Rect(c.left + step * static_cast<double>(b), c.top, step, c.height, "#e9e4d4");
        // The name is centred over the band: positions 0 to 9 give 4.5 + 0.5, five columns from
        // the left edge. Only the top chart asks for names, as the bands line up in all three.
        if (names)
            p.Text(c.left + step * (static_cast<double>(a + b) / 2 + 0.5), c.top - 6, chapters[k].name, 11, "middle",
                   "#6b5d3a", "bold");
    }
    // The labels use %g and not Num, so 0.25 keeps both decimals and 16 gets none.
    for (double t : ticks) {
        p.Line(c.left, c.Y(t), c.left + c.width, c.Y(t), "#ddd", 0.6);
        char label[16];
        std::snprintf(label, sizeof label, "%g", t);
        p.Text(c.left - 6, c.Y(t) + 4, label, 10, "end", "#777");
    }
    p.Line(c.left, c.top + c.height, c.left + c.width, c.top + c.height, "#999", 1);
    p.Text(c.left, c.top - 24, title, 14, "start", "#222", "bold");
}

// Labels are chosen by level id but placed by table position, so they stay correct when the table
// does not start at 1.
void LevelAxis(Page& p, const Chart& c, const std::vector<LevelEval>& evals)
{
    for (size_t i = 0; i < evals.size(); ++i)
        if (evals[i].level.id % 10 == 0 || evals[i].level.id == 1)
            p.Text(c.X(i), c.top + c.height + 13, std::to_string(evals[i].level.id), 10, "middle", "#777");
}

// Lays the entries out from left to right, advancing x by an estimated text width, since no font
// is measured here: "quick" takes 26 + 5 x 6.2 = 57. The size counts bytes, so a label with a sign
// such as the division sign gets slightly more room.
void Legend(Page& p, double x, double y, const std::vector<std::pair<std::string, std::string>>& items)
{
    for (const auto& [colour, label] : items) {
        p.Rect(x, y - 8, 14, 4, colour.c_str());
        p.Text(x + 18, y - 3, label, 11, "start", "#444");
        x += 26 + 6.2 * static_cast<double>(label.size());
    }
}

// Draws one level's card, 112 by 150, with its top-left corner at x, y. The inherited direction
// must be the one the level starts with, or the arrows would show other shifts than the plays had.
void Thumbnail(Page& p, double x, double y, const LevelEval& e, MergeDirEnum inherited)
{
    const XlsxInfo::LevelInfo& level = e.level;
    p.Rect(x, y, 112, 150, e.warnings.empty() ? "#ffffff" : "#fff0f0", "stroke=\"#d8d2c0\" rx=\"6\"");
    p.Text(x + 6, y + 14, std::to_string(level.id), 12, "start", "#222", "bold");
    if (level.theme > 0)
        p.Text(x + 106, y + 14, "bg " + std::to_string(level.theme), 10, "end", "#3a6b35");
    if (level.boom)
        p.Circle(x + 40, y + 10, 3.5, "#111");
    if (level.hammer)
        p.Rect(x + 48, y + 6.5, 7, 7, "#9a6324");
    // A record that breaks the limits stops here, before a board is built from it or its plays are
    // read.
    if (!e.valid) {
        p.Text(x + 56, y + 70, "broken", 11, "middle", "#b00");
        return;
    }
    const Board b = StartingBoard(level);
    // The larger cell size that fits both ways into 96 by 84, counting the ring of border cells.
    // For 8 columns and 10 rows that is min(9.6, 7) = 7, a board of 70 by 84, which the next lines
    // centre on the card.
    const double cell = std::min(96.0 / (b.ColumNum + 2), 84.0 / (b.RowNum + 2));
    const double bw = cell * (b.ColumNum + 2), bh = cell * (b.RowNum + 2);
    const double ox = x + (112 - bw) / 2, oy = y + 20 + (88 - bh) / 2;
    p.Rect(ox, oy, bw, bh, "#f6f3ea", "rx=\"3\"");
    // Tile coordinates run from 1; the ring around them is not drawn and shows as a margin.
    for (int32_t yy = 1; yy <= b.RowNum; ++yy)
        for (int32_t xx = 1; xx <= b.ColumNum; ++xx) {
            const Tile* t = b.GetTile(xx, yy);
            const double cx = ox + cell * xx, cy = oy + cell * yy;
            // A missing tile and one without a positive value both count as an empty cell and get
            // only an outline.
            if (!t || t->Value <= 0) {
                p.Rect(cx + 0.5, cy + 0.5, cell - 1, cell - 1, "none", "stroke=\"#e2dccb\" stroke-width=\"0.5\"");
                continue;
            }
            p.Rect(cx + 0.5, cy + 0.5, cell - 1, cell - 1, ValueColour(t->Value), "rx=\"1.5\"");
            if (t->TileType == TileTypeEnum::Boom)
                p.Circle(cx + cell / 2, cy + cell / 2, cell * 0.32, "#111");
            else if (t->TileType == TileTypeEnum::Harmmer)
                p.Rect(cx + cell * 0.2, cy + cell * 0.2, cell * 0.6, cell * 0.6, "none",
                       "stroke=\"#111\" stroke-width=\"1.4\"");
        }
    // The first removal steps' shifts, as arrows.
    MergeSchedule s;
    s.defaultMergeDir = inherited;
    s.Init(level.step);
    std::string arrows;
    for (int i = 1; i <= 8; ++i)
        arrows += Arrow(s.DirOf(i));
    p.Text(x + 56, y + 121, arrows, 11, "middle", "#555");
    const Plays& casual = e.players[1];
    // The percentage is rounded to a tenth by Num and then cut at the point, so 55.67 shows as 55
    // while 55.97, rounded to 56.0, shows as 56.
    p.Text(x + 56, y + 135,
           std::to_string(b.ColumNum) + "\u00d7" + std::to_string(b.RowNum) + "  " + std::to_string(level.time) + " s  " +
               Num(e.pressure * 100).substr(0, Num(e.pressure * 100).find('.')) + " %",
           10, "middle", "#333");
    // The max avoids dividing by zero when there were no plays, and a star list without exactly
    // three entries shows 0 in place of a threshold.
    p.Text(x + 56, y + 146,
           "shuf " + Num(static_cast<double>(casual.shuffles) / std::max(casual.plays, 1)) + "  \u2605" +
               std::to_string(level.star.size() == 3 ? level.star[2] : 0),
           9, "middle", "#777");
}

}  // namespace

// Reads the request, plays the table, then draws from top to bottom: heading, three charts, cards.
// evals, inherited and the cards share the index i, the level's position in the table. Bad input
// is reported by throwing LabError.
Json Report(const Json& request)
{
    const std::vector<XlsxInfo::LevelInfo> levels = LevelsFrom(request, "report");
    if (levels.empty())
        throw LabError("report needs at least one level");
    EvalOptions o;
    o.seeds = SeedsFrom(request, 10);
    const std::vector<LevelEval> evals = EvaluateTable(levels, o, ThreadsFrom(request));
    const std::vector<Chapter> chapters = ChaptersFrom(request, levels);
    const std::vector<MergeDirEnum> inherited = InheritedDefaults(levels);
    const std::vector<int> spikes = Spikes(evals, chapters);
    const size_t n = evals.size();
    // Adds spikes, warnings and broken limits together, so two spikes, one warning and three
    // reasons count as 6. Anything above zero turns the summary line red.
    size_t warnings = spikes.size();
    for (const LevelEval& e : evals)
        warnings += e.warnings.size() + e.reasons.size();

    const double W = 1320, left = 70, chartW = W - left - 40;
    const size_t perRow = 10;
    // Rounds up, so 23 levels need 3 rows and the page becomes 1010 + 40 + 3 x 166 + 20 = 1568
    // high.
    const size_t thumbRows = (n + perRow - 1) / perRow;
    const double thumbsTop = 1010;
    const double H = thumbsTop + 40 + static_cast<double>(thumbRows) * 166 + 20;
    Page p;
    p.s << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << Num(W) << "\" height=\"" << Num(H)
        << "\" viewBox=\"0 0 " << Num(W) << " " << Num(H)
        << "\" font-family=\"DejaVu Sans, Verdana, sans-serif\">\n";
    p.Rect(0, 0, W, H, "#fffdf8");
    // A title that is not a string falls back to the default, because converting it directly would
    // throw.
    p.Text(left, 34, std::string(request.value("title", Json("The level set")).is_string()
                                     ? request.value("title", Json("The level set")).get<std::string>()
                                     : "The level set"),
           22, "start", "#222", "bold");
    p.Text(left, 56,
           std::to_string(n) + " levels in " + std::to_string(chapters.size()) + " chapters, " +
               std::to_string(o.seeds) + " plays per player and level; " + std::to_string(warnings) +
               (warnings == 1 ? " warning" : " warnings") +
               (spikes.empty() ? ", no spike" : ", " + std::to_string(spikes.size()) + " spikes"),
           13, "start", warnings ? "#b00" : "#3a6b35");

    // Levels that pay cash (the server's schedule, given by the caller).
    std::vector<int> cash;
    // The value comes back as a temporary; binding it to a const reference keeps it alive until
    // the function ends.
    const Json& cashJson = request.value("cashLevels", Json::array());
    if (!cashJson.is_array() ||
        !std::all_of(cashJson.begin(), cashJson.end(), [](const Json& j) { return j.is_number_integer(); }))
        throw LabError("cashLevels must be a list of level ids");
    for (const Json& j : cashJson)
        cash.push_back(j.get<int>());

    // 1. Time pressure.
    Chart c1{left, 110, chartW, 300, 0.0, 1.2, n};
    ChartFrame(p, c1, chapters, evals, "Time pressure: player's time \u00f7 the level's limit", {0, 0.25, 0.5, 0.75, 1.0}, true);
    p.Line(c1.left, c1.Y(0.5), c1.left + c1.width, c1.Y(0.5), "#c9b27a", 1, "stroke-dasharray=\"4 3\"");
    p.Text(c1.left + c1.width - 4, c1.Y(0.5) - 4, "below: pointless", 10, "end", "#a08a50");
    p.Line(c1.left, c1.Y(1.0), c1.left + c1.width, c1.Y(1.0), "#d06060", 1, "stroke-dasharray=\"4 3\"");
    p.Text(c1.left + c1.width - 4, c1.Y(1.0) - 4, "above: out of time", 10, "end", "#c05050");
    std::vector<std::pair<double, double>> quick, casual, slow;
    for (size_t i = 0; i < n; ++i) {
        const LevelEval& e = evals[i];
        // Such a level has no ratio to plot, and a time of zero would be a division by zero. The
        // three curves simply pass over it.
        if (!e.valid || e.level.time <= 0)
            continue;
        const double t = e.level.time;
        quick.push_back({c1.X(i), c1.Y(Quantile(e.players[0].seconds, 0.5) / t)});
        casual.push_back({c1.X(i), c1.Y(e.pressure)});
        // The quantile 1.0 is the longest play. A lost play counts as the whole time, so one loss
        // is enough to lift the slow curve to the limit.
        slow.push_back({c1.X(i), c1.Y(Quantile(e.players[2].seconds, 1.0) / t)});
    }
    p.Polyline(slow, "#d08a3a", 1.2, "stroke-dasharray=\"3 2\"");
    p.Polyline(quick, "#5a9bd4", 1.2);
    p.Polyline(casual, "#2b4c7e", 2.4);
    for (size_t i = 0; i < n; ++i) {
        const LevelEval& e = evals[i];
        // The ring has radius 5 and the dot below radius 3, so a level that is both a spike and
        // otherwise faulty shows both.
        if (std::find(spikes.begin(), spikes.end(), e.level.id) != spikes.end())
            p.Circle(c1.X(i), c1.Y(e.pressure), 5, "none", "stroke=\"#d00\" stroke-width=\"2\"");
        if (e.tooTight || e.pointless || !e.solvable)
            p.Circle(c1.X(i), c1.Y(e.pressure), 3, "#d00");
        // What arrives on the level: bomb, hammer, background.
        const double by = c1.top + c1.height - 8;
        // Each kind of marker has its own fixed height above the base line, so a level with bomb,
        // hammer and background shows all of them.
        if (e.level.boom)
            p.Circle(c1.X(i), by, 2.6, "#222");
        if (e.level.hammer)
            p.Rect(c1.X(i) - 2.4, by - 10, 4.8, 4.8, "#9a6324");
        if (e.level.theme > 0)
            p.Text(c1.X(i), by - 14, std::to_string(e.level.theme), 8, "middle", "#3a6b35");
        if (std::find(cash.begin(), cash.end(), e.level.id) != cash.end())
            p.Line(c1.X(i), c1.top + c1.height - 3, c1.X(i), c1.top + c1.height, "#2e8b57", 2);
    }
    LevelAxis(p, c1, evals);
    Legend(p, left, c1.top + c1.height + 34,
           {{"#2b4c7e", "casual median \u00f7 limit (the difficulty)"},
            {"#5a9bd4", "quick median \u00f7 limit"},
            {"#d08a3a", "slow worst play \u00f7 limit"},
            {"#222", "\u25cf bomb   \u25a0 hammer   n: background n unlocked"},
            {"#2e8b57", "pays cash"}});

    // 2. Shuffles, board size and kinds.
    double maxShuffles = 1;
    for (const LevelEval& e : evals)
        maxShuffles = std::max(maxShuffles, static_cast<double>(e.players[1].shuffles) / std::max(e.players[1].plays, 1));
    // Three quantities share this one scale, hence the factors: 6 kinds are drawn at 24 and half a
    // shuffle per play at 10. From 3.2 shuffles upwards the bar stays at the top.
    Chart c2{left, 500, chartW, 180, 0, 64, n};
    ChartFrame(p, c2, chapters, evals, "The board: tiles, picture kinds (\u00d74) and shuffles per play (\u00d720)",
               {0, 16, 32, 48, 64}, false);
    std::vector<std::pair<double, double>> tiles, kinds;
    for (size_t i = 0; i < n; ++i) {
        const LevelEval& e = evals[i];
        int t = 0, k = 0;
        // Each positive entry is one picture kind and counts pairs: 3, 0 and 5 give 16 tiles and 2
        // kinds.
        for (int32_t v : e.level.typeNum)
            if (v > 0) {
                t += 2 * v;
                ++k;
            }
        tiles.push_back({c2.X(i), c2.Y(t)});
        kinds.push_back({c2.X(i), c2.Y(4.0 * k)});
        const double sh = static_cast<double>(e.players[1].shuffles) / std::max(e.players[1].plays, 1);
        const double step = c2.width / static_cast<double>(n);
        // The bars are written inside the loop and the curves after it, which keeps the curves on
        // top.
        if (sh > 0)
            p.Rect(c2.X(i) - step * 0.35, c2.Y(20 * sh), step * 0.7, c2.Y(0) - c2.Y(20 * sh), "#c7a0d8");
    }
    p.Polyline(tiles, "#3a6b35", 2);
    p.Polyline(kinds, "#b5651d", 1.6);
    LevelAxis(p, c2, evals);
    Legend(p, left, c2.top + c2.height + 34,
           {{"#3a6b35", "tiles at the start"}, {"#b5651d", "picture kinds \u00d7 4"},
            {"#c7a0d8", "casual shuffles per play \u00d7 20"}});

    // 3. Stars reached.
    Chart c3{left, 770, chartW, 150, 0, 3, n};
    ChartFrame(p, c3, chapters, evals, "Stars reached (mean over the plays that clear)", {0, 1, 2, 3}, false);
    const char* colours[kPlayerCount] = {"#5a9bd4", "#2b4c7e", "#d08a3a"};
    // Counts down so that slow is drawn first and quick last, on top. The index is signed because
    // the loop ends when k reaches -1.
    for (int k = kPlayerCount - 1; k >= 0; --k) {
        std::vector<std::pair<double, double>> pts;
        for (size_t i = 0; i < n; ++i) {
            const Plays& pl = evals[i].players[static_cast<size_t>(k)];
            // Clears without a star add nothing to the sum but stay in the divisor: 1, 2, 3 and 4
            // clears with 0 to 3 stars give 20 / 10 = 2. A player with no clears is drawn at 0.
            const double mean =
                static_cast<double>(pl.stars[1] + 2 * pl.stars[2] + 3 * pl.stars[3]) / std::max(pl.clears, 1);
            pts.push_back({c3.X(i), c3.Y(mean)});
        }
        p.Polyline(pts, colours[k], k == 1 ? 2.2 : 1.3);
    }
    LevelAxis(p, c3, evals);
    Legend(p, left, c3.top + c3.height + 34, {{"#5a9bd4", "quick"}, {"#2b4c7e", "casual"}, {"#d08a3a", "slow"}});

    // 4. The starting boards, one chapter's worth per row.
    p.Text(left, thumbsTop, "Starting boards (first play's layout; arrows: the first eight steps' shifts; "
                            "the limit, the casual pressure, shuffles per play and the three-star score)",
           14, "start", "#222", "bold");
    // The spacing of 118 by 166 leaves gaps of 6 and 16 between cards. Index 13 falls in column 3
    // of the second row, at x 424 and y 1192.
    for (size_t i = 0; i < n; ++i) {
        const double x = left + static_cast<double>(i % perRow) * 118;
        const double y = thumbsTop + 16 + static_cast<double>(i / perRow) * 166;
        Thumbnail(p, x, y, evals[i], inherited[i]);
    }
    p.s << "</svg>\n";
    // The whole page is returned as a single JSON string, so it has to be written out as its raw
    // text; dumping it as JSON would add quotes and escapes.
    return Json(p.s.str());
}

}  // namespace lab
