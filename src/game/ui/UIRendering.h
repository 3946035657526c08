// Draws the UI toolkit's root on a renderer: the root's pictures and texts go through it, and
// every frame the view follows the root's scale to the window. Main thread only.
#pragma once

namespace engine {
class World;
class Renderer;
}  // namespace engine

namespace uirendering {
// Attaches the UI to renderer (null: nothing is drawn, e.g. headless without pictures).
void Attach(engine::World& world, engine::Renderer* renderer);
}  // namespace uirendering
