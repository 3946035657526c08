// The tutorial through the real stage on the shipped tables and packs: level 1's five guided
// pairs with the hand, the dimmed tiles and the two error pictures; the first-time guides of
// levels 2 to 6 and the stored last guided level; the bomb explained while it ticks and the
// bomb-clear prop guide after it; the prop guide's buttons; the help screen's pages. Every tap
// goes through the UI root as a finger's would.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "StageWorldFixture.h"
#include "engine/World.h"
#include "game/level/MapManager.h"
#include "game/board/Tile.h"
#include "game/level/GameManager.h"
#include "game/level/PlayerGuideManager.h"
#include "game/localisation/PlatformLanguage.h"
#include "game/net/UserInfo.h"
#include "game/playerdata/PlayerDataManager.h"
#include "game/playerdata/PlayerPropInfo.h"
#include "game/playerdata/PlayerSettingComponent.h"
#include "game/screens/ModelViewsUI.h"
#include "game/screens/ingame/PlayerGuideUI_UIView.h"
#include "game/screens/menu/GetPropUI_UIView.h"
#include "game/screens/menu/GuideUI_UIView.h"
#include "game/stage/GameViewManager.h"
#include "game/entry/PlayLevel.h"
#include "game/ui/UIManager.h"
#include "game/ui/bindings/GameStage/GameStageBinder.h"
#include "game/ui/bindings/Menu/MenuBinder.h"
#include "uikit/GRoot.h"

namespace {

using Type = PlayerGuideUI_UIView::GuideType;

class Guide : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string tag = std::string("guide-") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        stage = std::make_unique<stageshots::StageWorld>(stageshots::Aspects[0], "en", tag, false);
        ASSERT_TRUE(stage->ready);
        world = stage->world.get();
    }
    void TearDown() override { stage.reset(); }

    void Start(int level)
    {
        std::string error;
        ASSERT_TRUE(playlevel::StartLevel(level, false, error)) << error;
    }
    void Seconds(double s) { stage->Seconds(s); }
    bool Until(const std::function<bool()>& done, double limit) { return stage->Until(done, limit); }
    PlayerGuideUI_UIView* View() { return UIManager::Instance().GetShowingUI<PlayerGuideUI_UIView>(); }
    int Shown() { return View() ? View()->GuideTypeShown() : -1; }
    Menu::GUI_PlayerGuideUI& Com() { return *View()->GuideUI(); }
    static Tile& TileOf(int id) { return *MapManager::Instance().GetTile(id); }
    static void TapTile(int id) { GameViewManager::Instance().OnTileClick(TileOf(id).X, TileOf(id).Y); }
    static void TapObject(uikit::GObject& o)
    {
        uikit::GRoot::Instance().SimulateClick(o.LocalToRoot({o.width() / 2, o.height() / 2}));
    }
    static int Stored() { return PlayerSettingComponent::ReadInt(PlayerSettingEnum::PlyerGuideLevel); }
    bool HandOn(int id1, int id2)
    {
        const auto h = guideplayer::HandPair();
        return h && h->x1 == TileOf(id1).X && h->y1 == TileOf(id1).Y && h->x2 == TileOf(id2).X && h->y2 == TileOf(id2).Y;
    }

    std::unique_ptr<stageshots::StageWorld> stage;
    engine::World* world = nullptr;
};

