/*
 * Runs the visual effects against simulated time and checks what they show at chosen moments. Each
 * test builds objects in the fixture's world, starts an effect and steps frames or seconds, then
 * reads positions, shown text or callback counts. The sample times lie a little before or after a
 * change, so that one frame of rounding does not decide the result. Effects that remove themselves
 * are watched through handles or looked up again.
 */
#include <gtest/gtest.h>

#include "engine/World.h"
#include "game/effects/Bezier.h"
#include "game/effects/ExplodeOutAndFly.h"
#include "game/effects/VisualEffects.h"

namespace {

using engine::Vec3;

struct Effects : ::testing::Test {
    engine::World world{engine::WorldOptions{true, 1.0 / 60.0, true, 3}};
    engine::GameObject& Obj(const char* name = "o") { return world.CreateObject(name); }
};

TEST_F(Effects, TheTypewriterShowsOneMoreCharacterPerTenthAndFinishesOnce)
{
    auto& tw = Obj().AddComponent<TypewriterEffect>();
    std::vector<size_t> lengths;
    tw.setText = [&](const std::string& s) { lengths.push_back(s.size()); };
    int finished = 0;
    tw.Show(std::string(25, 'a'), [&] { ++finished; }, 10);
    world.StepFrames(1);
    EXPECT_EQ(tw.Shown(), "");  // the first frame shows none
    world.StepSeconds(1.05);
    // Ten characters a second for about 1.05 s gives 10.5, of which the whole part is shown. The
    // next step reaches 2.45 s, hence 24.
    EXPECT_EQ(tw.Shown().size(), 10u);
    world.StepSeconds(1.4);
    EXPECT_EQ(tw.Shown().size(), 24u);
    EXPECT_EQ(finished, 0);
    world.StepSeconds(0.2);  // 10 × elapsed passes 25 after 2.5 s
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(tw.isTyping);
    EXPECT_EQ(tw.Shown().size(), 25u);
    tw.FinishType();  // not typing: nothing more
    EXPECT_EQ(finished, 1);
    // A speed of 0 types one character a second; UTF-8 characters count whole.
    tw.Show("你好吗", {}, 0);
    EXPECT_EQ(tw.charsPerSecond, 1);
    world.StepSeconds(1.05);
    // One character is three bytes in UTF-8, so counting bytes would cut it apart.
    EXPECT_EQ(tw.Shown(), "你");
}

TEST_F(Effects, BezierPointsAndAMoverThatWaitsItsDelayThenEndsOnItsEndPoint)
{
    auto pts = CurveUtils::GetBezierPoints({0, 0, 0}, {1, 2, 0}, {2, 0, 0}, 4);
    ASSERT_EQ(pts.size(), 4u);
    // 2 × 0.75 × 0.25 × 1 from the control point plus 0.25 × 0.25 × 2 from the end gives 0.375 +
    // 0.125 = 0.5. The parameter is index / count, so index 1 of 4 is t = 0.25.
    EXPECT_FLOAT_EQ(pts[1].x, 0.5f);  // t = 0.25
    EXPECT_FLOAT_EQ(pts[2].y, 1.0f);  // t = 0.5: 2 × 0.5 × 0.5 × 2
    EXPECT_TRUE(CurveUtils::GetBezierPoints({}, {}, {}, 0).empty());

    auto& o = Obj();
    o.transform().SetPosition({5, 5, 0});
    auto& move = o.AddComponent<BezierMove>();
    int ended = 0;
    move.Move(1.0f, {0, 0, 0}, {5, 10, 0}, {10, 0, 0}, [&] { ++ended; }, 0.5f);
    world.StepSeconds(0.45);
    // Still inside the delay of 0.5 s: the object keeps its own place and is not yet moved to the
    // curve's start.
    EXPECT_EQ(o.transform().position(), (Vec3{5, 5, 0}));
    // Reaches 1.65 s, past the 0.5 s delay plus 1 s of movement, and the object must sit exactly
    // on the end point.
    world.StepSeconds(1.2);
    EXPECT_EQ(o.transform().position(), (Vec3{10, 0, 0}));
    EXPECT_EQ(ended, 1);
    world.StepFrames(2);
    EXPECT_EQ(o.GetComponent<BezierMove>(), nullptr);  // removed itself, the object stays
}

TEST_F(Effects, SpinnerCyclerCameraAndDelayedDestruction)
{
    auto& spin = Obj().AddComponent<RotateAnimation>();
    world.StepSeconds(1.0);
    // The tolerance of 2 degrees covers one frame more or less, about 1.7 degrees at 60 frames a
    // second.
    EXPECT_NEAR(spin.transform().localEulerAngles.z, -100, 2);  // clockwise turns downward

    auto& cycle = Obj().AddComponent<RotateAndFlyImage>();
    cycle.sprites = {"a", "b", "c"};
    std::vector<std::string> shown;
    cycle.show = [&](const std::string& s) { shown.push_back(s); };
    world.StepSeconds(0.5);
    ASSERT_GE(shown.size(), 4u);
    EXPECT_NE(shown[1], shown[0]);

    world.input().screenSize = {1080, 1920};
    auto& camObj = Obj();
    auto& cam = camObj.AddComponent<OrthoCamera>();
    camObj.AddComponent<CameraScaler>();
    EXPECT_NEAR(cam.orthographicSize, 9.6f, 1e-4);

    auto& doomed = Obj("doomed");
    bool gone = false;
    doomed.AddComponent<DelayDestroy>().Init(0.5f, [&] { gone = true; });
    engine::Handle<engine::GameObject> h(&doomed);
    world.StepSeconds(0.4);
    EXPECT_TRUE(h.Alive());
    world.StepSeconds(0.2);
    EXPECT_FALSE(h.Alive());
    EXPECT_TRUE(gone);
}

TEST_F(Effects, ABurstScattersThenEveryFlyerReachesTheTargetAndTheGroupGoes)
{
    auto& effectObj = Obj("burst");
    auto& effect = effectObj.AddComponent<ExplodeOutAndFlyEffect>();
    ExplodeOutAndFlyEffect::GroupTemplate g;
    // The template is a factory: it makes one flyer and must hang it under the parent it is given.
    // It captures the fixture, which outlives the effect.
    g.objTemplate = [this](engine::GameObject& parent) -> engine::GameObject& {
        auto& f = world.CreateObject("flyer");
        f.SetParent(&parent);
        return f;
    };
    effect.groups.push_back(g);
    auto& source = Obj("source");
    auto& target = Obj("target");
    target.transform().SetPosition({100, 0, 0});
    int arrived = 0, ended = 0;
    auto* group = effect.ExplodeOutAndFly(0, 3, source, target, [&] { ++arrived; }, [&] { ++ended; });
    ASSERT_NE(group, nullptr);
    // Only group 0 was added, so index 1 is out of range and gives a null pointer instead of a
    // burst.
    EXPECT_EQ(effect.ExplodeOutAndFly(1, 3, source, target, {}, {}), nullptr);
    engine::Handle<ExplodeOutAndFlyGroup> h(group);
    // After the 0.5 s scatter 0.35 s of flight remain: the 0.3 s flyer has landed, the 0.4 s one
    // has not. At 1.1 s the last, due at 1.0 s, is in as well.
    world.StepSeconds(0.85);  // 0.5 out, then flights of 0.3, 0.4, 0.5 s
    EXPECT_EQ(arrived, 1);
    world.StepSeconds(0.25);
    EXPECT_EQ(arrived, 3);
    EXPECT_EQ(ended, 1);
    world.StepSeconds(0.2);
    EXPECT_FALSE(h.Alive());
    // The target must be left at its normal scale once the group is gone.
    EXPECT_FLOAT_EQ(target.transform().localScale.x, 1);

    // A burst of no flyers is over at once: it reports its end and its copy goes.
    int emptyEnded = 0;
    auto* empty = effect.ExplodeOutAndFly(0, 0, source, target, {}, [&] { ++emptyEnded; });
    ASSERT_NE(empty, nullptr);
    engine::Handle<ExplodeOutAndFlyGroup> e(empty);
    world.StepFrames(2);
    EXPECT_EQ(emptyEnded, 1);
    EXPECT_FALSE(e.Alive());
}

}  // namespace
