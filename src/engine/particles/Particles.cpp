#include "engine/particles/Particles.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "engine/JsonDepth.h"

namespace engine {

namespace {
constexpr float kPi = 3.14159265358979f;
ParticleEffect::TextureResolver gResolver;

Color LerpColor(Color a, Color b, float t)
{
    return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}

// --- JSON reading with errors that name the field ---
struct ParseError {
    std::string what;
};

using json = nlohmann::json;

float Num(const json& j, const char* key, float def, const std::string& path)
{
    if (!j.contains(key))
        return def;
    if (!j[key].is_number())
        throw ParseError{path + key + " must be a number"};
    return j[key].get<float>();
}

FloatRange Range(const json& j, const char* key, FloatRange def, const std::string& path)
{
    if (!j.contains(key))
        return def;
    const json& v = j[key];
    if (v.is_number())
        return {v.get<float>(), v.get<float>()};
    if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number())
        return {v[0].get<float>(), v[1].get<float>()};
    throw ParseError{path + key + " must be a number or [min, max]"};
}

Vec2 Vec(const json& j, const char* key, Vec2 def, const std::string& path)
{
    if (!j.contains(key))
        return def;
    const json& v = j[key];
    if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number())
        return {v[0].get<float>(), v[1].get<float>()};
    throw ParseError{path + key + " must be [x, y]"};
}

Color Col(const json& j, const char* key, Color def, const std::string& path)
{
    if (!j.contains(key))
        return def;
    const json& v = j[key];
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        if (!s.empty() && s[0] == '#')
            s.erase(0, 1);
        if ((s.size() == 6 || s.size() == 8) && s.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos)
            return Color::FromHex(static_cast<uint32_t>(std::stoul(s, nullptr, 16)), s.size() == 8);
    }
    if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
        Color c{v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v.size() == 4 ? v[3].get<float>() : 1.0f};
        return c;
    }
    throw ParseError{path + key + " must be \"#RRGGBB[AA]\" or [r, g, b(, a)]"};
}

LifeCurve Curve(const json& j, const char* key, const std::string& path)
{
    LifeCurve c;
    if (!j.contains(key))
        return c;
    const json& v = j[key];
    if (v.is_number()) {
        c.keys = {{0, v.get<float>()}};
        return c;
    }
    if (!v.is_array())
        throw ParseError{path + key + " must be a number or [[t, value], …]"};
    for (auto& k : v) {
        if (!k.is_array() || k.size() != 2 || !k[0].is_number() || !k[1].is_number())
            throw ParseError{path + key + " must be a number or [[t, value], …]"};
        c.keys.push_back({k[0].get<float>(), k[1].get<float>()});
    }
    std::sort(c.keys.begin(), c.keys.end(), [](auto& a, auto& b) { return a.t < b.t; });
    return c;
}

