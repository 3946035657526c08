/*
 * Checks the player state that UserInfo keeps in statics and in the key-value store, and the
 * reward records it reads from JSON. The fixture builds a fresh world and a file-backed store
 * reached through that world, and calls Reset on both sides of the test because static values
 * outlive the fixture.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/KeyValueStore.h"
#include "engine/World.h"
#include "game/net/UserInfo.h"

namespace fs = std::filesystem;

namespace {
struct UserInfoTest : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("vossik-userinfo-" + std::to_string(getpid()));
    engine::World world;
    std::unique_ptr<engine::KeyValueStore> store;
    void SetUp() override
    {
        fs::create_directories(dir);
        store = std::make_unique<engine::KeyValueStore>((dir / "s.sqlite").string());
        world.SetStore(store.get());
        UserInfo::Reset();
    }
    void TearDown() override
    {
        // Detach the store before destroying it, because world lives on until the fixture itself
        // goes.
        world.SetStore(nullptr);
        store.reset();
        fs::remove_all(dir);
        UserInfo::Reset();
    }
};
}  // namespace

TEST_F(UserInfoTest, ServerClockReadsZeroUntilSetThenRunsOnTheEngineClock)
{
    world.clock().SetUtcNowMs(1'700'000'000'000);
    EXPECT_EQ(UserInfo::Ts(), 0);
    UserInfo::SetTs(1'800'000'000'000);
    EXPECT_EQ(UserInfo::serverBaseMs, 1'800'000'000'000);
    EXPECT_EQ(UserInfo::Ts(), 1'800'000'000'000);
    world.StepSeconds(2.5);
    EXPECT_NEAR(static_cast<double>(UserInfo::Ts()), 1'800'000'002'500.0, 20.0);
    // Elapsed time follows the engine's UTC clock, whatever moves it.
    world.clock().SetUtcNowMs(1'700'000'010'000);
    // The engine clock now stands 10,000 ms past its value at SetTs, so the base plus 10,000 is
    // expected; the 2.5 seconds stepped earlier are not added on top.
    EXPECT_NEAR(static_cast<double>(UserInfo::Ts()), 1'800'000'010'000.0, 20.0);
}

TEST_F(UserInfoTest, IdentityLivesInTheStoreAndNewPlayerFollowsTheToken)
{
    EXPECT_TRUE(UserInfo::NewPlayer());
    EXPECT_EQ(UserInfo::UserId(), "StringNew");
    UserInfo::SetUserToken("abc");
    UserInfo::SetUserId("17");
    EXPECT_FALSE(UserInfo::NewPlayer());
    EXPECT_EQ(store->GetString("PlayerInfoToken"), "abc");
    EXPECT_EQ(store->GetString("PlayerInfoId"), "17");
    EXPECT_EQ(UserInfo::EmailAccount(), "StringNew");
}

TEST_F(UserInfoTest, RewardRecordsReadByNameKeepDefaultsAndRefuseWrongTypes)
{
    auto r = nlohmann::json::parse(R"({"Id":5,"This":3,"Type":2,"Amount":50,"Multiple":4,"Need":true,"Next":9,"x":1})")
                 .get<UserInfo::PassRewardInfo>();
    EXPECT_EQ(r, (UserInfo::PassRewardInfo{5, 3, 2, 50, 4, true, 9}));
    auto w = nlohmann::json::parse(R"({"Index":7})").get<UserInfo::WheelRewardInfo>();
    // Index is the sixth member; the five absent ones stay at zero.
    EXPECT_EQ(w, (UserInfo::WheelRewardInfo{0, 0, 0, 0, 0, 7}));
    // 4294967296 is 2^32, which would wrap to 0 in 32 bits. nlohmann's own exceptions do not
    // derive from std::runtime_error, so the record reader has to raise these itself.
    for (const char* bad : {R"({"Id":"5"})", R"({"Id":1.5})", R"({"Id":4294967296})", R"({"Need":1})", "[1]"})
        EXPECT_THROW(nlohmann::json::parse(bad).get<UserInfo::PassRewardInfo>(), std::runtime_error) << bad;
}