TEST_F(Guide, LevelOneGuidesFivePairsWithTheHandThenFreesTheBoardAndTheClock)
{
    Start(1);
    GameManager& game = GameManager::Instance();
    const float fullTime = game.GameTime;
    ASSERT_EQ(Shown(), Type::Mask);
    Seconds(0.4);
    EXPECT_EQ(Shown(), Type::Mask);
    Seconds(0.15);
    ASSERT_EQ(Shown(), Type::Move);
    EXPECT_TRUE(HandOn(1, 2));
    EXPECT_TRUE(Com().m_GuideMove->playing());
    // The hand's path: every start on the first tile's centre, every end on the second's.
    const engine::Vec2 from = GameViewManager::Instance().CellCentreIn(TileOf(1).X, TileOf(1).Y, Com());
    const engine::Vec2 to = GameViewManager::Instance().CellCentreIn(TileOf(2).X, TileOf(2).Y, Com());
    int starts = 0, ends = 0;
    for (const uikit::TransitionItem& item : Com().m_GuideMove->items) {
        if (item.label.starts_with("StartPos")) {
            ++starts;
            EXPECT_NEAR(item.start[0], from.x, 0.01) << item.label;
            EXPECT_NEAR(item.start[1], from.y, 0.01) << item.label;
        }
        if (item.label2.starts_with("EndPos")) {
            ++ends;
            EXPECT_NEAR(item.end[0], to.x, 0.01) << item.label2;
            EXPECT_NEAR(item.end[1], to.y, 0.01) << item.label2;
        }
    }
    EXPECT_EQ(starts, 3);
    EXPECT_EQ(ends, 2);
    // Every other tile is dimmed and takes no tap, even through the guide screen.
    const GameViewManager& view = GameViewManager::Instance();
    for (int id = 3; id <= 10; ++id)
        EXPECT_FALSE(view.ItemTouchable(TileOf(id).X, TileOf(id).Y)) << id;
    EXPECT_TRUE(view.ItemTouchable(TileOf(1).X, TileOf(1).Y));
    TapTile(3);
    EXPECT_EQ(view.SelectedIndex(), -1);

    // The three linkable pairs: the hand comes back on the next pair 0.55 s after the removal.
    const std::pair<int, int> linked[] = {{1, 2}, {3, 4}, {6, 5}};
    for (int step = 0; step < 3; ++step) {
        ASSERT_TRUE(Until([&] { return Shown() == Type::Move; }, 3)) << step;
        ASSERT_TRUE(HandOn(linked[step].first, linked[step].second)) << step;
        TapTile(linked[step].first);
        TapTile(linked[step].second);
        EXPECT_EQ(MapManager::Instance().GetTile(linked[step].first)->Value, -1) << step;
        EXPECT_EQ(View(), nullptr);
    }

    // 8 -> 7 fails: the one-line error picture for 1.0 s, the mask, then the hand on 10 -> 9.
    ASSERT_TRUE(Until([&] { return Shown() == Type::Move && HandOn(8, 7); }, 3));
    TapTile(8);
    TapTile(7);
    ASSERT_TRUE(Until([&] { return Shown() == Type::Error; }, 0.1));
    EXPECT_TRUE(Com().m_ErrorLine1->visible());
    EXPECT_TRUE(Com().m_ErrorLabel1->visible());
    for (uikit::GObject* o : {static_cast<uikit::GObject*>(Com().m_ErrorLine2), static_cast<uikit::GObject*>(Com().m_ErrorPoint1),
                              static_cast<uikit::GObject*>(Com().m_ErrorLabel2)})
        EXPECT_FALSE(o->visible()) << o->name;
    EXPECT_GT(Com().m_ErrorLine1->width(), Com().m_ErrorLine1->height());  // a straight horizontal line
    Seconds(0.9);
    EXPECT_EQ(Shown(), Type::Error);
    Seconds(0.2);
    EXPECT_EQ(Shown(), Type::Mask);
    Seconds(0.3);
    EXPECT_EQ(Shown(), Type::Mask);
    Seconds(0.2);
    ASSERT_EQ(Shown(), Type::Move);
    EXPECT_TRUE(HandOn(10, 9));

    // 10 -> 9 fails: the four-segment path with its three corner marks.
    TapTile(10);
    TapTile(9);
    EXPECT_FALSE(PlayerGuideManager::Instance().InGameGuide());
    EXPECT_FLOAT_EQ(game.GameTime, fullTime);
    ASSERT_TRUE(Until([&] { return Shown() == Type::Error; }, 0.1));
    EXPECT_FALSE(Com().m_ErrorLabel1->visible());
    for (uikit::GObject* o : {static_cast<uikit::GObject*>(Com().m_ErrorLine4), static_cast<uikit::GObject*>(Com().m_ErrorPoint3),
                              static_cast<uikit::GObject*>(Com().m_ErrorLabel4)})
        EXPECT_TRUE(o->visible()) << o->name;
    const engine::Vec2 corner = view.CellCentreIn(3, 0, Com());
    EXPECT_NEAR(Com().m_ErrorPoint2->x(), corner.x, 0.5);
    EXPECT_NEAR(Com().m_ErrorPoint2->y(), corner.y, 0.5);

    // After the fifth attempt: no guide, every tile tappable, the clock runs from its full time.
    Seconds(1.05);
    EXPECT_EQ(View(), nullptr);
    EXPECT_NEAR(game.GameTime, fullTime - 1.05f, 0.05f);
    Seconds(0.6);
    EXPECT_EQ(View(), nullptr);
    for (int id : {7, 8, 9, 10})
        EXPECT_TRUE(view.ItemTouchable(TileOf(id).X, TileOf(id).Y)) << id;
    Seconds(1.0);
    EXPECT_LT(game.GameTime, fullTime);
}

