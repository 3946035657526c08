#!/usr/bin/env python3
"""Lays out the level set and lets the lab set each level's clock and stars.

    tools/lab/design_levels.py [--lab build/bin/vossik-lab] [--out content/tables/LevelInfo.json]
                               [--seeds 30] [--report levels.svg]

The set is twelve chapters of ten levels. Each level gets an intensity from its chapter and
its place in the chapter (a ramp up to the chapter's last level, with a small rest in the
middle and a bigger one at the start of the next chapter). The intensity picks the board's
tiles, its picture kinds and the time pressure asked of the lab; the chapter picks the shift
schedules; bombs come every fifth level from level 4, hammers every fifth from level 6, and
backgrounds 2 to 20 every sixth level from level 3. `vossik-lab tune` then plays every level
with the player models and sets `time`, `boomTime`, `star` and `reviveTime`.
"""
import argparse
import json
import math
import os
import subprocess
import sys

LEVELS = 120
CHAPTER = 10
MAX_ROWS, MAX_COLS = 10, 6

# Where a level stands in its chapter: a ramp to the last level (the chapter's hardest),
# a small rest after the fifth; the next chapter starts below the last one.
RAMP = [0.0, 0.15, 0.3, 0.45, 0.6, 0.45, 0.7, 0.85, 1.0, 1.3]
# The time pressure follows the same shape on top of the slow rise over the whole set.
BUMP = [-0.02, 0.0, 0.0, 0.01, 0.02, -0.01, 0.01, 0.02, 0.03, 0.05]

LEVEL1 = {"id": 1, "row": 5, "column": 5, "typeNum": [1] * 9, "step": ["3_C", "x_C"], "hammer": False,
          "boom": False, "boomTime": 0, "map": [0, 1, 2, 3, 4, 5, 9, 10, 11, 13, 14, 15, 19, 20, 21, 22, 23, 24],
          "skin": 1, "theme": 0}

FIELDS = ["id", "row", "column", "typeNum", "step", "time", "star", "hammer", "boom", "boomTime", "reviveTime",
          "map", "skin", "theme"]


def intensity(level):
    c, pos = divmod(level - 1, CHAPTER)
    return (c + RAMP[pos]) / (LEVELS / CHAPTER)


def tiles_for(g):
    t = 16 + 44 * min(1.0, g / 0.9) ** 0.75
    return max(16, min(60, 2 * round(t / 2)))


def kinds_for(g, pairs):
    return max(4, min(14, 4 + round(10 * min(1.0, g / 0.85)), pairs))


