// The UI root: a 1080 × 1920 design scaled to the window (the whole design always fits; the
// root grows along the longer side), the top-level views sorted by sorting order, touch
// dispatch (press, release, a click when both land on the same object, a roll-out cancels
// it), point conversion between window pixels and design units, click sounds and the
// default font. One root per world, made on first use on a scene object "UIRoot" that
// survives scene changes; a new world gets a new root.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "uikit/GComponent.h"

namespace uikit {

class GButton;
class GGraph;
class GTextInput;

class GRoot : public GComponent {
public:
    static GRoot& Instance();
    static bool HasInstance();

    // Design resolution; the scale keeps it inside the window.
    void SetContentScaleFactor(int designWidth, int designHeight);
    float contentScaleFactor() const { return scale; }
    int designWidth() const { return designW; }
    int designHeight() const { return designH; }
    // Follows the window size now (called every frame).
    void ApplyWindowSize(engine::Vec2 windowPixels);
    engine::Vec2 windowSize() const { return window; }
    engine::Vec2 WindowToRoot(engine::Vec2 p) const;
    engine::Vec2 RootToWindow(engine::Vec2 p) const;

    // Top-most touchable object under a root point, or nullptr.
    GObject* HitTestAt(engine::Vec2 rootPoint) const;
    static GObject* HitIn(const GObject& obj, engine::Vec2 local);
    // Touch dispatch of one event (window pixels); the stage feeds the engine's events.
    void DispatchTouch(int touchId, int phase, engine::Vec2 windowPos);
    // A test's tap: press and release at a root point.
    void SimulateClick(engine::Vec2 rootPoint);
    // Presses that are held now (for the automation driver).
    bool touchHeld() const { return pressing; }

    // Text input focus.
    GTextInput* focusedInput() const;
    void SetFocus(GTextInput* input);
    void OnTextInput(const std::string& utf8);
    void OnBackspace();
    // The IME's text being composed (shown, not yet committed).
    void OnComposition(const std::string& utf8);

    // Sounds: the player is installed by the app (it knows the audio engine).
    static inline bool soundEnabled = true;
    static inline std::string buttonSound;  // default click sound name
    static inline float buttonSoundVolume = 1;
    static inline std::function<void(const std::string& name, float volume)> soundPlayer;
    static void PlayClickSound(const std::string& name, float volume = 1);
    static void PlayTransitionSound(const std::string& name);
    static inline std::string defaultFont = "sans";

    // Per-frame work: tweens, transitions, button intervals, engine objects in graphs.
    void Advance(double gameDt, double realDt);
    // Draws the views; base maps root units to the renderer's space (identity: the same).
    void Render(Renderer2D& r, const Affine& base = {}) const;
    // Called by the stage's render hook; set by the engine back end.
    static inline std::function<void(const GRoot&)> renderHook;
    // Told of every completed tap (pressed and released on the same object) before its click
    // handlers run, with the deepest object tapped: a recording of a play keeps these.
    static inline std::function<void(GObject& tapped, engine::Vec2 rootPoint)> tapHook;

    // Registries the stage advances (objects register themselves).
    static void RegisterPlaying(GComponent& com);
    static void RegisterInterval(GButton& button);
    static void RegisterNativeGraph(GGraph& graph);
    static void NotifyAddedToStage(GObject& obj);
    static void NotifyRemovedFromStage(GObject& obj);

    GRoot();
    ~GRoot() override;

private:
    void ClickChain(const std::vector<engine::Handle<GObject>>& chain, GObject* initiator, engine::Vec2 pos);

    int designW = 1080, designH = 1920;
    float scale = 1;
    engine::Vec2 window{1080, 1920};
    bool pressing = false;
    int pressId = -1;
    std::vector<engine::Handle<GObject>> pressChain;  // touched object up to the root
    engine::Handle<GObject> pressTarget;
    engine::Handle<GTextInput> focus;
    std::vector<engine::Handle<GComponent>> playing;
    std::vector<engine::Handle<GButton>> intervals;
    std::vector<engine::Handle<GGraph>> natives;
};

// The scene component that drives the root each frame.
class UIStage : public engine::Component {
public:
    UIStage();
    ~UIStage() override;
    void Update() override;
    void OnDestroy() override;
    GRoot& root() { return *rootObj; }

private:
    std::unique_ptr<GRoot> rootObj;
    int lateHook = 0;
    int renderHook = 0;
};

}  // namespace uikit
