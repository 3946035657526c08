// The managers take their per-frame step in the written order, whichever came into being first.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/World.h"
#include "game/infra/TimerManager.h"
#include "game/level/ControlManager.h"
#include "game/level/GameManager.h"
#include "game/playerdata/PlayerDataManager.h"
#include "game/stage/LineDrawer.h"
#include "game/ui/UIManager.h"

namespace {

// The position of each component of the pass among the managers asked for.
template <class... Managers>
std::vector<int> Positions(const engine::World& world, Managers&... managers)
{
    // A manager missing from the pass gets the index pass.size(), because std::find then returns
    // end(). Results follow the order of the arguments, not that of the pass.
    const auto& pass = world.ComponentsInUpdateOrder();
    std::vector<int> at;
    for (const engine::Component* m : {static_cast<const engine::Component*>(&managers)...})
        at.push_back(static_cast<int>(std::find(pass.begin(), pass.end(), m) - pass.begin()));
    return at;
}

}  // namespace

// Both rounds build a fresh world and differ only in the order of the first Instance() calls.
// Positions gets its arguments in the written order each time, so the indices must rise whichever
// manager was made first.
TEST(FrameOrder, TheManagersStepInTheWrittenOrderWhateverOrderTheyWereMadeIn)
{
    for (bool reversed : {false, true}) {
        engine::World world(engine::WorldOptions{true, 1.0 / 60.0, true, 1});
        // Being made before the managers, it would come first in a pass that simply followed
        // creation order. It is the last argument to Positions, so its index must exceed theirs.
        auto& other = world.CreateObject("Effect").AddComponent<engine::Component>();  // made first, steps last
        std::vector<int> at;
        if (reversed) {
            auto& ui = UIManager::Instance();
            auto& lines = LineDrawer::Instance();
            auto& control = ControlManager::Instance();
            auto& game = GameManager::Instance();
            auto& data = PlayerDataManager::Instance();
            auto& timers = TimerManager::Instance();
            at = Positions(world, timers, data, game, control, lines, ui, other);
        } else {
            auto& timers = TimerManager::Instance();
            auto& data = PlayerDataManager::Instance();
            auto& game = GameManager::Instance();
            auto& control = ControlManager::Instance();
            auto& lines = LineDrawer::Instance();
            auto& ui = UIManager::Instance();
            at = Positions(world, timers, data, game, control, lines, ui, other);
        }
        EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << (reversed ? "made in reverse" : "made in order");
        // is_sorted accepts equal neighbours, so two components absent from the pass, both at
        // pass.size(), would slip through without this check.
        EXPECT_EQ(std::adjacent_find(at.begin(), at.end()), at.end());
    }
}
