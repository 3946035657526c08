// Particle models shown inside UI holders: a holder component (an "EffectCom") hosts an engine
// object with a ParticleEffect running a copy of a model from the "effects" pack, which follows
// the holder's first graph and draws above the UI. The engine object belongs to the holder's
// graph in spirit: it is destroyed when the holder is disposed (checked each time it replays).
// Main thread only.
#pragma once

#include <string>

#include "engine/Math.h"

namespace uikit {
class GComponent;
}

namespace stageeffects {
// Loads the model into the holder; false (logged) when the model or a graph is missing.
bool LoadModelEffect(uikit::GComponent& holder, const std::string& modelName);
// Restarts the holder's effect from its beginning (nothing when it has none).
void ReplayModelEffect(uikit::GComponent& holder);
// Where in the holder the effect is emitted (its host graph's position), so that a caller can put
// that point, not the holder's corner, where the effect belongs.
engine::Vec2 EmitterOffset(uikit::GComponent& holder);
}  // namespace stageeffects
