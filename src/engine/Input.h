// Touch input. Mouse and touch events both become touches; with multi-touch off (the game's
// setting) only one touch is delivered at a time: a second finger is ignored until the first
// lifts. Positions are window pixels, origin top-left.
#pragma once

#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine {

enum class TouchPhase : int { Began = 0, Moved = 1, Ended = 2, Canceled = 3 };

// Typed text from the platform's text input: committed text, a backspace, or the IME's text
// still being composed (replaced by the next composition or committed text).
struct TextEvent {
    enum class Kind : int { Text = 0, Backspace = 1, Composition = 2 };
    Kind kind = Kind::Text;
    std::string text;  // UTF-8
};

struct TouchEvent {
    int id = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position;
};

class Input {
public:
    bool multiTouchEnabled = true;

    // Queues an event from the platform (or a test); filtered by the multi-touch rule.
    void Push(const TouchEvent& e);
    // Events of the current frame, in arrival order.
    const std::vector<TouchEvent>& Events() const { return current; }
    // Queues typed text; this frame's text events, in arrival order.
    void PushText(TextEvent e) { queuedText.push_back(std::move(e)); }
    const std::vector<TextEvent>& TextEvents() const { return currentText; }
    // Moves queued events into the current frame (called once per frame by the world).
    void BeginFrame();
    bool TouchDown() const { return activeTouch >= 0; }
    // The back button (Esc on a desktop): queued by the platform, seen for one frame.
    void PushBack() { ++queuedBack; }
    bool BackPressed() const { return backThisFrame > 0; }
    // Drops this frame's events (a layer above the game took them, e.g. an advert screen).
    void ClearEvents()
    {
        current.clear();
        currentText.clear();
    }

    // Window size in pixels, set by the platform.
    Vec2 screenSize{1080, 1920};

private:
    std::vector<TouchEvent> queued;
    std::vector<TouchEvent> current;
    std::vector<TextEvent> queuedText;
    std::vector<TextEvent> currentText;
    int activeTouch = -1;
    int queuedBack = 0;
    int backThisFrame = 0;
};

}  // namespace engine