// --- built-in shapes ---
std::vector<uint8_t> MakeShape(const std::string& name, int n)
{
    std::vector<uint8_t> px(static_cast<size_t>(n) * n * 4, 0);
    auto put = [&](int x, int y, float r, float g, float b, float a) {
        uint8_t* p = &px[(static_cast<size_t>(y) * n + x) * 4];
        p[0] = static_cast<uint8_t>(std::clamp(r, 0.0f, 1.0f) * 255);
        p[1] = static_cast<uint8_t>(std::clamp(g, 0.0f, 1.0f) * 255);
        p[2] = static_cast<uint8_t>(std::clamp(b, 0.0f, 1.0f) * 255);
        p[3] = static_cast<uint8_t>(std::clamp(a, 0.0f, 1.0f) * 255);
    };
    const float c = (n - 1) * 0.5f;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float dx = (x - c) / c, dy = (y - c) / c;
            const float d = std::sqrt(dx * dx + dy * dy);
            const float edge = std::clamp((1.0f - d) * n * 0.25f, 0.0f, 1.0f);  // anti-aliased disc
            if (name == "builtin:dot") {
                const float a = std::pow(std::clamp(1.0f - d, 0.0f, 1.0f), 1.6f);
                put(x, y, 1, 1, 1, a);
            } else if (name == "builtin:spark") {
                const float arms = std::max(std::exp(-std::fabs(dx) * 14) * (1 - std::fabs(dy)),
                                            std::exp(-std::fabs(dy) * 14) * (1 - std::fabs(dx)));
                const float core = std::pow(std::clamp(1.0f - d * 1.6f, 0.0f, 1.0f), 2.0f);
                put(x, y, 1, 1, 1, std::clamp(arms + core, 0.0f, 1.0f));
            } else if (name == "builtin:star") {
                // A five-pointed star: radius varies with the angle between 0.45 and 1.
                const float ang = std::atan2(dy, dx) + kPi / 2;
                const float k = std::fabs(std::fmod(ang * 5 / (2 * kPi) + 100.0f, 1.0f) - 0.5f) * 2;  // 1 at tips
                const float rad = 0.45f + 0.5f * std::pow(k, 2.2f);
                const float a = std::clamp((rad - d) * n * 0.3f, 0.0f, 1.0f);
                put(x, y, 1, 1, 1, a);
            } else if (name == "builtin:ring") {
                const float a = std::clamp(1.0f - std::fabs(d - 0.8f) * 8, 0.0f, 1.0f);
                put(x, y, 1, 1, 1, a);
            } else if (name == "builtin:coin") {
                const float rim = d > 0.78f ? 0.75f : 1.0f;
                const float shine = 0.85f + 0.15f * (-dx - dy) * 0.5f;
                const float mark = (std::fabs(dx) < 0.12f && std::fabs(dy) < 0.45f) ? 0.8f : 1.0f;
                put(x, y, 1.0f * rim * shine * mark, 0.80f * rim * shine * mark, 0.22f * rim * mark, edge);
            } else if (name == "builtin:bill") {
                const bool inside = std::fabs(dx) < 0.95f && std::fabs(dy) < 0.5f;
                if (!inside)
                    continue;
                const bool border = std::fabs(dx) > 0.82f || std::fabs(dy) > 0.38f;
                const float oval = std::sqrt(dx * dx * 4 + dy * dy * 9);
                const float g = border ? 0.55f : (oval < 0.9f ? 0.78f : 0.68f);
                put(x, y, g * 0.45f, g, g * 0.5f, 1);
            } else {  // builtin:square and anything unknown
                put(x, y, 1, 1, 1, 1);
            }
        }
    return px;
}
}  // namespace

float LifeCurve::Evaluate(float t) const
{
    if (keys.empty())
        return 1.0f;
    if (t <= keys.front().t)
        return keys.front().value;
    for (size_t i = 1; i < keys.size(); ++i)
        if (t <= keys[i].t) {
            const float span = keys[i].t - keys[i - 1].t;
            const float u = span > 0 ? (t - keys[i - 1].t) / span : 1.0f;
            return Lerp(keys[i - 1].value, keys[i].value, u);
        }
    return keys.back().value;
}

