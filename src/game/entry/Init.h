// The start-up object: the first object of the app's scene. It switches multi-touch off when
// created, runs the start-up sequence once before its first frame, and asks for an interstitial
// advert whenever the app regains focus after start-up (unless an advert is playing). When the
// store cannot be written it tells the player once, in their language.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/Component.h"

class Init : public engine::Component {
public:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationFocus(bool hasFocus) override;

    bool Started() const { return started; }
    // The language key of the tip shown when progress cannot be saved.
    static constexpr const char* StoreNotWritableKey = "存档无法写入";
    // Why the start-up sequence could not finish (the tables could not be loaded), or empty.
    static const std::string& StartupError() { return startupError; }
    // What the sequence opens last. The loading screen drives the game from there; until it is
    // built, the app names the first view that exists (e.g. the stage of --play-level).
    static void SetFirstScreen(std::function<void()> open) { firstScreen = std::move(open); }

private:
    static void RegisterNotifications();
    void WatchStore();

    bool started = false;
    // Set by the store on its first write that does not reach the disk; the tip is shown once.
    std::shared_ptr<bool> storeNotWritable = std::make_shared<bool>(false);
    static inline std::string startupError;
    static inline std::function<void()> firstScreen;
};
