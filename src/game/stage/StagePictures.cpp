#include "game/stage/StagePictures.h"

#include "engine/resources/ResourceStore.h"
#include "game/infra/AssetBundleManager.h"
#include "uikit/UIRenderer.h"

namespace stagepictures {

namespace {
engine::TextureRef TextureOf(const std::shared_ptr<engine::Texture>& t) { return t; }
engine::TextureRef TextureOf(const std::shared_ptr<engine::GrayTexture>& g) { return g ? g->texture : nullptr; }

// The game's lookup in front of the one it replaces (the UI manager's, which knows the
// packages' own "res:" and "pack:" pictures), so the launch package keeps its pictures once the
// packs are in. T is the asset read: engine::Texture, or engine::GrayTexture for the grey copies.
template <class T>
struct StageSource {
    std::function<engine::TextureRef(const std::string&)> before;

    engine::TextureRef operator()(const std::string& name) const
    {
        if (before)
            if (auto t = before(name))
                return t;
        if (engine::ResourceStore::Contains(name + ".png"))
            return TextureOf(engine::ResourceStore::Load<T>(name + ".png"));
        AssetBundleManager& packs = AssetBundleManager::Instance();
        if (const size_t slash = name.find('/'); slash != std::string::npos) {
            const std::string folder = name.substr(0, slash), rest = name.substr(slash + 1);
            if (folder == GameConfig::AB_gameback || folder == GameConfig::AB_effects)
                if (auto t = TextureOf(packs.LoadGameRes<T>(folder, rest)))
                    return t;
        }
        for (const auto* pack : {&packs.gamestageBundle(), &packs.menuBundle()})
            if (*pack)
                if (auto t = TextureOf((*pack)->template Load<T>(name)))
                    return t;
        return nullptr;
    }
};

template <class T>
void InstallSource(std::function<engine::TextureRef(const std::string&)>& source)
{
    StageSource<T> s;
    // Installed twice: keep the first one's predecessor rather than stacking lookups.
    s.before = source.template target<StageSource<T>>() ? source.template target<StageSource<T>>()->before : source;
    source = s;
}
}  // namespace

void Install()
{
    uikit::UIRenderer::ClearPictureCache();
    InstallSource<engine::Texture>(uikit::UIRenderer::pictureSource);
    InstallSource<engine::GrayTexture>(uikit::UIRenderer::grayPictureSource);
}

}  // namespace stagepictures
