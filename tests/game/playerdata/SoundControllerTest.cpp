/*
 * Runs the sound controller against a table of five sounds and a pack of generated clips, then
 * steps the world's clock to see what plays. A played effect takes a player from the pool, appears
 * among the playing sources, and goes back once the clip's length has passed since the call or
 * when it is stopped. Looping effects stay until stopped, and music has a source of its own. The
 * fixture writes the table and loads the pack before a test body reaches the controller.
 */
#include "../infra/MediaGameFixture.h"
#include "game/playerdata/SoundController.h"

using namespace mediatest;

namespace {
class Sound : public GameMediaTest {
protected:
    void SetUp() override
    {
        GameMediaTest::SetUp();
        // The delays pick out two timing cases: tap waits 0.5 s but lasts only 0.3 s, while stars
        // waits 0.2 s and lasts 0.5 s, so its return falls in the middle of the clip.
        WriteSoundTable(R"([
            {"id": 1, "filePath": "bgm", "delayTime": 0},
            {"id": 2, "filePath": "click", "delayTime": 0},
            {"id": 3, "filePath": "tap", "delayTime": 0.5},
            {"id": 5, "filePath": "stars", "delayTime": 0.2},
            {"id": 10, "filePath": "coin", "delayTime": 0}])");
        LoadPacks({{"sounds", {{"bgm.wav", Wav(2.0f)}, {"click.wav", Wav(0.1f)}, {"tap.wav", Wav(0.3f)},
                               {"stars.wav", Wav(0.5f)},
                               {"coin.wav", Wav(0.4f)}}}});
        // A fatal failure in SetUp keeps gtest from running the test body, so no test goes on
        // without its clips.
        ASSERT_TRUE(AssetBundleManager::Instance().IsInited());
    }
    SoundController& sc() { return SoundController::Instance(); }
};
}  // namespace

TEST_F(Sound, EffectsOffPlaysNothingAndTakesNoPlayer)
{
    sc().SetIsSoundOn(false);
    // Taken as a before and after count, so players the pool already holds do not matter.
    const int made = sc().soundPool().CountAll();
    EXPECT_EQ(sc().PlaySound(SoundType::Click), nullptr);
    EXPECT_EQ(sc().soundPool().CountAll(), made);
    EXPECT_TRUE(sc().playingSources().empty());
}

TEST_F(Sound, SwitchingEffectsOnPlaysClickOnceAndStoresTheSwitch)
{
    // Starting from off makes the later switch to on a real change, which is what plays the click.
    sc().SetIsSoundOn(false);
    EXPECT_FALSE(PlayerSettingComponent::ReadBool(PlayerSettingEnum::SoundSwitch));
    const int64_t before = engine::AudioSystem::StartedCount();
    sc().SetIsSoundOn(true);
    ASSERT_EQ(sc().playingSources().size(), 1u);
    EXPECT_EQ(sc().playingSources().front()->clip->name(), "click.wav");
    sc().SetIsSoundOn(true);  // already on: nothing more
    EXPECT_EQ(sc().playingSources().size(), 1u);
    EXPECT_EQ(engine::AudioSystem::StartedCount(), before + 1);
}

TEST_F(Sound, MusicSwitchPausesAndRestartsTheMusicFromItsBeginning)
{
    sc().PlayMusic();
    engine::AudioSource* m = sc().musicSource();
    ASSERT_TRUE(m && m->clip);
    EXPECT_TRUE(m->loop);
    world->StepSeconds(0.5);
    EXPECT_GT(m->time(), 0.4f);
    sc().SetIsMusicOn(false);
    EXPECT_FALSE(m->isPlaying());
    sc().PlayMusic();  // music off: nothing
    EXPECT_FALSE(m->isPlaying());
    sc().SetIsMusicOn(true);
    EXPECT_TRUE(m->isPlaying());
    // Read before the world steps again: 0 instead of about 0.5 s shows a restart, not a resume.
    EXPECT_EQ(m->time(), 0.0f);
    world->StepSeconds(3.0);  // loops past the clip's 2 s
    EXPECT_TRUE(m->isPlaying());
}

