/*
 * Plays small boards by tapping tiles and queueing instructions, then checks the map, score,
 * hints, settlement and views as simulated time passes. The Control fixture loads two small
 * levels, and a test starts one and replaces its generated board with the rows it needs. Taps
 * drive selection and pair removal, while queued instructions wait for a board animation to end.
 * Time advances only when a test steps the world, so checks between steps pin down the order of
 * effects. The Bomb fixture adds a countdown tile to the same setup.
 */
#include <map>

#include "GameFixture.h"
#include "game/infra/MsgDefine.h"
#include "game/level/AutoPlayer.h"

using namespace boardtest;

namespace {

class Control : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        // The tests on level 5 see tiles stay in their cells. Level 6 has the extra entry "9_L",
        // and its tests see rows packed to the left after a removal.
        json levels = json::array({LevelJson(5, 2, 2, {2}), LevelJson(6, 2, 2, {2}, {"9_L"})});
        Load(levels);
    }
    // Place must follow StartGame, because starting makes a board of its own. In the rows a digit
    // is a tile value and a dot an empty cell; positions are x then y, both counted from 1, so
    // "3.5" puts a 5 at (3,1).
    void Start(int level, const std::vector<std::string>& rows)
    {
        GameManager::Instance().StartGame(level);
        Place(rows);
    }
    void Tap(int x, int y) { BoardView::Get().TapTile(x, y); }
    int PropStageInfos() const { return propStageInfos; }
    void CountPropStageInfo()
    {
        // The subscription is kept in the fixture, as the count would stop once it was destroyed.
        counting = Messenger::AddListener(MsgDefine::PropStageInfo, engine::Delegate::Keyed(this, [this] { ++propStageInfos; }));
    }
    int propStageInfos = 0;
    engine::Subscription counting;
};

TEST_F(Control, ATapOnAnotherValueMovesTheSelectionAndTheNextEqualTapRemovesThePair)
{
    Start(5, {"3.5", "..5"});
    Tap(1, 1);
    // 5 differs from the selected 3, so the selection moves here instead of being dropped, and the
    // next tap on a 5 can complete a pair.
    Tap(3, 1);
    EXPECT_TRUE(ControlManager::Instance().Select);
    EXPECT_EQ(ControlManager::Instance().X1, 3);
    Tap(3, 2);
    // The cells read -1 right after the tap, while MapAni stays true for a moment longer.
    EXPECT_EQ(MapManager::Instance().GetPosValue(3, 1), -1);
    EXPECT_EQ(MapManager::Instance().GetPosValue(3, 2), -1);
    EXPECT_EQ(MapManager::Instance().GetPosValue(1, 1), 3);
    // An index node reads its cell on the board in play.
    EXPECT_EQ(FruitNode(3, 1).GetValue(), -1);
    EXPECT_EQ(FruitNode(1, 1).GetValue(), 3);
    EXPECT_EQ(ControlManager::Instance().LinkStep(), 1);
    EXPECT_TRUE(MapManager::Instance().MapAni());
    world.StepFrames(2);
    EXPECT_FALSE(MapManager::Instance().MapAni());
}

TEST_F(Control, EqualTilesWithoutAPathShakeAndRemoveNothing)
{
    // The 1s sit on one diagonal and the 2s fill the cells between them. Equal values alone are
    // not enough: the selection is dropped and its position goes back to -1.
    Start(5, {"12", "21"});
    Tap(1, 1);
    Tap(2, 2);
    EXPECT_EQ(MapManager::Instance().GetPosValue(1, 1), 1);
    EXPECT_EQ(ControlManager::Instance().LinkStep(), 0);
    EXPECT_FALSE(ControlManager::Instance().Select);
    EXPECT_EQ(ControlManager::Instance().X1, -1);
}

TEST_F(Control, TheLastPairWinsAndNoShuffleFollows)
{
    Start(5, {"1.", ".1"});
    Tap(1, 1);
    Tap(2, 2);
    // A hint asked for during the last removal finds no pair on the cleared board: none shows.
    ControlManager::Instance().AddInstruct(InstructEnum::HintLink);
    world.StepSeconds(2.0);
    EXPECT_EQ(board.hintLines, 0);
    EXPECT_EQ(LogCount("游戏结束，恭喜过关"), 1);
    EXPECT_TRUE(GameManager::Instance().IsOver);
    EXPECT_EQ(GameManager::Instance().Settlement(), GameSettlementEnum::Win);
    // A cleared board has no pair either, so this checks that the win is not followed by the
    // handling of a dead board.
    EXPECT_EQ(LogCount("死局，重新检测"), 0);
    EXPECT_EQ(ControlManager::Instance().QueuedInstructs(), 0u);
}

