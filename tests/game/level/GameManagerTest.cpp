/*
 * Drives levels headless through the GameManager singleton and checks the clock, the end of a
 * level, skin changes, refused level records and play by the built-in player. SetUp writes four
 * level records and three skins and loads them; a test then starts a level by id and steps the
 * world in simulated seconds. Results are read back from the singletons, from the recorded view
 * requests, from the board's shown seconds and from the captured log. The managers are shared
 * singletons, so a test calls StartGame before it relies on level state.
 */
#include "GameFixture.h"
#include "game/level/AutoPlayer.h"
#include "game/level/PlayerGuideManager.h"
#include "game/net/NetManager.h"

using namespace boardtest;

namespace {

class Level : public GameTest {
protected:
    void SetUp() override
    {
        // The base SetUp empties the message bus and attaches the log listener first, so lines
        // logged while the tables load are captured too.
        GameTest::SetUp();
        // Level 8 has 18 pairs, so its 36 tiles fill the 6 x 6 board; level 5 likewise fills 4 x 4
        // with 8 pairs.
        json shifting = LevelJson(8, 6, 6, {2, 2, 3, 3, 2, 2, 2, 2}, {"3_L", "6_T", "x_R"}, 300);
        shifting["hammer"] = true;
        shifting["boom"] = true;
        shifting["boomTime"] = 120;
        json broken = LevelJson(9, 3, 3, {2});
        broken["map"] = json::array({0, 1, 2});  // four tiles, three cells
        // Three skins replace the default two because the skin test expects to see three different
        // ids.
        Load(json::array({Level1Json(), LevelJson(5, 4, 4, {2, 2, 2, 2}), shifting, broken}),
             json::array({{{"id", 1}, {"name", "A"}}, {{"id", 2}, {"name", "B"}}, {{"id", 3}, {"name", "C"}}}));
    }
    // Plays with the built-in player until the level ends (or the time budget runs out).
    void Autoplay(double maxSeconds)
    {
        auto& player = world.CreateObject("AutoPlayer").AddComponent<AutoPlayer>();
        player.TapInterval = 0.05f;
        // The end is checked between half-second steps, so the world may run up to half a second
        // past the settlement.
        for (double t = 0; t < maxSeconds && !GameManager::Instance().IsOver; t += 0.5)
            world.StepSeconds(0.5);
    }
};

TEST_F(Level, TheClockWaitsForTheFirstTapAndTimeUpOffersARevive)
{
    auto& game = GameManager::Instance();
    game.StartGame(5);
    // StartGame leaves the clock paused, so these five seconds cost nothing.
    world.StepSeconds(5);
    EXPECT_FLOAT_EQ(game.GameTime, 60);
    game.IsPause = false;  // what the first tap on the board does
    world.StepSeconds(10);
    EXPECT_NEAR(game.GameTime, 50, 0.05);
    // 10 + 51 seconds exceed the 60 of the level; the clock must stop at 0 and not go negative.
    world.StepSeconds(51);
    EXPECT_EQ(game.GameTime, 0);
    // Running out of time is not yet a loss: the level stays open while the revive offer stands.
    EXPECT_FALSE(game.IsOver);
    ASSERT_EQ(views.Count("ReviveUI_UIView"), 1);
    EXPECT_EQ(std::any_cast<GameSettlementEnum>(views.requests.back().data),
              GameSettlementEnum::Lose_TimeDown);
    game.OnRevive(GameSettlementEnum::Lose_TimeDown);
    // The record's reviveTime is 20, and the clock is expected to read one second more.
    EXPECT_NEAR(game.GameTime, 21, 0.05);
    EXPECT_FALSE(game.IsOver);
}

TEST_F(Level, TheTimeDisplayChangesOncePerSecondFromEveryStart)
{
    auto& game = GameManager::Instance();
    // The second start follows a first that was left at 59.5 s: its 59 still shows.
    for (int start = 0; start < 2; ++start) {
        game.StartGame(5);
        // Cleared after StartGame, so that a display made by the start itself does not count.
        board.shownSeconds.clear();
        game.IsPause = false;
        world.StepSeconds(0.5);
        EXPECT_EQ(board.shownSeconds, std::vector<int>{59}) << "start " << start;
    }
    // From 59.5 s to 57.5 s the whole second changes twice, adding 58 and 57 without repeating 59.
    world.StepSeconds(2.0);
    EXPECT_EQ(board.shownSeconds, (std::vector<int>{59, 58, 57}));
}

TEST_F(Level, AWinTurnsWholeSecondsIntoAtMostTenBonusStars)
{
    struct Case {
        float left;
        int bonus;
        double waitScreenAt;
    };
    // 7.9 s holds seven whole seconds and 25 s reaches the cap of ten; the middle term of the
    // delay is a tenth of a second per star (0.7 and 1.0). With 0.6 s there is no star, which
    // leaves 0.5 + 0.4.
    for (const Case& c : {Case{7.9f, 21, 0.5 + 0.7 + 0.4}, Case{25.0f, 110, 0.5 + 1.0 + 0.4}, Case{0.6f, 0, 0.9}}) {
        auto& game = GameManager::Instance();
        game.StartGame(5);
        game.GameTime = c.left;
        NetManager::Instance().StopAllRoutines();  // the last case's report retries without a server
        // Requests pile up over the cases, so the count is compared with its value before this
        // win.
        const int before = views.Count("WaitUI_UIView");
        game.OnGameSettlement(GameSettlementEnum::Win);
        // The two steps bracket the expected moment by 0.05 s on either side.
        world.StepSeconds(c.waitScreenAt - 0.05);
        EXPECT_EQ(views.Count("WaitUI_UIView"), before) << c.left;
        world.StepSeconds(0.1);
        EXPECT_EQ(views.Count("WaitUI_UIView"), before + 1) << c.left;
        EXPECT_EQ(game.Score, c.bonus) << c.left;
        world.StepSeconds(0.2);
        // The pass goes to the server; without its answer no settlement screen opens.
        EXPECT_EQ(NetManager::Instance().LastOperation(), "PassMission");
        EXPECT_EQ(NetManager::Instance().LastArgument(), 5);
        EXPECT_EQ(views.Count("SettlementUI_UIView"), 0);
    }
}

TEST_F(Level, ALossOpensTheSettlementScreenAfterATenthOfASecond)
{
    auto& game = GameManager::Instance();
    game.StartGame(5);
    game.OnGameSettlement(GameSettlementEnum::Lose_TimeDown);
    // 0.08 s is just short of the tenth of a second, and the next step brings the total to 0.13 s.
    world.StepSeconds(0.08);
    EXPECT_EQ(views.Count("SettlementUI_UIView"), 0);
    world.StepSeconds(0.05);
    EXPECT_EQ(views.Count("SettlementUI_UIView"), 1);
    EXPECT_NE(NetManager::Instance().LastOperation(), "PassMission");
}

TEST_F(Level, ChangeSkinNeverPicksTheCurrentSkin)
{
    auto& game = GameManager::Instance();
    game.StartGame(5);
    std::set<int> seen;
    for (int i = 0; i < 60; ++i) {
        const int before = game.SkinId;
        game.ChangeSkin();
        EXPECT_NE(game.SkinId, before);
        seen.insert(game.SkinId);
    }
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(Level, MissingAndBrokenRecordsAreNotStarted)
{
    auto& game = GameManager::Instance();
    // A playable level runs first, so an unchanged LevelId shows that a refused start leaves it in
    // place.
    game.StartGame(5);
    game.StartGame(77);
    EXPECT_EQ(game.LevelId, 5);
    game.StartGame(9);
    EXPECT_EQ(game.LevelId, 5);
    EXPECT_EQ(LogCount("LevelInfo 9 cannot be played: map lists 3 cells but typeNum creates 4 tiles"), 1);
}

TEST_F(Level, LevelOneTutorialHoldsTheClockAndOnlyTheGuidedTilesTakeTaps)
{
    auto& game = GameManager::Instance();
    game.StartGame(1);
    auto& guide = PlayerGuideManager::Instance();
    EXPECT_TRUE(guide.InGameGuide());
    // Tile 17 is not part of the first step: its tap does not reach the board.
    const Tile* t17 = MapManager::Instance().GetTile(17);
    BoardView::Get().TapTile(t17->X, t17->Y);
    EXPECT_FALSE(ControlManager::Instance().Select);
    auto& player = world.CreateObject("AutoPlayer").AddComponent<AutoPlayer>();
    player.TapInterval = 0.05f;
    // The frame limit, 20 s at 60 frames a second, ends the loop if the guide gets stuck.
    for (int frame = 0; frame < 1200 && guide.CurrentStep() < 5; ++frame)
        world.Step();
    EXPECT_EQ(guide.CurrentStep(), 5);
    // Three links and two failed pairs are five pairs of taps.
    EXPECT_EQ(player.Taps(), 10);
    EXPECT_FLOAT_EQ(game.GameTime, 60);  // the three guided links and two failures took no time
    // Nine pairs make 18 tiles, and the three links remove six.
    EXPECT_EQ(MapManager::Instance().Board().LiveTileCount(), 12);
}

TEST_F(Level, TheBuiltInPlayerWinsLevelOne)
{
    GameManager::Instance().StartGame(1);
    Autoplay(120);
    EXPECT_TRUE(GameManager::Instance().IsOver);
    EXPECT_EQ(GameManager::Instance().Settlement(), GameSettlementEnum::Win);
    EXPECT_EQ(MapManager::Instance().Board().LiveTileCount(), 0);
    EXPECT_GT(GameManager::Instance().Score, 18);
}

TEST_F(Level, TheBuiltInPlayerWinsAShiftingLevelWithBombAndHammer)
{
    GameManager::Instance().StartGame(8);
    EXPECT_TRUE(MapManager::Instance().HasBoom());
    Autoplay(300);
    EXPECT_TRUE(GameManager::Instance().IsOver);
    EXPECT_EQ(GameManager::Instance().Settlement(), GameSettlementEnum::Win);
    // No revive offer means the win came before the time ran out.
    EXPECT_EQ(views.Count("ReviveUI_UIView"), 0);
    EXPECT_EQ(MapManager::Instance().GetTile(MapManager::Instance().MapHarmmerId())->Value, -1);
    // The step list ends with x_R, so Right must be the default direction by the time the board is
    // empty.
    EXPECT_EQ(ControlManager::Instance().Schedule().defaultMergeDir, MergeDirEnum::Right);
}

}  // namespace
