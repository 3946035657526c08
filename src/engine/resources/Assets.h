// The asset types the engine loads from the built-in resource store and from asset packs, and
// how each is made from bytes: pictures (Texture, needs a live Renderer; GrayTexture, the same
// picture in grey, for greyed-out buttons), sounds (AudioClip), particle models (EffectModel)
// and texts (TextAsset: JSON, XML, UI packages, anything else).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/particles/Particles.h"
#include "engine/render/Renderer.h"

namespace engine {

// Raw bytes of a resource, readable as text. Copyable (an instantiated copy is independent).
struct TextAsset {
    std::string name;
    std::vector<uint8_t> bytes;
    std::string text() const { return {bytes.begin(), bytes.end()}; }
};

// What an asset type is called in messages, and how it is decoded. Decode returns nullptr with
// error set (naming the asset) when the bytes are not such an asset.
template <class T>
struct AssetDecoder;

// A picture on the current renderer, or nullptr with error set.
inline TextureRef DecodePicture(const std::vector<uint8_t>& bytes, const std::string& name, std::string& error,
                                PictureFilter filter)
{
    Renderer* r = Renderer::Current();
    if (!r) {
        error = "no renderer to make picture '" + name + "' on";
        return nullptr;
    }
    return r->LoadTexture(bytes, name, &error, filter);
}

template <>
struct AssetDecoder<Texture> {
    static constexpr const char* Kind = "picture";
    static std::shared_ptr<Texture> Decode(std::vector<uint8_t> bytes, const std::string& name, std::string& error)
    {
        return DecodePicture(bytes, name, error, PictureFilter::None);
    }
};

// A picture decoded in grey (Renderer PictureFilter::Grayscale). Its own asset type, so a pack
// keeps the grey copy beside the colour one, each decoded once.
struct GrayTexture {
    TextureRef texture;
};

template <>
struct AssetDecoder<GrayTexture> {
    static constexpr const char* Kind = "picture";
    static std::shared_ptr<GrayTexture> Decode(std::vector<uint8_t> bytes, const std::string& name, std::string& error)
    {
        TextureRef t = DecodePicture(bytes, name, error, PictureFilter::Grayscale);
        return t ? std::make_shared<GrayTexture>(GrayTexture{std::move(t)}) : nullptr;
    }
};

template <>
struct AssetDecoder<AudioClip> {
    static constexpr const char* Kind = "sound";
    static std::shared_ptr<AudioClip> Decode(std::vector<uint8_t> bytes, const std::string& name, std::string& error)
    {
        return AudioClip::FromBytes(std::move(bytes), name, &error);
    }
};

template <>
struct AssetDecoder<EffectModel> {
    static constexpr const char* Kind = "effect model";
    static std::shared_ptr<EffectModel> Decode(std::vector<uint8_t> bytes, const std::string& name, std::string& error)
    {
        return EffectModel::Parse(std::string(bytes.begin(), bytes.end()), name, &error);
    }
};

template <>
struct AssetDecoder<TextAsset> {
    static constexpr const char* Kind = "text";
    static std::shared_ptr<TextAsset> Decode(std::vector<uint8_t> bytes, const std::string& name, std::string&)
    {
        return std::make_shared<TextAsset>(TextAsset{name, std::move(bytes)});
    }
};

}  // namespace engine