TEST_F(Control, ADeadBoardIsShuffledOneSecondAfterTheCheckWithoutAnOffer)
{
    // Emptied first, so the counts cover just what starting and placing the board write.
    logLines.clear();
    Start(5, {"12", "21"});
    EXPECT_EQ(LogCount("死局，重新检测"), 1);
    EXPECT_EQ(LogCount("死局,重新排列"), 1);
    // The two steps bracket the one-second delay: nothing moves at 0.95 s and the shuffle is
    // running at 1.05 s.
    world.StepSeconds(0.95);
    EXPECT_FALSE(MapManager::Instance().MapAni());
    world.StepSeconds(0.1);
    EXPECT_TRUE(MapManager::Instance().MapAni());  // RearrangeAuto dispatched on the first free frame
    world.StepSeconds(1.0);
    // A shuffle the game starts by itself makes no prop offer, unlike a queued Rearrange, which
    // offers prop 3.
    EXPECT_TRUE(PropOffers().empty());
    // Occupancy is kept: still four live tiles on the four cells.
    EXPECT_EQ(MapManager::Instance().Board().LiveTileCount(), 4);
}

TEST_F(Control, HintAndAutoLinkOnADeadBoardWaitForTheShuffledBoardsPair)
{
    auto& control = ControlManager::Instance();
    const auto& map = MapManager::Instance();
    for (InstructEnum instruction : {InstructEnum::HintLink, InstructEnum::AutoLink}) {
        // The generated board's pair is still remembered; its cells now hold no pair.
        Start(5, {"12", "21"});
        const int lines = board.hintLines;
        control.AddInstruct(instruction);
        world.StepFrames(2);
        EXPECT_EQ(board.hintLines, lines);
        EXPECT_EQ(control.LinkStep(), 0);
        // A shuffled two-by-two board can be dead again and need another round, so this polls for
        // up to 40 * 0.5 = 20 s until a hint line shows or a pair goes.
        for (int i = 0; i < 40 && board.hintLines == lines && control.LinkStep() == 0; ++i)
            world.StepSeconds(0.5);
        if (instruction == InstructEnum::HintLink) {
            EXPECT_EQ(board.hintLines, lines + 1);
            // Tested before the comparison, because two empty cells would also compare equal.
            EXPECT_GT(map.GetPosValue(control.HintX1, control.HintY1), 0);
            EXPECT_EQ(map.GetPosValue(control.HintX1, control.HintY1), map.GetPosValue(control.HintX2, control.HintY2));
        } else {
            // One true pair went: what is left is one pair of one value.
            EXPECT_EQ(control.LinkStep(), 1);
            EXPECT_EQ(map.Board().LiveTileCount(), 2);
            std::map<int, int> live;
            for (const Tile& t : map.Board().tiles)
                if (t.Value > 0)
                    ++live[t.Value];
            // Two 1s and two 2s were placed. Removing a true pair leaves a single value, while
            // taking a 1 with a 2 would leave two.
            EXPECT_EQ(live.size(), 1u);
        }
        world.StepSeconds(1.0);
    }
}

TEST_F(Control, AShiftedRemovalChecksAfterTheClearAndGlideWaits)
{
    GameManager::Instance().StartGame(6);
    Place({"1.1.2", "2...."});
    Tap(1, 1);
    Tap(3, 1);
    // The clear and glide end between 0.8 and 1.0 s after the second tap. Until then the 2 at
    // (5,1) still reads from its old cell.
    world.StepSeconds(0.8);
    EXPECT_TRUE(MapManager::Instance().MapAni());
    EXPECT_EQ(MapManager::Instance().GetPosValue(5, 1), 2);  // not applied yet
    world.StepSeconds(0.2);
    EXPECT_FALSE(MapManager::Instance().MapAni());
    EXPECT_EQ(MapManager::Instance().GetPosValue(1, 1), 2);  // packed to the left
    // The tile's own X must follow its new cell, not just the board's value lookup.
    EXPECT_EQ(MapManager::Instance().GetTile(1, 1)->X, 1);
}

TEST_F(Control, AHintAskedDuringAShiftShowsOnceTheBoardIsFree)
{
    GameManager::Instance().StartGame(6);
    Place({"1.1.2", "2...3", "....3"});
    Tap(1, 1);
    Tap(3, 1);
    ControlManager::Instance().AddInstruct(InstructEnum::HintLink);
    world.StepSeconds(0.5);
    EXPECT_EQ(board.hintLines, 0);
    // Once the shift has landed, the waiting hint runs by itself. The pair it names must hold
    // equal values on the packed board, not on the one the player saw when asking.
    world.StepSeconds(0.6);
    EXPECT_EQ(board.hintLines, 1);
    const auto& c = ControlManager::Instance();
    EXPECT_EQ(MapManager::Instance().GetPosValue(c.HintX1, c.HintY1), MapManager::Instance().GetPosValue(c.HintX2, c.HintY2));
    world.StepSeconds(0.3);
    EXPECT_EQ(PropOffers(), std::vector<int32_t>{4});
}