std::shared_ptr<EffectModel> EffectModel::Parse(const std::string& text, const std::string& name, std::string* error)
{
    auto fail = [&](const std::string& why) {
        if (error)
            *error = "effect model '" + name + "': " + why;
        return std::shared_ptr<EffectModel>();
    };
    if (jsondepth::TooDeep(text))
        return fail("nested too deeply");
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded())
        return fail("not valid JSON");
    if (!j.is_object() || !j.contains("emitters") || !j["emitters"].is_array())
        return fail("needs an \"emitters\" array");
    auto m = std::make_shared<EffectModel>();
    m->name = j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : name;
    try {
        m->scale = Num(j, "scale", 1, "");
        int i = 0;
        for (const json& e : j["emitters"]) {
            const std::string path = "emitters[" + std::to_string(i++) + "].";
            if (!e.is_object())
                throw ParseError{path.substr(0, path.size() - 1) + " must be an object"};
            EmitterDesc d;
            if (e.contains("name"))
                d.name = e["name"].is_string() ? e["name"].get<std::string>() : throw ParseError{path + "name must be text"};
            if (e.contains("texture"))
                d.texture = e["texture"].is_string() ? e["texture"].get<std::string>()
                                                     : throw ParseError{path + "texture must be text"};
            d.delay = Num(e, "delay", 0, path);
            d.duration = Num(e, "duration", 1, path);
            if (e.contains("loop"))
                d.loop = e["loop"].is_boolean() ? e["loop"].get<bool>() : throw ParseError{path + "loop must be true or false"};
            d.rate = Num(e, "rate", 0, path);
            if (e.contains("bursts")) {
                if (!e["bursts"].is_array())
                    throw ParseError{path + "bursts must be an array"};
                for (const json& b : e["bursts"]) {
                    if (!b.is_object())
                        throw ParseError{path + "bursts must hold {time, count} objects"};
                    d.bursts.push_back({Num(b, "time", 0, path + "bursts."),
                                        static_cast<int>(Num(b, "count", 0, path + "bursts."))});
                }
                std::sort(d.bursts.begin(), d.bursts.end(), [](auto& a, auto& b) { return a.time < b.time; });
            }
            d.maxParticles = static_cast<int>(Num(e, "maxParticles", 256, path));
            d.offset = Vec(e, "offset", {}, path);
            d.spawnBox = Vec(e, "spawnBox", {}, path);
            d.spawnRadius = Num(e, "spawnRadius", 0, path);
            d.lifetime = Range(e, "lifetime", {1, 1}, path);
            d.speed = Range(e, "speed", {100, 100}, path);
            d.angle = Range(e, "angle", {0, 360}, path);
            d.gravity = Vec(e, "gravity", {}, path);
            d.drag = Num(e, "drag", 0, path);
            d.size = Range(e, "size", {32, 32}, path);
            d.rotation = Range(e, "rotation", {0, 0}, path);
            d.spin = Range(e, "spin", {0, 0}, path);
            if (e.contains("alignToMotion"))
                d.alignToMotion = e["alignToMotion"].is_boolean() ? e["alignToMotion"].get<bool>()
                                                                  : throw ParseError{path + "alignToMotion must be true or false"};
            d.scaleOverLife = Curve(e, "scaleOverLife", path);
            d.alphaOverLife = Curve(e, "alphaOverLife", path);
            d.startColor = Col(e, "startColor", Color::White(), path);
            d.endColor = Col(e, "endColor", d.startColor, path);
            if (e.contains("blend")) {
                const std::string b = e["blend"].is_string() ? e["blend"].get<std::string>() : "";
                if (b == "additive")
                    d.blend = BlendMode::Additive;
                else if (b != "alpha")
                    throw ParseError{path + "blend must be \"alpha\" or \"additive\""};
            }
            if (d.duration <= 0 || d.lifetime.min <= 0 || d.lifetime.max < d.lifetime.min)
                throw ParseError{path + "duration and lifetime must be positive (lifetime min ≤ max)"};
            if (d.maxParticles < 1 || d.maxParticles > 10000)
                throw ParseError{path + "maxParticles must be 1 … 10000"};
            m->emitters.push_back(std::move(d));
        }
    } catch (const ParseError& e) {
        return fail(e.what);
    } catch (const json::exception& e) {
        return fail(e.what());
    }
    return m;
}

float EffectModel::Duration() const
{
    float t = 0;
    for (auto& e : emitters) {
        float last = e.rate > 0 ? e.duration : 0;
        for (auto& b : e.bursts)
            last = std::max(last, b.time);
        t = std::max(t, e.delay + last + e.lifetime.max);
    }
    return t;
}

TextureRef BuiltinParticleTexture(Renderer& renderer, const std::string& name)
{
    static std::map<std::string, TextureRef> cache;
    static Renderer* owner = nullptr;
    if (owner != &renderer) {
        cache.clear();
        owner = &renderer;
    }
    auto& t = cache[name];
    if (!t || !t->Native()) {
        const int n = 64;
        auto px = MakeShape(name, n);
        t = renderer.CreateTexture(n, n, px.data(), name);
    }
    return t;
}

// --- the component ---

void ParticleEffect::SetTextureResolver(TextureResolver resolver) { gResolver = std::move(resolver); }

