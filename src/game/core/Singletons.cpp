/*
 * Finds or creates the tagged root object and hangs components under it; the first attachment
 * creates the root and later ones share it.
 */
#include "game/core/Singletons.h"

namespace singletons {

engine::GameObject& GameControllerRoot(engine::World& world)
{
    if (engine::GameObject* root = world.FindWithTag("GameController"))
        return *root;
    auto& root = world.CreateObject("GameController");
    // FindWithTag matches this tag; without it the next call would create another root.
    root.tag = "GameController";
    root.survivesSceneChange = true;
    return root;
}

void AttachToGameController(engine::Component& c)
{
    // Extensions::ResetParent(child, root, true), spelt out: the helpers sit a layer above.
    engine::Transform& t = c.transform();
    t.SetParent(&GameControllerRoot(c.world()).transform(), false);
    t.localPosition = engine::Vec3::Zero();
    t.localScale = engine::Vec3::One();
    t.localEulerAngles = engine::Vec3::Zero();
}

}  // namespace singletons