TEST_F(Control, TwoShufflesInARowDoNotOverlap)
{
    Start(5, {"1.", ".1"});
    auto& control = ControlManager::Instance();
    control.AddInstruct(InstructEnum::Rearrange);
    control.AddInstruct(InstructEnum::Rearrange);
    world.StepFrames(1);
    EXPECT_TRUE(MapManager::Instance().MapAni());
    // The first shuffle has left the queue and is animating. The second stays queued until it
    // ends, and both have made their offer by the last check.
    EXPECT_EQ(control.QueuedInstructs(), 1u);
    world.StepSeconds(0.4);
    EXPECT_EQ(control.QueuedInstructs(), 1u);
    world.StepSeconds(1.5);
    EXPECT_EQ(control.QueuedInstructs(), 0u);
    EXPECT_EQ(PropOffers(), (std::vector<int32_t>{3, 3}));
}

TEST_F(Control, TheHammerSmashesTwoMoreTilesOfItsValueAndTheStarsScore)
{
    Start(5, {"11.11", ".2..2"});
    // tiles[0] is the tile at (1,1), so the pair tapped next contains the hammer and the 1s at
    // (4,1) and (5,1) become its targets.
    MapManager::Instance().Board().tiles[0].TileType = TileTypeEnum::Harmmer;
    Tap(1, 1);
    Tap(2, 1);
    world.StepSeconds(0.5);
    EXPECT_EQ(MapManager::Instance().GetPosValue(4, 1), 1);  // the hammer is still in the air
    // The hit lands between 0.5 and 1.0 s after the tap. It does not count as a link, so LinkStep
    // stays at 1.
    world.StepSeconds(0.5);
    EXPECT_EQ(MapManager::Instance().GetPosValue(4, 1), -1);
    EXPECT_EQ(MapManager::Instance().GetPosValue(5, 1), -1);
    EXPECT_EQ(ControlManager::Instance().LinkStep(), 1);
    world.StepSeconds(1.0);
    EXPECT_EQ(GameManager::Instance().Score, 4);  // two path cells and the two smashed tiles
    // The lookup from value to cells must follow the smash: with all 1s gone, nodes may be listed
    // under 2 or under -1 for cleared cells.
    for (const auto& e : MapManager::Instance().Board().MapCollect.Entries())
        for (const auto& n : e.Nodes)
            EXPECT_TRUE(e.Key == 2 || e.Key == -1) << n.X << "," << n.Y;
}

TEST_F(Control, ANewStartEndsTheLastBoardsHammerInFlight)
{
    Start(5, {"11", "11"});
    MapManager::Instance().Board().tiles[0].TileType = TileTypeEnum::Harmmer;
    Tap(1, 1);
    Tap(2, 1);  // the hammer flies toward (1,2) and (2,2)
    world.StepSeconds(0.3);
    GameManager::Instance().StartGame(5);  // four 1s on the same four cells
    // Longer than the flight needs, so a hammer left over from the old board would have landed by
    // now and lowered the tile count.
    world.StepSeconds(1.5);
    EXPECT_EQ(MapManager::Instance().Board().LiveTileCount(), 4);
    EXPECT_EQ(ControlManager::Instance().LinkStep(), 0);
    EXPECT_FALSE(MapManager::Instance().MapAni());
    EXPECT_FALSE(GameManager::Instance().IsOver);
}

TEST_F(Control, TheHammerAsTheLastPairHasNoTargetAndTheLevelIsWon)
{
    Start(5, {"11"});
    MapManager::Instance().Board().tiles[0].TileType = TileTypeEnum::Harmmer;
    Tap(1, 1);
    Tap(2, 1);
    // With no target there is no flight to wait for, so the level ends within two frames.
    world.StepFrames(2);
    EXPECT_TRUE(GameManager::Instance().IsOver);
}

class Bomb : public Control {
protected:
    // Call it after Start, which replaces the board. Tile ids count from 1, so id 1 is tiles[0],
    // and both must name the same tile. The pause flag is cleared so that the countdown runs.
    void Arm(float seconds)
    {
        auto& b = MapManager::Instance().Board();
        b.levelHasBoom = true;
        b.MapBoomId = 1;
        b.tiles[0].TileType = TileTypeEnum::Boom;
        b.boomTotalTime = b.boomTimeLeft = seconds;
        GameManager::Instance().IsPause = false;
        GameManager::Instance().GameTime = 1000;  // only the bomb ends these levels
    }
};

