// The tutorial's guide screen over the stage: the mask while a guide waits, the hand moving
// between the two tiles of a guided pair (taps pass through to the board), the picture of why a
// pair does not link, the bomb's or hammer's explanation over a live copy of the tile, and one
// prop presented on a copy of the prop bar. PlayerGuideManager drives it through ModelViews. A
// view of UIManager; main thread only.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "engine/Handle.h"
#include "engine/Math.h"
#include "game/board/PairChooser.h"
#include "game/board/TileTypeEnum.h"
#include "game/ui/BaseUIView.h"

namespace Menu {
class GUI_PlayerGuideUI;
}
namespace GameStage {
class GUI_BottomBtn;
class GUI_TileItemCom;
class GUI_StageBottomGuideCom;
}  // namespace GameStage

class PlayerGuideUI_UIView : public BaseUIView {
public:
    // The controller "guideType"'s pages.
    enum GuideType : int { Move = 0, Error = 1, TileInfo = 2, Prop = 3, Mask = 4 };

    static const ViewInfo& Info();
    void OnOpen(const std::any& data) override;
    void OnShown() override;
    void OnHidden() override;
    void UpdateByFrame() override;
    void OnLanguage() override;

    void OpenMask();
    void ShowMoveGuide(int32_t id1, int32_t id2);
    void ShowErrorGuide(int32_t step);
    void ShowTileInfoGuide(TileTypeEnum tileType);
    void ShowPropGuide(int32_t propId);

    Menu::GUI_PlayerGuideUI* GuideUI() const { return guideUI.Get(); }
    int GuideTypeShown() const;
    // The cells (bordered board coordinates) the hand moves between while the move guide shows.
    struct HandCells {
        int x1, y1, x2, y2;
    };
    std::optional<HandCells> HandPair() const;
    GameStage::GUI_StageBottomGuideCom* PropBar() const;

private:
    void SetGuideType(GuideType type);
    void PlaceTileCopy(const class Tile& tile);
    static void ShowTileCopy(GameStage::GUI_TileItemCom& copy, const Tile& tile);
    void RefreshPropButton(GameStage::GUI_BottomBtn& button, int32_t propId);
    void OnPropButton(int32_t propId);
    engine::Vec2 CellPoint(int32_t x, int32_t y) const;

    engine::Handle<Menu::GUI_PlayerGuideUI> guideUI;
    TileTypeEnum shownTileType = TileTypeEnum::Normal;
    std::optional<std::pair<engine::Vec2, engine::Vec2>> handPoints;  // where the hand presses
};

// The player guide's hand for the built-in player: the cells the showing move guide points at.
namespace guideplayer {
std::optional<PlayerGuideUI_UIView::HandCells> HandPair();
// The same as a move of the built-in player (AutoPlayer::GuidedPair).
std::optional<boardrules::Move> HandMove();
// The tap that closes the guide showing now (the tile or prop explanation), or empty.
std::string CloseTap();
// The guide screen covers the board: it shows anything but the hand.
bool CoversBoard();
}
