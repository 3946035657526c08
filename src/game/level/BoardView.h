// What the board and level logic ask of whatever shows the board: building it, clearing
// effects, shifts and the busy mask, the bomb, the hammer and the theme, link lines and star
// flights, the selection's looks and the top bar. The stage implements it
// (stage/StageBoardView.h) and the game's entry installs that; with none installed (rules
// tests, the level lab) the defaults below show nothing, and what the level counts on still
// happens with the stage's timing: a tap reaches the board, the bomb's end is told at once and
// every star lands (and scores) after its stay. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/Math.h"
#include "game/board/LinkEnums.h"
#include "game/core/Seam.h"

class BoardView : public Seam<BoardView> {
public:
    virtual ~BoardView() = default;

    // --- building and refreshing ---
    virtual void BuildMap() {}
    virtual void InitLevelData() {}
    // Every cell, or one cell, from the board model again.
    virtual void UpgradeMap() {}
    virtual void UpgradePos(int32_t /*x*/, int32_t /*y*/) {}

    // --- taps and the selection's looks (the selection itself is ControlManager's) ---
    // A tap on cell (x, y) as a finger makes it; without a view it goes straight to the board.
    virtual void TapTile(int32_t x, int32_t y);
    // The selection moved to (x, y): the old tile's cancel animation, then the new tile's
    // select animation when animate.
    virtual void OnSelectionMoved(int32_t /*x*/, int32_t /*y*/, bool /*animate*/) {}
    // A tap on an empty cell keeps the selection on the tile at index.
    virtual void OnSelectionKept(int32_t /*index*/) {}
    virtual void OnSelectionCleared() {}
    // Two tiles that do not link: the board shakes.
    virtual void ShakeBoard() {}

    // --- clearing, shifts, the busy mask ---
    virtual void ShowClearEffect(int32_t /*x1*/, int32_t /*y1*/, int32_t /*x2*/, int32_t /*y2*/, int /*effect*/) {}
    virtual void OnMapAni() {}
    virtual void MaskSwitch(bool /*on*/) {}

    // --- bomb, hammer, theme ---
    // The bomb's explosion; done runs when it has played (at once without a view).
    virtual void PlayBoomAni(const std::function<void()>& done)
    {
        if (done)
            done();
    }
    virtual void HarmmerStart() {}
    virtual void HarmmerAni() {}
    virtual void PlayThemeAni() {}

    // --- link lines and stars ---
    // A link's line (its cells then send stars), or the hint's line when tip.
    virtual void DrawLine(engine::Vec2 tile1, engine::Vec2 tile2, LineLinkType linkType, engine::Vec2 z1,
                          engine::Vec2 z2, bool tip);
    // Forgets the lines, corner marks and stars of the last board.
    virtual void ResetLines() {}
    // One star from each removed cell to the star bar; each scores a point when it lands.
    virtual void FlyStars(const std::vector<engine::Vec2>& cells);
    // One bonus star from the clock to the star bar; returns its flight time in seconds.
    virtual float FlyStar();
    // Stars that no one sees: each lands (and scores) after the stay a shown one makes.
    static void LandUnseenStars(size_t count);

    // --- the top bar ---
    virtual void OnTimeInfo() {}
    virtual void OnProgressInfo(float /*duration*/) {}
};
