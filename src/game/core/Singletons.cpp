#include "game/core/Singletons.h"

#include "game/infra/Extensions.h"

namespace singletons {

engine::GameObject& GameControllerRoot(engine::World& world)
{
    if (engine::GameObject* root = world.FindWithTag("GameController"))
        return *root;
    auto& root = world.CreateObject("GameController");
    root.tag = "GameController";
    root.survivesSceneChange = true;
    return root;
}

void AttachToGameController(engine::Component& c)
{
    Extensions::ResetParent(c.transform(), GameControllerRoot(c.world()).transform(), true);
}

}  // namespace singletons