def board_for(tiles, level):
    """The smallest portrait board holding the tiles, with few holes."""
    best = None
    for cols in range(4, MAX_COLS + 1):
        for rows in range(cols, MAX_ROWS + 1):
            cells = rows * cols
            if cells < tiles:
                continue
            holes = cells - tiles
            if holes > max(2, cells // 4):
                continue
            # A board about 1.4 times as tall as wide, a hole or two where that helps.
            key = (abs(rows / cols - 1.4) + 0.04 * holes, holes)
            if best is None or key < best[0]:
                best = (key, rows, cols)
    _, rows, cols = best
    return rows, cols


# Hole patterns: a score per cell; the highest-scoring cells (in mirrored pairs) stay empty.
def hole_score(pattern, x, y, rows, cols):
    cx, cy = (cols - 1) / 2, (rows - 1) / 2
    dx, dy = abs(x - cx), abs(y - cy)
    if pattern == 0:  # the middle
        return -(dx + dy)
    if pattern == 1:  # the corners
        return dx + dy
    if pattern == 2:  # a column down the middle
        return -dx * 10 - dy * 0.1
    if pattern == 3:  # the middle of the top and bottom rows
        return dy * 10 - dx
    return (x * 7 + y * 13) % 11  # scattered


def layout_map(rows, cols, tiles, pattern):
    """The cells that hold tiles; the holes are mirrored through the board's centre."""
    cells = rows * cols
    holes = cells - tiles
    order = sorted(range(cells), key=lambda i: (-hole_score(pattern, i % cols, i // cols, rows, cols), i))
    empty = set()
    if holes % 2 == 1:  # only on a board of odd size, whose centre is its own mirror
        empty.add(cells // 2)
    for i in order:
        if len(empty) + 2 > holes:
            break
        mirror = cells - 1 - i
        if i != mirror and i not in empty:
            empty.update((i, mirror))
    return [i for i in range(cells) if i not in empty]


def type_num(pairs, kinds):
    base, extra = divmod(pairs, kinds)
    return [base + (1 if k < extra else 0) for k in range(kinds)]


DIRS = "LRTB"


def steps_for(level, pairs):
    c, pos = divmod(level - 1, CHAPTER)
    if c == 0:
        return ["x_C"]
    if c == 1:  # one direction a level: left and right
        return ["x_" + "LLRRCLRLR"[pos]] if pos < 9 else ["%d_L" % (pairs // 2), "x_R"]
    if c == 2:  # top and bottom join
        return ["x_" + "TTBBCTBLR"[pos]] if pos < 9 else ["%d_T" % (pairs // 2), "x_B"]
    if c == 3:  # every direction, a calm start on some
        d = DIRS[(level) % 4]
        if pos == 5:
            return ["x_C"]
        if pos == 9:
            return ["%d_%s" % (pairs // 3, DIRS[level % 4]), "%d_%s" % (2 * pairs // 3, DIRS[(level + 1) % 4]),
                    "x_" + DIRS[(level + 2) % 4]]
        return ["3_C", "x_" + d] if pos % 2 == 0 else ["x_" + d]
    # From chapter 5 on the direction changes every few steps: every half of the board in
    # chapter 5, then every 6, 5, 4, 3 steps; rests keep one direction.
    period = {4: max(4, pairs // 2), 5: 6, 6: 6, 7: 5, 8: 5, 9: 4, 10: 4, 11: 3}[c]
    if pos in (0, 5):
        period = max(period, pairs // 2)
    start = level % 4
    out = []
    step = period
    k = 0
    while step < pairs:
        out.append("%d_%s" % (step, DIRS[(start + k) % 4]))
        step += period
        k += 1
    out.append("x_" + DIRS[(start + k) % 4])
    return out


def design():
    levels, pressure, share = [dict(LEVEL1)], [0.5], [0.8]
    for level in range(2, LEVELS + 1):
        g = intensity(level)
        pos = (level - 1) % CHAPTER
        tiles = tiles_for(g)
        rows, cols = board_for(tiles, level)
        pairs = tiles // 2
        kinds = kinds_for(g, pairs)
        boom = level % 5 == 4
        hammer = level % 5 == 1 and level >= 6
        theme = (level + 9) // 6 if level >= 3 and (level - 3) % 6 == 0 and (level + 9) // 6 <= 20 else 0
        levels.append({
            "id": level, "row": rows, "column": cols, "typeNum": type_num(pairs, kinds),
            "step": steps_for(level, pairs), "hammer": hammer, "boom": boom, "boomTime": 0,
            "map": layout_map(rows, cols, tiles, level % 5), "skin": (level - 1) % 5 + 1, "theme": theme,
        })
        pressure.append(round(0.5 + 0.12 * min(1.0, g) + BUMP[pos], 3))
        # The bomb's countdown as a share of the clock: generous when it is new, tighter later.
        share.append(round(0.8 - 0.35 * min(1.0, g), 3))
    return levels, pressure, share


def write_table(path, records):
    lines = []
    for r in records:
        lines.append("  {" + ", ".join('"%s": %s' % (f, json.dumps(r[f], ensure_ascii=False)) for f in FIELDS) + "}")
    with open(path, "w", encoding="utf-8") as f:
        f.write('{"data": [\n' + ",\n".join(lines) + "\n]}\n")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(os.path.dirname(here))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--lab", default=os.path.join(root, "build", "bin", "vossik-lab"))
    ap.add_argument("--out", default=os.path.join(root, "content", "tables", "LevelInfo.json"))
    ap.add_argument("--seeds", type=int, default=30)
    ap.add_argument("--report", help="also write the lab's report of the new table (SVG) here")
    args = ap.parse_args()
    levels, pressure, share = design()
    request = json.dumps({"data": levels, "pressure": pressure, "bombShare": share, "seeds": args.seeds})
    done = subprocess.run([args.lab, "tune"], input=request, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit("vossik-lab tune failed: " + done.stderr)
    tuned = json.loads(done.stdout)
    write_table(args.out, tuned["data"])
    for t in tuned["tuned"]:
        if t["rounds"] > 0:
            print("level %d: the clock grew %d times for the slow player (pressure %.2f, asked %.2f)"
                  % (t["id"], t["rounds"], t["pressure"], t["pressureAsked"]))
    print("wrote %d levels to %s" % (len(tuned["data"]), args.out))
    if args.report:
        with open(os.path.join(here, "chapters.json"), encoding="utf-8") as f:
            chapters = json.load(f)
        request = json.dumps({"data": tuned["data"], "chapters": chapters, "seeds": 10,
                              "title": "The level set: %d levels" % len(tuned["data"])})
        done = subprocess.run([args.lab, "report"], input=request, capture_output=True, text=True)
        if done.returncode != 0:
            sys.exit("vossik-lab report failed: " + done.stderr)
        with open(args.report, "w", encoding="utf-8") as f:
            f.write(done.stdout)
        print("wrote the report to %s" % args.report)


if __name__ == "__main__":
    main()
