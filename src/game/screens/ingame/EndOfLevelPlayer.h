// The built-in player's answers on the end-of-level screens, as taps on real UI objects named
// by path ("SettlementUI_UIView/Main/NextLevel": a showing view, then children of its main
// component). NextTap says what a person would tap now on the top-most of those screens (the
// settlement, the revive offer, the pause screen and the box, piggy-bank, background and rating
// screens the settlement opens); EndOfLevelPlayer taps it after a short look. Used by
// `--play-level N --autoplay` and by the scripted whole session. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "game/core/OptimizedBehaviour.h"

namespace uikit {
class GObject;
}

namespace endoflevel {

struct Choices {
    // On the revive offer: watch the advert when one is ready (else the countdown runs out).
    bool reviveByAdvert = false;
    // After a loss: replay the level (else go home).
    bool replayAfterLoss = true;
    // After this level: back to the main menu from the settlement, whatever the result.
    bool homeAfterLevel = false;
};

// The path to tap now, or empty while the player waits: a sequence is still running, a
// countdown is left to run, or none of these screens shows.
std::string NextTap(const Choices& choices = {});
// True while one of these screens shows (the board is covered).
bool ScreenShowing();
// The object a path names, or nullptr when its view does not show or it has no such child.
uikit::GObject* FindByPath(const std::string& path);
// Taps the middle of the object through the UI root, as a finger would (whatever lies on top
// there takes the tap). False when the path names nothing.
bool TapPath(const std::string& path);

}  // namespace endoflevel

class EndOfLevelPlayer : public OptimizedBehaviour {
public:
    endoflevel::Choices Choices;
    // Seconds an answer has to stay the same before it is tapped (a person's look).
    float LookTime = 0.6f;
    // Closes a full-screen advert when its close button shows (set by whoever knows the host);
    // returns true when it did.
    std::function<bool()> CloseAdvert;

    // The live one (the last added), or nullptr.
    static EndOfLevelPlayer* Current() { return current; }
    void Awake() override { current = this; }
    void OnDestroy() override
    {
        if (current == this)
            current = nullptr;
    }

    // Every path tapped so far, in order.
    const std::vector<std::string>& Tapped() const { return tapped; }
    void Update() override;

private:
    std::string pending;
    float lookedAt = 0;
    std::vector<std::string> tapped;
    static inline EndOfLevelPlayer* current = nullptr;
};
