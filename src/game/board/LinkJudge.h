// The link-path judge: can two cells be joined by at most three straight segments through
// empty cells (the border ring counts as empty)? It also yields the kind of path and its
// corners with a fixed tie-break. Reads the board only through the Empty predicate
// (bool(int x, int y)); header-only so the predicate inlines. Changes nothing.
#pragma once

#include <cstdint>
#include <utility>

#include "engine/Math.h"
#include "game/board/LinkEnums.h"

namespace boardrules {

// What a successful judgement leaves behind (LinkType/Z1/Z2 or the Hint* fields).
struct LinkOutputs {
    LineLinkType LinkType = LineLinkType::NonePoint;
    engine::Vec2 Z1;  // one corner: the corner; two corners: the corner next to the second tile
    engine::Vec2 Z2;  // two corners: the corner next to the first tile
};

template <class Empty>
class LinkJudge {
public:
    LinkJudge(const Empty& empty, int32_t columNum, int32_t rowNum)
        : isEmpty(empty), columNum(columNum), rowNum(rowNum)
    {
    }

    // Every cell strictly between (x1, y) and (x2, y) is empty; false when x1 == x2.
    bool X_Link(int32_t x1, int32_t x2, int32_t y) const
    {
        if (x1 == x2)
            return false;
        int32_t lo = x1 < x2 ? x1 : x2;
        const int32_t hi = x1 < x2 ? x2 : x1;
        for (++lo; lo < hi; ++lo)
            if (!isEmpty(lo, y))
                return false;
        return true;
    }

    bool Y_Link(int32_t x, int32_t y1, int32_t y2) const
    {
        if (y1 == y2)
            return false;
        int32_t lo = y1 < y2 ? y1 : y2;
        const int32_t hi = y1 < y2 ? y2 : y1;
        for (++lo; lo < hi; ++lo)
            if (!isEmpty(x, lo))
                return false;
        return true;
    }

    // Corner (x1, y2) first, then (x2, y1); corner = (0, 0) when neither works.
    bool OneCornerLink(int32_t x1, int32_t y1, int32_t x2, int32_t y2, engine::Vec2& corner) const
    {
        if (isEmpty(x1, y2) && X_Link(x1, x2, y2) && Y_Link(x1, y1, y2)) {
            corner = {static_cast<float>(x1), static_cast<float>(y2)};
            return true;
        }
        if (isEmpty(x2, y1) && X_Link(x1, x2, y1) && Y_Link(x2, y1, y2)) {
            corner = {static_cast<float>(x2), static_cast<float>(y1)};
            return true;
        }
        corner = {0, 0};
        return false;
    }

    bool OneCornerLink(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const
    {
        engine::Vec2 ignored;
        return OneCornerLink(x1, y1, x2, y2, ignored);
    }

    // First corner P on the rays right, left, down, up from the first tile (nearest first);
    // for each empty P, a one-corner link from P to the second tile.
    bool TwoCornerLink(int32_t x1, int32_t y1, int32_t x2, int32_t y2, engine::Vec2& nearSecond,
                       engine::Vec2& nearFirst) const
    {
        auto tryP = [&](int32_t px, int32_t py) {
            if (OneCornerLink(px, py, x2, y2, nearSecond)) {
                nearFirst = {static_cast<float>(px), static_cast<float>(py)};
                return true;
            }
            return false;
        };
        for (int32_t x = x1 + 1; x <= columNum + 1 && isEmpty(x, y1); ++x)
            if (tryP(x, y1))
                return true;
        for (int32_t x = x1 - 1; x >= 0 && isEmpty(x, y1); --x)
            if (tryP(x, y1))
                return true;
        for (int32_t y = y1 + 1; y <= rowNum + 1 && isEmpty(x1, y); ++y)
            if (tryP(x1, y))
                return true;
        for (int32_t y = y1 - 1; y >= 0 && isEmpty(x1, y); --y)
            if (tryP(x1, y))
                return true;
        nearSecond = {0, 0};
        nearFirst = {0, 0};
        return false;
    }

    bool TwoCornerLink(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const
    {
        engine::Vec2 a;
        engine::Vec2 b;
        return TwoCornerLink(x1, y1, x2, y2, a, b);
    }

    // Judges a pair; on success sets out.LinkType and the corners it uses (a straight link
    // leaves Z1/Z2 alone, a one-corner link leaves Z2 alone). On failure LinkType stays and
    // both corners become (0, 0).
    bool TileIsLink(int32_t x1, int32_t y1, int32_t x2, int32_t y2, LinkOutputs& out) const
    {
        if (x1 == x2) {
            if (Y_Link(x1, y1, y2)) {
                out.LinkType = LineLinkType::NonePoint;
                return true;
            }
        } else if (y1 == y2) {
            if (X_Link(x1, x2, y1)) {
                out.LinkType = LineLinkType::NonePoint;
                return true;
            }
        }
        if (OneCornerLink(x1, y1, x2, y2, out.Z1)) {
            out.LinkType = LineLinkType::OnePoint;
            return true;
        }
        if (TwoCornerLink(x1, y1, x2, y2, out.Z1, out.Z2)) {
            out.LinkType = LineLinkType::TwoPoint;
            return true;
        }
        out.Z1 = {0, 0};
        out.Z2 = {0, 0};
        return false;
    }

private:
    Empty isEmpty;
    int32_t columNum;
    int32_t rowNum;
};

}  // namespace boardrules
