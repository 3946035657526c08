/*
 * Connects the board logic to the stage by implementing BoardView with plain forwarding. Board,
 * selection, effect and clock requests go to GameViewManager; links and stars go to LineDrawer.
 * The adapter keeps no state and looks the managers up on each call. InstallBoardView must run
 * before the logic's requests can reach the stage.
 */
#include "game/stage/StageBoardView.h"

#include "game/stage/GameViewManager.h"
#include "game/stage/LineDrawer.h"

namespace {

class Stage final : public BoardView {
    static GameViewManager& View() { return GameViewManager::Instance(); }
    static LineDrawer& Lines() { return LineDrawer::Instance(); }

public:
    void BuildMap() override { View().BuildMap(); }
    void InitLevelData() override { View().InitLevelData(); }
    void UpgradeMap() override { View().UpgradeMap(); }
    void UpgradePos(int32_t x, int32_t y) override { View().UpgradePos(x, y); }

    void TapTile(int32_t x, int32_t y) override { View().OnTileClick(x, y); }
    void OnSelectionMoved(int32_t x, int32_t y, bool animate) override { View().OnSelectionMoved(x, y, animate); }
    void OnSelectionKept(int32_t index) override { View().OnSelectionKept(index); }
    void OnSelectionCleared() override { View().OnSelectionCleared(); }
    void ShakeBoard() override { View().ShakeBoard(); }

    void ShowClearEffect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int effect) override
    {
        View().ShowClearEffect(x1, y1, x2, y2, effect);
    }
    void OnMapAni() override { View().OnMapAni(); }
    void MaskSwitch(bool on) override { View().MaskSwitch(on); }

    void PlayBoomAni(const std::function<void()>& done) override { View().PlayBoomAni(done); }
    void HarmmerStart() override { View().HarmmerStart(); }
    void HarmmerAni() override { View().HarmmerAni(); }
    void PlayThemeAni() override { View().PlayThemeAni(); }

    void DrawLine(engine::Vec2 tile1, engine::Vec2 tile2, LineLinkType linkType, engine::Vec2 z1, engine::Vec2 z2,
                  bool tip) override
    {
        // Only queues the link; the lines appear when LineDrawer's Update reaches the request.
        Lines().DrawLine(tile1, tile2, linkType, z1, z2, tip);
    }
    // Calls the full Reset, not LineDrawer's method of the same name, so line groups and stars are
    // cleared along with the hint.
    void ResetLines() override { Lines().Reset(); }
    void FlyStars(const std::vector<engine::Vec2>& cells) override { Lines().FlyStars(cells); }
    // LineDrawer may fall back to BoardView's own FlyStar; it names the base version explicitly,
    // so the call does not return to this override.
    float FlyStar() override { return Lines().FlyStar(); }

    void OnTimeInfo() override { View().OnTimeInfo(); }
    void OnProgressInfo(float duration) override { View().OnProgressInfo(duration); }
};

}  // namespace

namespace stage {

BoardView& StageBoardView()
{
    // Built on the first call and kept until the program exits, so the installed pointer stays
    // valid and installing again passes the same address.
    static Stage view;
    return view;
}

void InstallBoardView() { BoardView::Install(&StageBoardView()); }

}  // namespace stage
