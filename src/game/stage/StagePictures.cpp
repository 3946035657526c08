#include "game/stage/StagePictures.h"

#include "engine/resources/ResourceStore.h"
#include "game/infra/AssetBundleManager.h"
#include "uikit/UIRenderer.h"

namespace stagepictures {

void Install()
{
    uikit::UIRenderer::ClearPictureCache();
    uikit::UIRenderer::pictureSource = [](const std::string& name) -> engine::TextureRef {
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
    };
}

}  // namespace stagepictures
