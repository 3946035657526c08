#include "StageFixture.h"

#include "game/entry/PlayLevel.h"
#include "game/infra/MsgDefine.h"
#include "game/level/MapManager.h"

namespace stagetest {
namespace {

using Stage = StageTest;

TEST(StageLayout, CellSizeListSizeAndNegativeGapsFollowTheBoardArea)
{
    const auto l = GameViewManager::ComputeLayout(900, 1200, 8, 6);
    EXPECT_FLOAT_EQ(l.cell, 125);
    EXPECT_FLOAT_EQ(l.width, 1000);
    EXPECT_FLOAT_EQ(l.height, 1250);
    EXPECT_EQ(l.gap, -3);
    // Height-bound boards use the plain row count.
    EXPECT_FLOAT_EQ(GameViewManager::ComputeLayout(1000, 500, 10, 4).cell, 50);
}

TEST_F(Stage, TheBoardPresentersLiveUnderThePersistentRootAndTheSelectionDoesNot)
{
    const engine::GameObject* root = engine::World::Current().FindWithTag("GameController");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(GameViewManager::Instance().gameObject().parent(), root);
    EXPECT_EQ(LineDrawer::Instance().gameObject().parent(), root);
    EXPECT_EQ(ControlManager::Instance().gameObject().parent(), nullptr);
}

TEST_F(Stage, TheBoardViewHasOneItemPerBorderedCellCentredOnTheArea)
{
    auto* tileCom = GameViewManager::Instance().TileComponent();
    tileCom->m_ScaleImg->SetSize(900, 1200);
    GameManager::Instance().StartGame(6);  // 8 rows x 6 columns
    uikit::GList& list = *tileCom->m_TileList;
    EXPECT_FLOAT_EQ(list.width(), 1000);
    EXPECT_FLOAT_EQ(list.height(), 1250);
    EXPECT_EQ(list.lineGap(), -3);
    EXPECT_EQ(list.columnGap(), -3);
    EXPECT_EQ(list.numItems(), 10 * 8);
    EXPECT_EQ(list.lineCount(), 10);
    EXPECT_EQ(list.columnCount(), 8);
    // Items fill the list with the overlapping gaps: (1000 + 7 × 3) ÷ 8 wide, one gap closer.
    const float pitch = Centre(2, 1).x - Centre(1, 1).x;
    EXPECT_NEAR(pitch, (1000.0f + 21) / 8 - 3, 0.01);
    const auto* area = tileCom->m_ScaleImg;
    EXPECT_NEAR((Centre(0, 0).x + Centre(7, 0).x) / 2, area->x() + area->width() / 2, 0.5);
    // Every cell's item shows its tile's picture, the border shows none.
    EXPECT_EQ(Item(0, 0).m_state->selectedIndex(), 1);
    EXPECT_EQ(Item(1, 1).m_state->selectedIndex(), 0);
    EXPECT_NE(Item(1, 1).m_icon->url(), "");
}

TEST_F(Stage, TheTopBarTakesTapsWhileTheTilesStillPopIn)
{
    GameManager::Instance().StartGame(5);
    uikit::GObject& stop = *GameViewManager::Instance().TopComponent()->m_StopBtn;
    const engine::Vec2 centre = stop.LocalToRoot({stop.width() / 2, stop.height() / 2});
    // Through the pop-in wave each tile waits shrunk to nothing, then grows.
    for (int frame = 0; frame < 40; ++frame) {
        const uikit::GObject* hit = uikit::GRoot::Instance().HitTestAt(centre);
        while (hit && hit != &stop)
            hit = hit->parent();
        EXPECT_EQ(hit, &stop) << "frame " << frame;
        engine::World::Current().StepFrames(1);
    }
}

TEST_F(Stage, TapsOnTheSameTileAnEmptyCellAndAnEqualPictureFollowTheSelectionRules)
{
    // The 1s at (1,1) and (2,2) cannot be linked; the 3s keep the board alive.
    Board({"12", "21", "33"});
    auto& gvm = GameViewManager::Instance();
    Tap(1, 1);
    const int selected = gvm.SelectedIndex();
    EXPECT_EQ(selected, 1 * 4 + 1);
    EXPECT_TRUE(Item(1, 1).m_SelectAni->playing());
    EXPECT_FALSE(GameManager::Instance().IsPause);  // the clock starts with the first tap

    Tap(1, 1);  // the selected tile again
    EXPECT_EQ(gvm.SelectedIndex(), selected);
    EXPECT_EQ(ControlManager::Instance().X1, 1);

    Tap(3, 2);  // an empty border cell keeps the selection
    EXPECT_EQ(gvm.SelectedIndex(), selected);
    EXPECT_EQ(GameViewManager::Instance().TileComponent()->m_TileList->selectedIndex(), selected);

    world.StepSeconds(0.3);
    Tap(2, 2);  // the same picture: the first cancels, the second does not animate
    EXPECT_TRUE(Item(1, 1).m_CancelAni->playing());
    EXPECT_FALSE(Item(2, 2).m_SelectAni->playing());
    EXPECT_EQ(gvm.SelectedIndex(), -1);  // not linkable: the selection is cleared
    EXPECT_TRUE(GameViewManager::Instance().TileComponent()->m_shake->playing());
}

TEST_F(Stage, ALinkThroughTheUiRemovesThePairAndItsStarsScore)
{
    Board({"1.1", "234", "234"});
    Tap(1, 1);
    Tap(3, 1);
    EXPECT_EQ(MapManager::Instance().GetPosValue(1, 1), -1);
    world.StepSeconds(2.0);
    EXPECT_EQ(GameManager::Instance().Score, 3);  // one star per path cell
    EXPECT_EQ(Item(1, 1).m_state->selectedIndex(), 1);
}

TEST_F(Stage, TheTimeWarningLoopsFromThirtyToOneSecond)
{
    auto& game = GameManager::Instance();
    auto& gvm = GameViewManager::Instance();
    uikit::Transition& tip = *Top().m_TimeCom->m_TimeTip;
    struct Case {
        float left;
        bool warn;
        const char* text;
    };
    for (const Case& c : {Case{31, false, "00:31"}, Case{30.9f, true, "00:30"}, Case{1.2f, true, "00:01"},
                          Case{0.5f, false, "00:00"}}) {
        game.GameTime = c.left;
        gvm.OnTimeInfo();
        EXPECT_EQ(tip.playing(), c.warn) << c.left;
        EXPECT_EQ(Top().m_TimeCom->m_TimeText->text(), c.text) << c.left;
    }
}

TEST_F(Stage, TheStarBarMarksItsThresholdsAndFillsUpToTheLast)
{
    auto& bar = *Top().m_StarProgress;
    // Thresholds 10, 20, 30: markers at 10/30, 20/30 and 30/30 of the bar, 28 above it.
    EXPECT_NEAR(bar.m_Star1->x(), 10.0f / 30 * 614 - 20, 0.01);
    EXPECT_NEAR(bar.m_Star3->x(), 594, 0.01);
    EXPECT_FLOAT_EQ(bar.m_Star2->y(), -28);
    auto& game = GameManager::Instance();
    game.OnGetScore(15, 0.1f);
    world.StepSeconds(0.2);
    EXPECT_NEAR(bar.value(), 50, 0.01);
    EXPECT_EQ(bar.m_Star1->m_get->selectedIndex(), 0);
    EXPECT_EQ(bar.m_Star2->m_get->selectedIndex(), 1);
    game.OnGetScore(40, 0.1f);
    world.StepSeconds(0.2);
    EXPECT_NEAR(bar.value(), 100, 0.01);
    for (auto* s : {bar.m_Star1, bar.m_Star2, bar.m_Star3})
        EXPECT_EQ(s->m_get->selectedIndex(), 0);
}

TEST_F(Stage, PropButtonsShowLocksCountsAndWhetherTheyCanBeUsed)
{
    PlayerPropInfo& props = PlayerDataManager::Instance().propInfo();
    props.OnPropNumChange(4, 5);  // the hint is locked whatever its count
    props.OnPropNumChange(2, 2);
    Messenger::Broadcast(MsgDefine::PropStageInfo);
    EXPECT_EQ(Bottom().m_TipBtn->m_Lock->selectedIndex(), 1);
    EXPECT_EQ(Bottom().m_TipBtn->m_free->selectedIndex(), 0);
    EXPECT_EQ(Bottom().m_ThemeBtn->m_Lock->selectedIndex(), 0);
    EXPECT_EQ(Bottom().m_ThemeBtn->m_free->selectedIndex(), 1);  // none left: offers a way to get one
    // A bomb clearer with a count but no bomb: cannot be used and a press does nothing.
    GUI_BottomBtn& magic = *Bottom().m_MagicBtn;
    EXPECT_EQ(magic.m_num->text(), "2");
    EXPECT_EQ(magic.m_canUse->selectedIndex(), 1);
    Press(magic);
    EXPECT_EQ(props.GetPropNum(2), 2);
    EXPECT_EQ(ControlManager::Instance().QueuedInstructs(), 0u);
    // With none left the press opens the offer.
    Press(*Bottom().m_ThemeBtn);
    EXPECT_EQ(PropOffers(), std::vector<int32_t>{1});
}

TEST_F(Stage, TheReminderShakesTheHintButtonOnlyWhenItIsUnlocked)
{
    auto& gvm = GameViewManager::Instance();
    EXPECT_EQ(gvm.HintIdleCount(), GameViewManager::Never);  // the hint is locked on this level
    EXPECT_EQ(gvm.ShuffleIdleCount(), 8);
    world.StepSeconds(8.05);
    EXPECT_TRUE(Bottom().m_WashBtn->m_Loop->playing());
    EXPECT_FALSE(Bottom().m_TipBtn->m_Shake->playing());
}

}  // namespace
}  // namespace stagetest

namespace stagetest {
namespace {

TEST(PlayLevelResult, TheResultLineSaysHowTheLevelEnded)
{
    playlevel::Result r{false, "time up", 5, 12, 0};
    EXPECT_EQ(r.Line(), "level 5 lost (time up): score 12, time left 0.0 s");
    r = {true, "won", 7, 300, 41.26f};
    EXPECT_EQ(r.Line(), "level 7 won: score 300, time left 41.3 s");
}

}  // namespace
}  // namespace stagetest