TEST_F(Guide, FirstTimeGuidesFollowTheStoredLevel)
{
    struct Case {
        int level;
        int guide;  // the guide type shown after 1.1 s, -1 none
        int stored;  // PlyerGuideLevel afterwards
    };
    const Case cases[] = {
        {2, Type::Prop, 2},      // the hint prop, the first time
        {2, -1, 2},              // not again
        {5, Type::Prop, 5},      // the skin-change prop
        {3, -1, 3},              // replaying 3 lowers the stored value ...
        {4, Type::TileInfo, 4},  // ... so the bomb guide shows again
        {7, -1, 4},              // level 7 leaves it alone
        {6, Type::TileInfo, 6},  // the hammer
    };
    for (const Case& c : cases) {
        Start(c.level);
        Seconds(1.1);
        EXPECT_EQ(Shown(), c.guide) << "level " << c.level;
        EXPECT_EQ(Stored(), c.stored) << "level " << c.level;
        if (c.level == 2 && c.guide == Type::Prop) {
            EXPECT_EQ(View()->PropBar()->m_guidetype->selectedIndex(), 3);  // the hint button
        }
        UIManager::Instance().CloseUI<PlayerGuideUI_UIView>();
        Seconds(0.2);
    }
}

TEST_F(Guide, BombTicksWhileExplainedAndTheBombClearGuideFollowsUnlessALevelWasLost)
{
    for (bool lostBefore : {false, true}) {
        PlayerSettingComponent::SaveSetting(PlayerSettingEnum::PlyerGuideLevel, 3);
        if (lostBefore)
            PlayerGuideManager::Instance().OnGameLose();
        Start(4);
        ASSERT_TRUE(Until([&] { return Shown() == Type::TileInfo; }, 1.1));
        GameManager& game = GameManager::Instance();
        EXPECT_FALSE(game.IsPause);
        auto& copy = *dynamic_cast<GameStage::GUI_TileItemCom*>(Com().m_CleanTile1);
        EXPECT_FALSE(copy.touchable());
        EXPECT_EQ(copy.m_type->selectedIndex(), 1);
        const float fill = copy.m_iconBoom->fillAmount();
        Seconds(1.0);
        EXPECT_NE(copy.m_iconBoom->fillAmount(), fill) << "the bomb's copy shows its countdown";
        EXPECT_EQ(Com().m_GuideDescTop->visible(), copy.y() >= 1200);
        EXPECT_NE(Com().m_GuideDescBottom->visible(), Com().m_GuideDescTop->visible());
        EXPECT_NE(Com().m_GuideDescTop->text(), "炸弹爆炸描述");

        TapObject(*Com().m_Back);
        world->Step();
        EXPECT_EQ(View(), nullptr);
        if (lostBefore) {
            Seconds(0.3);
            EXPECT_EQ(View(), nullptr);
            continue;
        }
        // Within the next 0.1 s check the mask shows, and the prop guide 0.05 s after it.
        ASSERT_TRUE(Until([&] { return Shown() == Type::Mask; }, 0.12));
        Seconds(0.03);
        EXPECT_EQ(Shown(), Type::Mask);
        Seconds(0.04);
        ASSERT_EQ(Shown(), Type::Prop);
        EXPECT_EQ(View()->PropBar()->m_guidetype->selectedIndex(), 1);  // the bomb-clear button
        UIManager::Instance().CloseUI<PlayerGuideUI_UIView>();
    }
}

