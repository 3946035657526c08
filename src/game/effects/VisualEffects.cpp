/*
 * Holds independent components that share no state with each other. The image cycler and the
 * spinner advance in Update on game time, and the typewriter on unscaled time, so it does not
 * follow the game's time scale. The camera sizer and the particle re-binder do their work once,
 * while delayed destruction waits in a routine.
 */
#include "game/effects/VisualEffects.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/particles/Particles.h"

void CameraScaler::Awake()
{
    targetCamera = gameObject().GetComponent<OrthoCamera>();
    if (!targetCamera)
        return;
    const engine::Vec2 screen = world().input().screenSize;
    // A width of 0 would divide by zero, so the camera then keeps the size it had.
    if (screen.x > 0)
        targetCamera->orthographicSize = screen.y * 5.4f / screen.x;
}

void RotateAndFlyImage::Start()
{
    if (sprites.empty())
        return;
    index = engine::RandomRange(0, static_cast<int>(sprites.size()));
    if (show)
        show(sprites[static_cast<size_t>(index)]);
}

void RotateAndFlyImage::Update()
{
    if (sprites.empty())
        return;
    rotateTime += engine::Time::deltaTime();
    if (rotateTime > interval) {
        index = (index + 1) % static_cast<int>(sprites.size());
        if (show)
            show(sprites[static_cast<size_t>(index)]);
        // Leftover time is dropped, so a frame advances by one picture at most: with an interval
        // of 0.1 s, a frame of 0.25 s still moves on by one.
        rotateTime = 0;
    }
}

void RotateAnimation::Update()
{
    // At speed 100 a clockwise frame of 0.02 s turns the object by -2 degrees.
    const float delta = speed * engine::Time::deltaTime() * (direction == Direction::Anticlockwise ? 1.0f : -1.0f);
    engine::Vec3& e = transform().localEulerAngles;
    (axis == Axis::X ? e.x : axis == Axis::Y ? e.y : e.z) += delta;
}

void TypewriterEffect::Set(const std::string& s)
{
    shown = s;
    if (setText)
        setText(shown);
}

void TypewriterEffect::Show(const std::string& text, std::function<void()> finish, int32_t perSecond)
{
    fullText = text;
    onFinish = std::move(finish);
    charsPerSecond = std::max(1, perSecond);
    chars.clear();
    for (size_t i = 0; i < text.size();) {
        size_t n = 1;
        // The lead byte gives the length of a UTF-8 character: 0xE4 means 3 bytes. If the text
        // ends in the middle of a character, substr takes just the bytes that are left.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0xF0)
            n = 4;
        else if (c >= 0xE0)
            n = 3;
        else if (c >= 0xC0)
            n = 2;
        chars.push_back(text.substr(i, n));
        i += n;
    }
    elapsed = 0;
    isTyping = true;
    Set("");
}

void TypewriterEffect::FinishType()
{
    if (!isTyping)
        return;
    // Cleared before the callback, so a FinishType call made from inside it returns at once.
    isTyping = false;
    elapsed = 0;
    Set(fullText);
    if (onFinish)
        onFinish();
}

void TypewriterEffect::Update()
{
    if (!isTyping)
        return;
    const auto n = static_cast<size_t>(elapsed * static_cast<float>(charsPerSecond));
    // Strictly greater, so the full text stands for one more step before the callback. Three
    // characters at 10 per second are all visible from 0.3 s and finish at about 0.4 s; an empty
    // text finishes after about 0.1 s.
    if (n > chars.size()) {
        FinishType();
        return;
    }
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += chars[i];
    Set(s);
    elapsed += engine::Time::unscaledDeltaTime();
}

void DelayDestroy::Init(float seconds, std::function<void()> destroyed)
{
    onDestroy = std::move(destroyed);
    StartRoutine(Later(seconds), "DelayDestroy");
}

engine::Routine DelayDestroy::Later(float seconds)
{
    co_await engine::WaitForSeconds(seconds);
    gameObject().Destroy();
}

void DelayDestroy::OnDestroy()
{
    if (onDestroy)
        onDestroy();
}

namespace {
void CollectEffects(engine::GameObject& o, std::vector<engine::ParticleEffect*>& out)
{
    for (auto* e : o.GetComponents<engine::ParticleEffect>())
        out.push_back(e);
    for (engine::GameObject* c : o.children())
        CollectEffects(*c, out);
}
}  // namespace

void ReLoadShader::Start()
{
    std::vector<engine::ParticleEffect*> effects;
    CollectEffects(gameObject(), effects);
    for (engine::ParticleEffect* e : effects) {
        if (!e->Model())
            continue;
        // The blend is changed on a copy, so other holders of the same model keep theirs. Any
        // other ShanderName leaves the blends as they were.
        auto copy = std::make_shared<engine::EffectModel>(*e->Model());
        if (ShanderName == "Additive" || ShanderName == "Alpha")
            for (auto& em : copy->emitters)
                em.blend = ShanderName == "Additive" ? engine::BlendMode::Additive : engine::BlendMode::Alpha;
        // Read before the swap, so that only effects that were running are started again.
        const bool wasPlaying = e->IsPlaying();
        e->SetModel(copy);  // pictures are resolved again on the next draw
        if (wasPlaying)
            e->Play();
        ++rebound;
    }
}