TEST_F(Bomb, ExplodesAfterItsRunningTimeAndPausingFreezesIt)
{
    Start(5, {"2.3", "3.2"});
    Arm(30);
    CountPropStageInfo();
    world.StepSeconds(29.9);
    GameManager::Instance().PauseSwitch(true);
    world.StepSeconds(10);
    EXPECT_TRUE(MapManager::Instance().HasBoom());
    GameManager::Instance().PauseSwitch(false);
    // 29.9 s before the pause and 0.2 s after it make 30.1 s, just over the limit. The ten paused
    // seconds must not count, or the bomb would have gone off earlier.
    world.StepSeconds(0.2);
    EXPECT_FALSE(MapManager::Instance().HasBoom());
    EXPECT_EQ(views.Count("ReviveUI_UIView"), 1);
    EXPECT_EQ(std::any_cast<GameSettlementEnum>(views.requests.back().data), GameSettlementEnum::Lose_Boom);
    EXPECT_EQ(PropStageInfos(), 1);
    // Revived: the spent bomb plays on as an ordinary tile and nothing explodes again.
    GameManager::Instance().OnRevive(GameSettlementEnum::Lose_Boom);
    world.StepSeconds(40);
    EXPECT_EQ(views.Count("ReviveUI_UIView"), 1);
    EXPECT_EQ(MapManager::Instance().GetPosValue(1, 1), 2);
}

TEST_F(Bomb, RemovingItsPairStopsTheCountdownAndTellsThePropButtonsOnce)
{
    Start(5, {"22.", "3.3"});
    Arm(30);
    CountPropStageInfo();
    Tap(1, 1);
    Tap(2, 1);
    // Runs past the 30 s limit, so a countdown that survived the removal would open the revive
    // view.
    world.StepSeconds(40);
    EXPECT_EQ(PropStageInfos(), 1);
    EXPECT_EQ(views.Count("ReviveUI_UIView"), 0);
}

TEST_F(Bomb, AHammerSmashThatTakesTheBombStopsItWithoutTellingThePropButtons)
{
    Start(5, {"22", "11"});  // the bomb is tile 1 (value 2), the hammer tile 3 (value 1)
    Arm(30);
    MapManager::Instance().Board().tiles[2].TileType = TileTypeEnum::Harmmer;
    CountPropStageInfo();
    Tap(1, 2);
    Tap(2, 2);  // no other 1 is left: the hammer smashes the two 2s
    world.StepSeconds(2.0);
    EXPECT_EQ(MapManager::Instance().GetPosValue(1, 1), -1);
    EXPECT_FALSE(MapManager::Instance().HasBoom());
    // Differs from removing the bomb as part of a tapped pair, which sends the message once.
    EXPECT_EQ(PropStageInfos(), 0);
    world.StepSeconds(30);
    EXPECT_EQ(views.Count("ReviveUI_UIView"), 0);
}

TEST_F(Bomb, TheClearerRemovesTheBombWithAnyPartnerAndOffersTheProp)
{
    Start(5, {"2.3", "323"});  // the bomb (1,1) has no path to either partner
    Arm(30);
    ControlManager::Instance().AddInstruct(InstructEnum::CleanBoom);
    // No tap or selection is involved, yet the removal counts as a link and offers prop 2.
    world.StepSeconds(1.0);
    EXPECT_EQ(MapManager::Instance().GetPosValue(1, 1), -1);
    EXPECT_FALSE(MapManager::Instance().HasBoom());
    EXPECT_EQ(ControlManager::Instance().LinkStep(), 1);
    EXPECT_EQ(PropOffers(), std::vector<int32_t>{2});
    // A second clearer with no bomb left does nothing.
    ControlManager::Instance().AddInstruct(InstructEnum::CleanBoom);
    // Without a bomb the instruction must not fall back to removing some other pair, so LinkStep
    // stays at 1.
    world.StepSeconds(1.0);
    EXPECT_EQ(ControlManager::Instance().LinkStep(), 1);
}

TEST_F(Control, AutoLinkOnTheHammerPairFiresTheHammer)
{
    Start(5, {"11.", "2.2"});
    MapManager::Instance().Board().tiles[0].TileType = TileTypeEnum::Harmmer;
    ControlManager::Instance().CheckMap(-1, -1, -1, -1);  // remembers (1,1)-(2,1)
    // The remembered pair contains the hammer, so auto link must fire it as a tap would. No other
    // 1 is left, and its two targets are the 2s.
    ControlManager::Instance().AddInstruct(InstructEnum::AutoLink);
    world.StepSeconds(1.5);
    EXPECT_TRUE(GameManager::Instance().IsOver);  // the smash took the 2s: cleared
}

}  // namespace