TEST_F(Guide, BombClearButtonOnThePropGuideDoesNothingWhileOneIsOwnedAndNoBombTicks)
{
    PlayerPropInfo& props = PlayerDataManager::Instance().propInfo();
    PlayerSettingComponent::SaveSetting(PlayerSettingEnum::PlyerGuideLevel, 9);
    UserInfo::CurLevel = 5;  // every prop unlocked
    Start(5);
    props.OnPropNumChange(2, 1 - props.GetPropNum(2));
    ModelViews::Get().ShowPropGuide(2);
    auto& bar = *View()->PropBar();
    EXPECT_EQ(bar.m_MagicBtn->m_canUse->selectedIndex(), 1);
    TapObject(*bar.m_MagicBtn);
    world->Step();
    EXPECT_EQ(Shown(), Type::Prop);
    EXPECT_EQ(props.GetPropNum(2), 1);

    // With none owned it opens the prop offer for it.
    props.OnPropNumChange(2, -props.GetPropNum(2));
    ModelViews::Get().ShowPropGuide(2);
    TapObject(*bar.m_MagicBtn);
    Seconds(0.1);
    EXPECT_TRUE(ModelViews::Get().IsPropOfferShowing());
    UIManager::Instance().CloseUI<GetPropUI_UIView>();

    // The shuffle button uses its prop and closes the guide.
    ModelViews::Get().ShowPropGuide(3);
    props.OnPropNumChange(3, 2 - props.GetPropNum(3));
    TapObject(*View()->PropBar()->m_WashBtn);
    Seconds(0.1);
    EXPECT_EQ(View(), nullptr);
    EXPECT_EQ(props.GetPropNum(3), 1);
}

TEST_F(Guide, HelpScreenListsTheTablesAndItsPagesStopAtTheEnds)
{
    auto* help = UIManager::Instance().OpenUI<GuideUI_UIView>();
    ASSERT_NE(help, nullptr);
    Seconds(0.5);
    Menu::GUI_GuideCom& g = *help->GuideUI();
    EXPECT_EQ(g.m_PropList->numItems(), 4);
    EXPECT_EQ(g.m_LastList->numItems(), 7);
    auto* first = dynamic_cast<Menu::GUI_DescCom*>(g.m_PropList->GetChildAt(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_title->text(), "Change the pictures on all tiles");
    EXPECT_EQ(g.m_Title->text(), "How to Play");
    TapObject(*g.m_PageLeft);
    EXPECT_EQ(help->Page(), 0);
    for (int i = 0; i < 6; ++i) {
        TapObject(*g.m_PageRight);
        world->Step();
    }
    EXPECT_EQ(help->Page(), 4);
    EXPECT_EQ(g.m_PageText->text(), "5 / 5");
    // The last page shows the seventh rule alone.
    int shown = 0;
    for (int i = 0; i < g.m_LastList->numItems(); ++i)
        shown += g.m_LastList->GetChildAt(i)->visible() ? 1 : 0;
    EXPECT_EQ(shown, 1);
    for (int i = 0; i < 6; ++i) {
        TapObject(*g.m_PageLeft);
        world->Step();
    }
    EXPECT_EQ(help->Page(), 0);
    TapObject(*g.m_CloseBtn);
    Seconds(0.5);
    EXPECT_FALSE(UIManager::Instance().IsShowing<GuideUI_UIView>());
}

}  // namespace
