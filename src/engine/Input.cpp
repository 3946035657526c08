/*
 * Collects touches, text and back presses as they arrive and releases them in one batch per frame,
 * so input pushed during a frame waits for the next BeginFrame.
 */
#include "engine/Input.h"

namespace engine {

void Input::Push(const TouchEvent& e)
{
    if (!multiTouchEnabled) {
        if (e.phase == TouchPhase::Began) {
            if (activeTouch >= 0)
                return;  // a second finger while one is down
            activeTouch = e.id;
        } else {
            // With finger 0 down, finger 1's moves and lift are dropped like its Began.
            if (e.id != activeTouch)
                return;
            if (e.phase == TouchPhase::Ended || e.phase == TouchPhase::Canceled)
                activeTouch = -1;
        }
    } else {
        if (e.phase == TouchPhase::Began)
            activeTouch = e.id;
        else if ((e.phase == TouchPhase::Ended || e.phase == TouchPhase::Canceled) && e.id == activeTouch)
            activeTouch = -1;
    }
    queued.push_back(e);
}

void Input::BeginFrame()
{
    current.clear();
    // Swapping with the cleared list also empties the queue.
    current.swap(queued);
    currentText.clear();
    currentText.swap(queuedText);
    backThisFrame = queuedBack;
    queuedBack = 0;
}

}  // namespace engine
