/*
 * Holds a non-owning pointer to the installed views; Get falls back to a plain ModelViews while it
 * is null.
 */
#include "game/playerdata/PlayerDataViews.h"

namespace {
ModelViews nothing;
ModelViews* installed = nullptr;
}  // namespace

ModelViews& ModelViews::Get() { return installed ? *installed : nothing; }

ModelViews* ModelViews::Install(ModelViews* views)
{
    ModelViews* previous = installed;
    // Installing null brings the fallback back.
    installed = views;
    return previous;
}