void ParticleEffect::SetModel(std::shared_ptr<const EffectModel> m)
{
    model = std::move(m);
    runners.assign(model ? model->emitters.size() : 0, Runner{});
    playing = false;
}

float ParticleEffect::Rand(FloatRange r)
{
    // xorshift64*: cheap, deterministic per effect.
    rng ^= rng >> 12;
    rng ^= rng << 25;
    rng ^= rng >> 27;
    const float u = static_cast<float>((rng * 2685821657736338717ull) >> 40) / static_cast<float>(1ull << 24);
    return r.min + (r.max - r.min) * u;
}

void ParticleEffect::Play()
{
    if (!model)
        return;
    runners.assign(model->emitters.size(), Runner{});
    playing = true;
}

void ParticleEffect::Stop(bool clear)
{
    playing = false;
    for (auto& r : runners) {
        r.done = true;
        if (clear)
            r.particles.clear();
    }
}

bool ParticleEffect::IsAlive() const
{
    if (playing)
        for (auto& r : runners)
            if (!r.done)
                return true;
    return ParticleCount() > 0;
}

size_t ParticleEffect::ParticleCount() const
{
    size_t n = 0;
    for (auto& r : runners)
        n += r.particles.size();
    return n;
}

void ParticleEffect::Emit(const EmitterDesc& d, Runner& r, int count, float spread)
{
    const float k = model->scale;
    for (int i = 0; i < count && static_cast<int>(r.particles.size()) < d.maxParticles; ++i) {
        Particle p;
        p.pos = d.offset * k;
        if (d.spawnRadius > 0) {
            const float a = Rand({0, 2 * kPi}), rr = d.spawnRadius * std::sqrt(Rand({0, 1}));
            p.pos = p.pos + Vec2{std::cos(a) * rr, std::sin(a) * rr} * k;
        }
        if (d.spawnBox.x > 0 || d.spawnBox.y > 0)
            p.pos = p.pos + Vec2{Rand({-0.5f, 0.5f}) * d.spawnBox.x, Rand({-0.5f, 0.5f}) * d.spawnBox.y} * k;
        const float ang = Rand(d.angle) * kPi / 180.0f, sp = Rand(d.speed) * k;
        p.vel = {std::cos(ang) * sp, std::sin(ang) * sp};
        p.life = Rand(d.lifetime);
        p.size = Rand(d.size) * k;
        p.rot = Rand(d.rotation);
        p.spin = Rand(d.spin);
        if (spread > 0 && count > 1) {
            // Born earlier within a long step: catch up with the time since.
            p.age = spread * static_cast<float>(count - 1 - i) / static_cast<float>(count);
            if (p.age >= p.life)
                continue;
            p.vel = p.vel + d.gravity * (k * p.age);
            p.pos = p.pos + p.vel * p.age;
            p.rot += p.spin * p.age;
        }
        r.particles.push_back(p);
    }
}

void ParticleEffect::Simulate(float dt)
{
    if (!model || dt <= 0)
        return;
    const float k = model->scale;
    for (size_t i = 0; i < runners.size(); ++i) {
        const EmitterDesc& d = model->emitters[i];
        Runner& r = runners[i];
        // Age and move the living first, so a particle born this step starts at its origin.
        for (auto& p : r.particles) {
            p.age += dt;
            p.vel = p.vel + d.gravity * (k * dt);
            if (d.drag > 0)
                p.vel = p.vel * std::max(0.0f, 1.0f - d.drag * dt);
            p.pos = p.pos + p.vel * dt;
            p.rot += p.spin * dt;
        }
        std::erase_if(r.particles, [](const Particle& p) { return p.age >= p.life; });
        if (!playing || r.done)
            continue;
        const float before = r.time;
        r.time += dt;
        const float local = r.time - d.delay;
        if (local < 0)
            continue;
        const float localBefore = std::max(0.0f, before - d.delay);
        while (r.nextBurst < d.bursts.size() && d.bursts[r.nextBurst].time <= local) {
            Emit(d, r, d.bursts[r.nextBurst].count);
            ++r.nextBurst;
        }
        if (d.rate > 0) {
            const float emitEnd = std::min(local, d.duration);
            const float span = std::max(0.0f, emitEnd - std::min(localBefore, d.duration));
            r.emitCarry += span * d.rate;
            const int n = static_cast<int>(r.emitCarry);
            r.emitCarry -= n;
            Emit(d, r, n, span);
        }
        if (local >= d.duration) {
            if (d.loop) {
                r.time = d.delay + std::fmod(local, d.duration);
                r.nextBurst = 0;
                while (r.nextBurst < d.bursts.size() && d.bursts[r.nextBurst].time <= r.time - d.delay) {
                    Emit(d, r, d.bursts[r.nextBurst].count);
                    ++r.nextBurst;
                }
            } else {
                r.done = true;
            }
        }
    }
    if (playing) {
        bool any = false;
        for (auto& r : runners)
            any |= !r.done;
        playing = any;
    }
}

