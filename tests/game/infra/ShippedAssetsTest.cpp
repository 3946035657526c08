// The packs and tables the build made, as the game reads them: every pack loads, every sound of
// the sound table plays (headless: reports its length) and every effect model parses.
#include "MediaGameFixture.h"
#include "game/playerdata/SoundController.h"

using namespace mediatest;

namespace {
class Shipped : public GameMediaTest {
protected:
    void SetUp() override
    {
        GameMediaTest::SetUp();
        if (!std::filesystem::exists(std::filesystem::path(VOSSIK_STREAMING_DIR) / "sounds"))
            GTEST_SKIP() << "the packs have not been built";
        setenv("VOSSIK_RESOURCES", VOSSIK_RESOURCE_DIR, 1);
        setenv("VOSSIK_STREAMING_ASSETS", VOSSIK_STREAMING_DIR, 1);
        StartLoadingAndWait();
    }
};
}  // namespace

TEST_F(Shipped, EveryPackLoadsAndEverySoundOfTheTablePlays)
{
    ASSERT_TRUE(AssetBundleManager::Instance().IsInited());
    auto& sc = SoundController::Instance();
    ASSERT_EQ(sc.soundInfoDic().size(), 12u);
    for (const auto& info : sc.soundInfoDic()) {
        SCOPED_TRACE(info.filePath);
        auto clip = sc.GetAudioClip(info.id);
        ASSERT_TRUE(clip);
        EXPECT_GT(clip->length(), 0.05f);
        if (info.id == SoundType::BGMain) {
            EXPECT_GE(clip->length(), 30.0f);
            continue;
        }
        engine::AudioSource* s = sc.PlaySound(info.id);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->clip, clip);
    }
    world->StepSeconds(5.0);
    EXPECT_TRUE(sc.playingSources().empty());  // every effect has run and gone back
    EXPECT_EQ(Logged("Resource not found"), 0);
}

TEST_F(Shipped, TheEffectModelsTheScreensNameAreInTheEffectsPack)
{
    for (const char* name : {"ClesrEffect", "CashRain", "Gold", "Partical"}) {
        auto m = ResourceManager::LoadResource<engine::EffectModel>("effects", name, false, true);
        ASSERT_TRUE(m) << name;
        EXPECT_GT(m->Duration(), 0.0f) << name;
    }
}
