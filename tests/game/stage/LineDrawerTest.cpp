/*
 * Asks LineDrawer for links in cell coordinates and checks the lines, hint marks, stars and score
 * that follow. DrawLine only queues a request, and a frame step takes one from the queue, so the
 * tests step a frame before they look at line groups or flying stars. Stars add to the score as
 * game time passes, which is why score checks come after a longer wait.
 */
#include "StageFixture.h"

#include <cmath>

namespace stagetest {
namespace {

using Lines = StageTest;
using engine::Vec2;

TEST_F(Lines, AStraightLinkOfFourCellsDrawsOneCentreToCentreLineAndScoresFourStars)
{
    auto& lines = LineDrawer::Instance();
    lines.DrawLine({2, 3}, {5, 3}, LineLinkType::NonePoint, {}, {}, false);
    world.StepFrames(1);
    ASSERT_EQ(lines.LineGroups().size(), 1u);
    uikit::GObject& line = *lines.LineGroups()[0]->line1.Get();
    EXPECT_TRUE(line.visible());
    EXPECT_NEAR(line.width(), Centre(5, 3).x - Centre(2, 3).x, 0.01);
    EXPECT_FLOAT_EQ(line.height(), 34);
    EXPECT_NEAR(line.x(), (Centre(2, 3).x + Centre(5, 3).x) / 2, 0.01);
    EXPECT_NEAR(line.y(), Centre(2, 3).y, 0.01);
    EXPECT_EQ(lines.StarsFlying(), 4u);
    world.StepSeconds(0.3);
    EXPECT_FALSE(line.visible());  // a link's line shows for 0.25 s
    world.StepSeconds(1.5);
    EXPECT_EQ(GameManager::Instance().Score, 4);
    EXPECT_EQ(lines.StarsFlying(), 0u);
}

// The legs (5,1) to (2,1) and (2,1) to (2,4) cover four cells each and share the corner: 4 + 4 - 1
// = 7 stars.
TEST_F(Lines, AOneCornerLinkCountsTheCornerCellOnce)
{
    LineDrawer::Instance().DrawLine({5, 1}, {2, 4}, LineLinkType::OnePoint, {2, 1}, {}, false);
    world.StepFrames(1);
    EXPECT_EQ(LineDrawer::Instance().StarsFlying(), 7u);
    world.StepSeconds(2);
    EXPECT_EQ(GameManager::Instance().Score, 7);
}

TEST_F(Lines, TwoCornersAtEqualDistanceDrawTheSecondCornerFirst)
{
    // z1 (2,0) and z2 (4,2) are both two cells from tile1 (2,2): the first line goes to z2.
    LineDrawer::Instance().DrawLine({2, 2}, {4, 0}, LineLinkType::TwoPoint, {2, 0}, {4, 2}, false);
    world.StepFrames(1);
    uikit::GObject& first = *LineDrawer::Instance().LineGroups()[0]->line1.Get();
    // A height equal to the line's thickness means it runs horizontally, towards (4,2); a line to
    // (2,0) would be vertical.
    EXPECT_FLOAT_EQ(first.height(), 34);
    EXPECT_NEAR(first.width(), Centre(4, 2).x - Centre(2, 2).x, 0.01);
}

TEST_F(Lines, AHintStaysUntilTheNextRequestAndFliesNoStar)
{
    auto& lines = LineDrawer::Instance();
    lines.DrawLine({1, 1}, {3, 2}, LineLinkType::OnePoint, {3, 1}, {}, true);
    world.StepFrames(1);
    EXPECT_TRUE(lines.TipShowing());
    EXPECT_EQ(lines.StarsFlying(), 0u);
    EXPECT_TRUE(lines.CornerMark(0)->visible());
    EXPECT_NEAR(lines.CornerMark(0)->x(), Centre(3, 1).x, 0.01);
    EXPECT_TRUE(Item(1, 1).m_Breath->playing());
    world.StepSeconds(2);
    uikit::GObject& hintLine = *lines.LineGroups()[0]->line1.Get();
    EXPECT_TRUE(hintLine.visible());
    // A real link ends the marks at once and takes the hint's group on its frame.
    lines.DrawLine({2, 5}, {4, 5}, LineLinkType::NonePoint, {}, {}, false);
    EXPECT_FALSE(lines.TipShowing());
    EXPECT_FALSE(lines.CornerMark(0)->visible());
    EXPECT_FALSE(Item(1, 1).m_Breath->playing());
    // The request is still queued, so the hint's line stays up until the next frame although its
    // marks are already gone.
    EXPECT_TRUE(hintLine.visible());
    world.StepFrames(1);
    EXPECT_EQ(lines.LineGroups().size(), 1u);
    // A straight link needs one segment, so the second one left from the hint's corner path has to
    // be hidden.
    EXPECT_FALSE(lines.LineGroups()[0]->line2.Get()->visible());
    EXPECT_NEAR(hintLine.y(), Centre(2, 5).y, 0.01);
}

TEST_F(Lines, LinksAskedInOneFrameAreDrawnOnePerFrameAndPoolsAreReused)
{
    auto& lines = LineDrawer::Instance();
    for (int y = 1; y <= 3; ++y)
        lines.DrawLine({1, static_cast<float>(y)}, {2, static_cast<float>(y)}, LineLinkType::NonePoint, {}, {}, false);
    for (size_t left : {2u, 1u, 0u}) {
        world.StepFrames(1);
        EXPECT_EQ(lines.PendingLinks(), left);
    }
    // The links come one frame apart, well within the 0.25 s a line shows, so none can take over
    // another's group.
    EXPECT_EQ(lines.LineGroups().size(), 3u);
    // Long enough for the lines to hide and the stars to land, which frees them for the next link.
    world.StepSeconds(2);
    lines.DrawLine({1, 1}, {2, 1}, LineLinkType::NonePoint, {}, {}, false);
    world.StepFrames(1);
    EXPECT_EQ(lines.LineGroups().size(), 3u);
    // Three links of two cells needed six stars; the fourth link takes two of those instead of
    // adding more.
    EXPECT_EQ(lines.Stars().size(), 6u);
}

TEST_F(Lines, TheWinBonusStarFliesFromTheTimerWithoutScoring)
{
    // FlyStar returns the flight time in seconds, so the wait below ends just after the star
    // lands.
    const float d = LineDrawer::Instance().FlyStar();
    EXPECT_GT(d, 0.5f);
    world.StepSeconds(d + 0.05);
    EXPECT_EQ(GameManager::Instance().Score, 0);
    EXPECT_EQ(LineDrawer::Instance().StarsFlying(), 0u);
}

}  // namespace
}  // namespace stagetest