TEST_F(Sound, AnEffectReturnsToThePoolWhenItsLengthHasPassedSinceTheCallEvenIfStartedLate)
{
    engine::AudioSource* tap = sc().PlaySound(SoundType::RemoveOneGroup);
    ASSERT_TRUE(tap);
    const int64_t started = engine::AudioSystem::StartedCount();
    world->StepSeconds(0.2);
    EXPECT_EQ(engine::AudioSystem::StartedCount(), started);  // still in its 0.5 s delay
    world->StepSeconds(0.15);                                 // 0.35 s > the clip's 0.3 s
    EXPECT_TRUE(sc().playingSources().empty());
    EXPECT_FALSE(tap->gameObject().activeSelf());
    EXPECT_EQ(sc().soundPool().CountInactive(), sc().soundPool().CountAll());
    EXPECT_EQ(engine::AudioSystem::StartedCount(), started);  // returned before it ever sounded
}

TEST_F(Sound, ADelayedEffectStillSoundingFallsSilentWhenItGoesBackToThePool)
{
    engine::AudioSource* stars = sc().PlaySound(SoundType::PassLevel);  // starts at 0.2 s, 0.5 s long
    ASSERT_TRUE(stars);
    // 0.3 s lies between the start at 0.2 s and the return at 0.5 s, the window in which the clip
    // can be heard.
    world->StepSeconds(0.3);
    EXPECT_TRUE(stars->isPlaying());
    world->StepSeconds(0.25);  // 0.55 s since the call: back in the pool with 0.15 s of clip unplayed
    EXPECT_TRUE(sc().playingSources().empty());
    EXPECT_FALSE(stars->gameObject().activeSelf());
    EXPECT_FALSE(stars->isPlaying());
}

TEST_F(Sound, AStoppedPlayerHandedOutAgainIsNotTakenBackByTheOldTimer)
{
    engine::AudioSource* a = sc().PlaySound(SoundType::CostCoin);  // 0.4 s
    ASSERT_TRUE(a);
    EXPECT_EQ(sc().GetSound(SoundType::CostCoin), a);
    world->StepSeconds(0.1);
    sc().StopAudioSource(a);
    EXPECT_EQ(sc().GetSound(SoundType::CostCoin), nullptr);
    sc().StopAudioSource(a);  // a second stop leaves it alone
    engine::AudioSource* b = sc().PlaySound(SoundType::Click, true);  // looping: kept until stopped
    EXPECT_EQ(b, a);  // the pool hands the same player out again
    // By now 0.6 s have passed since the first hand-out. The click clip is only 0.1 s long, so it
    // is looping that keeps it playing.
    world->StepSeconds(0.5);  // the first hand-out's 0.4 s timer has fired
    ASSERT_EQ(sc().playingSources().size(), 1u);
    EXPECT_TRUE(b->gameObject().activeSelf());
    EXPECT_TRUE(b->isPlaying());
    sc().StopAudioSource(b);
    EXPECT_TRUE(sc().playingSources().empty());
    EXPECT_FALSE(b->isPlaying());
}

TEST_F(Sound, UnknownIdsAreLoggedAndPlayNothing)
{
    EXPECT_EQ(sc().PlaySound(99), nullptr);
    EXPECT_EQ(Logged("soundInfoDic doesn't contains : 99"), 1);
    EXPECT_EQ(sc().GetAudioClip(98), nullptr);
    EXPECT_EQ(Logged("audioClipPaths doesn't contains soundType :98"), 1);
    // Ids without a screen play what their table row names.
    engine::AudioSource* coin = sc().PlaySound(SoundType::CostCoin);
    ASSERT_TRUE(coin);
    // The length identifies the clip, since no other clip in the pack lasts 0.4 s.
    EXPECT_NEAR(coin->clip->length(), 0.4f, 1e-3);
}
