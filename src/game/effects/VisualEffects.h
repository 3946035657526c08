// Small behaviours for effect models and scene objects: a camera sizer, a frame-cycling image,
// a constant spinner, a typewriter for texts, delayed self-destruction and a re-binder of the
// pictures of particle effects loaded from asset packs. Each is a component on a scene object
// and ends with it. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "game/core/OptimizedBehaviour.h"

// An orthographic camera's visible half-height in world units (what CameraScaler sets).
class OrthoCamera : public engine::Component {
public:
    float orthographicSize = 5;
};

// Keeps 10.8 world units visible across the screen: size = height × 5.4 ÷ width, set when the
// object is created (9.6 on a 1080 × 1920 screen).
class CameraScaler : public OptimizedBehaviour {
public:
    void Awake() override;
    OrthoCamera* targetCamera = nullptr;
};

// Cycles its pictures, starting at a random one, changing every interval seconds. show is
// called with the picture to display (the image it drives).
class RotateAndFlyImage : public engine::Component {
public:
    std::vector<std::string> sprites;
    float interval = 0.1f;
    std::function<void(const std::string&)> show;

    int Index() const { return index; }
    void Start() override;
    void Update() override;

private:
    int index = 0;
    float rotateTime = 0;
};

// Spins its object at speed degrees per second about one axis.
class RotateAnimation : public engine::Component {
public:
    enum class Direction : int { Clockwise = 0, Anticlockwise = 1 };
    enum class Axis : int { X = 0, Y = 1, Z = 2 };
    float speed = 100;
    Direction direction = Direction::Clockwise;
    Axis axis = Axis::Z;
    void Update() override;
};

// Reveals a text character by character (UTF-8 characters), charsPerSecond on real time; the
// first frame shows none. setText receives what is shown.
class TypewriterEffect : public engine::Component {
public:
    int32_t charsPerSecond = 10;
    bool isTyping = false;
    std::function<void(const std::string&)> setText;

    void Show(const std::string& text, std::function<void()> onFinish, int32_t charsPerSecond);
    // Shows the whole text at once and calls the callback (only while typing).
    void FinishType();
    const std::string& Shown() const { return shown; }
    void Update() override;

private:
    void Set(const std::string& s);
    std::vector<std::string> chars;  // the text split into characters
    std::string fullText, shown;
    float elapsed = 0;
    std::function<void()> onFinish;
};

// Destroys its object after a delay; onDestroy runs whenever the object is destroyed.
class DelayDestroy : public engine::Component {
public:
    std::function<void()> onDestroy;
    void Init(float seconds, std::function<void()> onDestroy);
    void OnDestroy() override;

private:
    engine::Routine Later(float seconds);
};

// Particle effects of models from asset packs resolve their pictures when first drawn; this
// re-binds every effect in its object and children at start, so they pick the game's current
// picture lookup (the counterpart of re-binding shaders). ShanderName, when set, names the
// blend the effects switch to ("Additive" or "Alpha").
class ReLoadShader : public engine::Component {
public:
    std::string ShanderName;
    int Rebound() const { return rebound; }
    void Start() override;

private:
    int rebound = 0;
};
