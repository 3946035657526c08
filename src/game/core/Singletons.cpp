#include "game/core/Singletons.h"

namespace singletons {

void AttachToGameController(engine::Component& c)
{
    auto& world = c.world();
    engine::GameObject* root = world.FindWithTag("GameController");
    if (!root) {
        root = &world.CreateObject("GameController");
        root->tag = "GameController";
        root->survivesSceneChange = true;
    }
    c.gameObject().SetParent(root, false);
    auto& t = c.transform();
    t.localPosition = engine::Vec3::Zero();
    t.localScale = engine::Vec3::One();
    t.localEulerAngles = engine::Vec3::Zero();
}

}  // namespace singletons