void ParticleEffect::Draw(Renderer& renderer, const Affine2D& m, float alpha)
{
    if (!model)
        return;
    for (size_t i = 0; i < runners.size(); ++i) {
        const EmitterDesc& d = model->emitters[i];
        Runner& r = runners[i];
        if (r.particles.empty())
            continue;
        if (!r.textureResolved || (r.texture && !r.texture->Native())) {
            r.textureResolved = true;
            if (d.texture.starts_with("builtin:"))
                r.texture = BuiltinParticleTexture(renderer, d.texture);
            else if (gResolver)
                r.texture = gResolver(d.texture);
            if (!r.texture) {
                Log::Warning("effect '" + model->name + "': no picture '" + d.texture + "', drawing dots");
                r.texture = BuiltinParticleTexture(renderer, "builtin:dot");
            }
        }
        scratch.clear();
        for (auto& p : r.particles) {
            const float t = std::clamp(p.age / p.life, 0.0f, 1.0f);
            const float half = p.size * d.scaleOverLife.Evaluate(t) * 0.5f;
            if (half <= 0)
                continue;
            Color c = LerpColor(d.startColor, d.endColor, t);
            c.a *= d.alphaOverLife.Evaluate(t) * alpha;
            if (c.a <= 0.002f)
                continue;
            float rot = p.rot;
            if (d.alignToMotion)
                rot += std::atan2(p.vel.y, p.vel.x) * 180.0f / kPi;
            const Affine2D q = m * Affine2D::Translate(p.pos) * Affine2D::Rotate(rot);
            const Vertex a{q.Apply({-half, -half}), c, {0, 0}}, b{q.Apply({half, -half}), c, {1, 0}},
                e{q.Apply({half, half}), c, {1, 1}}, f{q.Apply({-half, half}), c, {0, 1}};
            scratch.insert(scratch.end(), {a, b, e, a, e, f});
        }
        renderer.DrawTriangles(scratch, r.texture.get(), d.blend);
    }
}

void ParticleEffect::Start()
{
    rng ^= reinterpret_cast<uintptr_t>(this) * 0x9E3779B97F4A7C15ull;
    if (World::HasCurrent() && world().Options().seeded)
        rng = 0x9E3779B97F4A7C15ull ^ (world().Options().seed + 1) * 0xBF58476D1CE4E5B9ull;
    if (playOnStart && !playing && ParticleCount() == 0)
        Play();
    if (!hosted)
        if (Renderer* r = Renderer::Current()) {
            layerRenderer = r;
            layerId = r->AddLayer(layerOrder, [this](Renderer& rr) {
                if (!IsActiveAndEnabled() || hosted)
                    return;
                const Vec3 p = transform().position();
                const Vec2 s = transform().LossyScale();
                Draw(rr, Affine2D::Translate({p.x, p.y}) * Affine2D::Rotate(transform().WorldRotationZ()) *
                             Affine2D::Scale(s));
            });
        }
}

void ParticleEffect::Update() { Simulate(static_cast<float>(world().clock().DeltaTime()) * speedScale); }

void ParticleEffect::OnDestroy()
{
    if (layerRenderer && layerId && Renderer::Current() == layerRenderer)
        layerRenderer->RemoveLayer(layerId);
    layerId = 0;
}

}  // namespace engine
