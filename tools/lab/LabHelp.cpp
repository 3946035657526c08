// vossik-lab --help: every command, every key it reads and every key it prints.
#include <string>

#include "Lab.h"
#include "PlayerModel.h"

namespace lab {

namespace {

// Help text for all the commands, kept as one raw string so the JSON samples can show their
// quotes, braces and line breaks without escapes. The literal ends at the first closing
// parenthesis followed directly by a double quote, so that pair must not appear in the text.
// Nothing here is computed: a default, factor or key is a hand-written copy of what the commands
// do. The 10 seeds in the report entry, for instance, match the fallback that Report hands to
// SeedsFrom, and changing one means changing the other. The text ends with an empty line, which
// separates it from whatever is appended.
const char* kCommands = R"(vossik-lab <command> < request.json > answer.json

Every command reads one JSON document on standard input and writes one on standard output
(report writes an SVG page). Cells are bordered (x, y): x the column, y the row, from 0 at the
top-left; the level's own cells are 1 .. columns by 1 .. rows inside a ring of border cells that
must hold -1. A bad request prints a message on standard error and exits with 1.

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
          pair, linkType, z1 and z2 only when the outcome is playable.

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
          Plays the level on every seed with the ideal player and the three human players
          (below) and answers:
          id, valid, reasons   the record's id; false and the limits it breaks (then nothing more)
          warnings             what a designer should fix (the texts validate lists), [] if none
          solvable             the ideal player clears the level on every seed
          seeds, idealClears   plays per player; the ideal player's clears
          removals             the ideal player's removals on the first seed, [[x1,y1,x2,y2], ...]
          shuffles             {"mean", "max"} the ideal player's dead-board shuffles per play
          hammerSmashesMean    the hammer's smashes per play (0 or 1)
          time, bombTime       the level's clock and the bomb's countdown (bombTime with a bomb)
          tiles, kinds         tiles at the start and picture values in use
          shiftSteps           removal steps that shift the board, of the tiles / 2 steps
          star                 the record's three thresholds
          players              {"quick", "casual", "slow"}, each:
              plays, clears, timeUps, bombExplosions
              secondsMedian, secondsP90, secondsMax   level time used (a lost play: the time)
              shufflesPerPlay                         dead-board shuffles
              scoreMedian                             score of a clear, the time bonus included
              starShares                              [none, 1, 2, 3 stars] shares of the clears
              starsMean                               stars per clear
              bombDefusedMax                          latest bomb defuse in level time (bombs only)
          pressure             the casual player's median time / time: the level's difficulty
          tooTight             a human player lost a play (out of time or to the bomb)
          pointless            time > 2 x the casual player's 90th percentile: the clock never
                               presses anyone
          Strategies: lookahead (the built-in player's) tries every linkable pair with its shift
          and takes the bomb's pair, then a clearing pair, then one that leaves the board
          playable, the most linkable pairs, the longest path; firstHint takes the pair the hint
          shows. The ideal player thinks for no time: only the board's own animations count
          (one frame after a plain removal, 0.417 + 0.45 s + 3 frames after a shifted one,
          0.817 s for the hammer, 1.0 + 0.45 s + 3 frames per shuffle).
          Level 1 plays the tutorial's five guided attempts first, with the clock standing; on
          level 4 (with a bomb) the bomb's first explanation lets the clock and the bomb run
          while it is read: 8 s are charged to both before the first tap.

validate  {"data": [LevelInfo records], "seeds": 10, "threads": 4, "chapters": [10, 20, ...]}
          (the level table file as it is; the other keys are optional)
          Plays every level as solve does (lookahead), in table order, each inheriting the
          default direction the previous one left, as a player progressing through them would;
          levels are played on up to `threads` threads (default: the cores, at most 4).
          -> summary      "120/120 levels cleared on every seed by every player, 0 warnings"
             count, seeds, cleared   levels; plays per player; levels without a lost play
             allSolvable  no broken and no unsolvable level
             broken, unsolvable, tooTight, pointless, spikes   level ids
             warnings     every level's warnings as "level N: ...", and the spikes
             chapters     [{"name", "first", "last"}]
             strategies   {"firstHint", "lookahead"}: the casual player with each strategy,
                          {"plays", "clears", "shufflesPerPlay", "secondsPerPlay"}
             levels       the solve answers (without removals)
          Warnings: the record's (a step entry without "_", a level 1 that shifts during the
          tutorial), unsolvable, too tight, pointless; a star list that is not three ascending
          scores; a clear of any player that earns no star; a quick player earning three stars
          in under half of the clears; a casual player earning them in over a quarter; a bomb
          whose countdown is not shorter than the level's time. A spike is a level whose
          pressure is more than 25 % above the mean of the others in the five-level window
          around it (two before, two after), a chapter's last level excepted. chapters: the
          last level id of each chapter (or {"name", "last"}); by default ten levels each.

tune      {"data": [LevelInfo records], "pressure": 0.55 | [one per level],
           "bombShare": 0.6 | [one per level], "seeds": 30, "threads": 4}
          Sets each level's clock and stars from the plays; the layout fields are kept.
          time: the casual player's median over 30 seeds / pressure, raised by 3 % + 1 s until
          no human player loses a play. boomTime: bombShare x time, but at least 1.15 x the
          latest defuse seen + 2 s, and below time. star: [2 x pairs (every clear reaches it:
          each pair scores at least its two cells), the casual median score, the quick
          player's 25th percentile (at least one above the casual 80th)]. reviveTime: 30 % of
          time, rounded to 5 s, at least 15. The validate seeds are the first of the tune
          seeds, so a tuned table validates without a lost play.
          -> {"data": [the records, tuned], "tuned": [{"id", "time", "bombTime", "star",
              "reviveTime", "pressureAsked", "pressure", "rounds" (times the clock grew)}]}

report    {"data": [LevelInfo records], "seeds": 10, "threads": 4, "chapters": [...],
           "title": "The level set", "cashLevels": [2, 4, ...]}
          -> an SVG page (not JSON): the time pressure over the levels (casual median, quick
          median and slow worst play, each / time; the pointless and out-of-time lines; the
          chapters as bands with the last level darker; bombs, hammers and the backgrounds
          unlocked by `theme`, the cashLevels ticked on the axis; spikes and warned levels
          circled in red), the board (tiles, kinds, casual shuffles per play), the stars each
          player reaches, and each level's starting board (first play's layout; a black dot is
          the bomb, a framed tile the hammer) with its first eight steps' shifts, time,
          pressure, shuffles and the three-star score. `rsvg-convert report.svg > report.png` makes a picture of it.

)";

}  // namespace

// Joins the command text and the player model's own help into one page, so the numbers of the
// human players are described beside their model and not repeated here. The caller gets a plain C
// string that it must not free or modify. The text contains percent signs, as in "30 % of time",
// so it has to be printed as data and not passed as a printf format.
const char* HelpText()
{
    // Static because the returned pointer refers to this string's buffer: an ordinary local would
    // be destroyed on return and leave the pointer dangling. It is built on the first call and
    // reused by later ones, and the language makes that first initialisation happen once even when
    // several threads arrive together. Wrapping kCommands in std::string makes the plus a string
    // concatenation, since two bare character pointers cannot be added.
    static const std::string text = std::string(kCommands) + PlayerModelHelp();
    // The pointer stays valid until static objects are destroyed at program exit, because the
    // string is const and so its buffer is not reallocated by a later change. Code that runs
    // during that teardown must not rely on it.
    return text.c_str();
}

}  // namespace lab
