#include "game/stage/StagePictures.h"

#include "engine/resources/ResourceStore.h"
#include "game/infra/AssetBundleManager.h"
#include "uikit/UIRenderer.h"

namespace stagepictures {

namespace {
// The game's lookup in front of the one it replaces (the UI manager's, which knows the
// packages' own "res:" and "pack:" pictures), so the launch package keeps its pictures once the
// packs are in.
struct StageSource {
    std::function<engine::TextureRef(const std::string&)> before;

    engine::TextureRef operator()(const std::string& name) const
    {
        if (before)
            if (auto t = before(name))
                return t;
        if (engine::ResourceStore::Contains(name + ".png"))
            return engine::ResourceStore::Load<engine::Texture>(name + ".png");
        AssetBundleManager& packs = AssetBundleManager::Instance();
        if (const size_t slash = name.find('/'); slash != std::string::npos) {
            const std::string folder = name.substr(0, slash), rest = name.substr(slash + 1);
            if (folder == GameConfig::AB_gameback || folder == GameConfig::AB_effects)
                if (auto t = packs.LoadGameRes<engine::Texture>(folder, rest))
                    return t;
        }
        for (const auto* pack : {&packs.gamestageBundle(), &packs.menuBundle()})
            if (*pack)
                if (auto t = (*pack)->Load<engine::Texture>(name))
                    return t;
        return nullptr;
    }
};
}  // namespace

void Install()
{
    uikit::UIRenderer::ClearPictureCache();
    auto& source = uikit::UIRenderer::pictureSource;
    StageSource s;
    // Installed twice: keep the first one's predecessor rather than stacking lookups.
    s.before = source.target<StageSource>() ? source.target<StageSource>()->before : source;
    source = s;
}

}  // namespace stagepictures
