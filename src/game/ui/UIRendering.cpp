/*
 * Hands the renderer to the toolkit once, then re-reads the root's scale in a LateUpdate hook.
 */
#include "game/ui/UIRendering.h"

#include "engine/World.h"
#include "engine/render/Renderer.h"
#include "uikit/GRoot.h"
#include "uikit/UIRenderer.h"

namespace uirendering {

void Attach(engine::World& world, engine::Renderer* renderer)
{
    if (!renderer)
        return;
    uikit::UIRenderer::Attach(*renderer);
    // The hook keeps the raw pointer, so renderer must outlive it.
    world.AddFrameHook(engine::FramePhase::LateUpdate, [renderer] {
        const float s = uikit::GRoot::Instance().contentScaleFactor();
        renderer->SetViewTransform(engine::Affine2D::Scale({s, s}));
    });
}

}  // namespace uirendering
