/*
 * Hosts particle effects inside UI components through the holder's first graph. LoadModelEffect
 * attaches an engine object carrying the model but leaves it silent; ReplayModelEffect starts it,
 * and EmitterOffset tells callers where in the holder it sits.
 */
#include "game/stage/StageEffects.h"

#include "engine/World.h"
#include "engine/particles/Particles.h"
#include "game/core/GameConfig.h"
#include "game/infra/ResourceManager.h"
#include "game/infra/Dbg.h"
#include "uikit/GComponent.h"
#include "uikit/GImage.h"

namespace stageeffects {
namespace {

uikit::GGraph* HostGraph(uikit::GComponent& holder)
{
    // Looks at direct children only and takes the first graph, so child order in the holder
    // decides which one hosts the effect.
    for (auto& c : holder.Children())
        if (auto* g = dynamic_cast<uikit::GGraph*>(c.get()))
            return g;
    return nullptr;
}

}  // namespace

bool LoadModelEffect(uikit::GComponent& holder, const std::string& modelName)
{
    uikit::GGraph* graph = HostGraph(holder);
    if (!graph) {
        Dbg::LogError("LoadModel_Effect: " + holder.name + " has no graph to host " + modelName);
        return false;
    }
    auto model = ResourceManager::LoadResource<engine::EffectModel>(GameConfig::AB_effects, modelName);
    if (!model) {
        Dbg::LogError("LoadModel_Effect: no effect model " + modelName);
        return false;
    }
    // The old object is destroyed only once the new model has loaded; a failed load leaves the
    // previous effect in place.
    if (engine::GameObject* old = graph->nativeObject())
        old->Destroy();
    engine::GameObject& obj = engine::World::Current().CreateObject(modelName);
    auto& effect = obj.AddComponent<engine::ParticleEffect>();
    effect.SetModel(model);
    // Loading must not show anything yet; playing is left to ReplayModelEffect.
    effect.playOnStart = false;
    graph->SetNativeObject(&obj);
    return true;
}

void ReplayModelEffect(uikit::GComponent& holder)
{
    uikit::GGraph* graph = HostGraph(holder);
    engine::GameObject* obj = graph ? graph->nativeObject() : nullptr;
    if (!obj)
        return;
    graph->SyncNative();
    if (auto* effect = obj->GetComponent<engine::ParticleEffect>())
        effect->Play();
}

engine::Vec2 EmitterOffset(uikit::GComponent& holder)
{
    uikit::GGraph* graph = HostGraph(holder);
    // Without a graph the middle of the holder stands in: a 200 by 100 holder gives (100, 50).
    return graph ? graph->xy() : engine::Vec2{holder.width() * 0.5f, holder.height() * 0.5f};
}

}  // namespace stageeffects
