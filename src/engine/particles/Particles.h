// Particle effects as data. An effect model (JSON, "*.effect.json" in the effects pack) holds
// emitters; a ParticleEffect component runs a copy of a model on its scene object and draws it,
// either by itself in a renderer layer (at its object's position, in view units) or hosted by
// the UI, which calls Draw with the graph's placement. Main thread only.
//
// Coordinates are y-down view units; angles in degrees, 0 pointing right, turning clockwise.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/render/Renderer.h"

namespace engine {

struct FloatRange {
    float min = 0;
    float max = 0;
};

// A piecewise-linear curve over a particle's life (t 0 … 1); empty means constant 1.
struct LifeCurve {
    struct Key {
        float t = 0;
        float value = 1;
    };
    std::vector<Key> keys;
    float Evaluate(float t) const;
};

struct EmitterDesc {
    std::string name;
    // Picture of one particle: an entry name resolved by the effect's texture resolver, or one
    // of the built-in shapes "builtin:dot", "builtin:spark", "builtin:star", "builtin:ring",
    // "builtin:coin", "builtin:bill", "builtin:square".
    std::string texture = "builtin:dot";
    float delay = 0;         // seconds before the emitter starts
    float duration = 1;      // seconds of emission per cycle
    bool loop = false;       // emit again after duration
    float rate = 0;          // particles per second while emitting
    struct Burst {
        float time = 0;  // seconds into the cycle
        int count = 0;
    };
    std::vector<Burst> bursts;
    int maxParticles = 256;

    Vec2 offset;             // emitter position relative to the effect
    Vec2 spawnBox;           // particles start anywhere in a box of this size around the emitter
    float spawnRadius = 0;   // … or within this radius of it
    FloatRange lifetime{1, 1};
    FloatRange speed{100, 100};   // units per second
    FloatRange angle{0, 360};     // direction of motion
    Vec2 gravity;                 // units per second², y down
    float drag = 0;               // share of velocity lost per second
    FloatRange size{32, 32};      // start size in units
    FloatRange rotation{0, 0};    // start rotation
    FloatRange spin{0, 0};        // degrees per second
    bool alignToMotion = false;   // rotate with the direction of travel
    LifeCurve scaleOverLife;      // multiplies size
    LifeCurve alphaOverLife;      // multiplies alpha
    Color startColor = Color::White();
    Color endColor = Color::White();
    BlendMode blend = BlendMode::Alpha;
};

// A named set of emitters; copies are independent (an instantiated model is a copy).
struct EffectModel {
    std::string name;
    std::vector<EmitterDesc> emitters;
    float scale = 1;  // multiplies sizes, offsets, speeds and gravity

    // Parses a model from JSON; nullptr with *error (naming the model and the field) when malformed.
    static std::shared_ptr<EffectModel> Parse(const std::string& json, const std::string& name,
                                              std::string* error = nullptr);
    // Seconds until a non-looping model has emitted everything and its last particle died.
    float Duration() const;
};

// The picture behind one of the built-in particle shapes (made on the renderer on first use).
TextureRef BuiltinParticleTexture(Renderer& renderer, const std::string& name);

class ParticleEffect : public Component {
public:
    // How emitter texture names other than built-ins are turned into pictures (the game
    // resolves them through its resource lookup). Unresolved names draw a soft dot.
    using TextureResolver = std::function<TextureRef(const std::string& name)>;
    static void SetTextureResolver(TextureResolver resolver);

    void SetModel(std::shared_ptr<const EffectModel> model);
    const EffectModel* Model() const { return model.get(); }

    bool playOnStart = true;
    // True when a host (a UI graph) draws this effect; otherwise it draws itself in a renderer
    // layer at its object's world position.
    bool hosted = false;
    int layerOrder = 1000;
    float speedScale = 1;  // time multiplier

    void Play();            // restarts every emitter from time 0
    void Stop(bool clear);  // stops emitting; clear also removes living particles
    bool IsPlaying() const { return playing; }
    // True while anything is emitting or alive.
    bool IsAlive() const;
    size_t ParticleCount() const;

    // Advances the simulation (called by Update with the frame's game time).
    void Simulate(float seconds);
    // Draws the particles placed by m (the effect's origin at m's origin).
    void Draw(Renderer& renderer, const Affine2D& m, float alpha = 1.0f);

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    struct Particle {
        Vec2 pos, vel;
        float age = 0, life = 1, size = 1, rot = 0, spin = 0;
    };
    struct Runner {
        float time = 0;
        float emitCarry = 0;
        size_t nextBurst = 0;
        bool done = false;
        std::vector<Particle> particles;
        TextureRef texture;
        bool textureResolved = false;
    };
    // spread > 0: the particles were born evenly over the last `spread` seconds (aged to match).
    void Emit(const EmitterDesc& d, Runner& r, int count, float spread = 0);
    float Rand(FloatRange r);

    std::shared_ptr<const EffectModel> model;
    std::vector<Runner> runners;
    bool playing = false;
    int layerId = 0;
    Renderer* layerRenderer = nullptr;
    uint64_t rng = 0x9E3779B97F4A7C15ull;
    std::vector<Vertex> scratch;
};

}  // namespace engine
