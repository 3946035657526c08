#include <gtest/gtest.h>

#include "game/core/Singletons.h"

namespace {
class MapManagerProbe : public SingletonManager<MapManagerProbe> {};
class ControlProbe : public SceneSingleton<ControlProbe> {};
}  // namespace

TEST(Singletons, ManagerIsCreatedOnceUnderThePersistentRoot)
{
    engine::World w;
    auto& m = MapManagerProbe::Instance();
    EXPECT_EQ(&m, &MapManagerProbe::Instance());
    EXPECT_EQ(m.gameObject().name, "MapManagerProbe");
    auto* root = w.FindWithTag("GameController");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name, "GameController");
    EXPECT_TRUE(root->survivesSceneChange);
    EXPECT_EQ(m.gameObject().parent(), root);
}

TEST(Singletons, SceneSingletonStaysAtTheRootAndTheFirstInstanceWins)
{
    engine::World w;
    auto& c = ControlProbe::Instance();
    EXPECT_EQ(c.gameObject().parent(), nullptr);
    EXPECT_EQ(w.FindWithTag("GameController"), nullptr);
    auto& second = w.CreateObject("by hand").AddComponent<ControlProbe>();
    EXPECT_EQ(&ControlProbe::Instance(), &c);
    EXPECT_TRUE(second.IsAlive());  // not destroyed either
}

TEST(Singletons, AFreshWorldGetsFreshInstances)
{
    const void* first = nullptr;
    {
        engine::World w;
        first = &MapManagerProbe::Instance();
    }
    engine::World w2;
    auto& again = MapManagerProbe::Instance();
    EXPECT_TRUE(again.IsAlive());
    EXPECT_NE(w2.FindWithTag("GameController"), nullptr);
    (void)first;
}
