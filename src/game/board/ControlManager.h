// The board's controller. Only the instruction queue's entry exists so far: an instruction is
// appended to the queue, which nothing runs yet.
#pragma once

#include <deque>

#include "game/board/InstructEnum.h"
#include "game/core/Singletons.h"

class ControlManager : public SceneSingleton<ControlManager> {
public:
    void AddInstruct(InstructEnum instruction) { instructQueue.push_back(instruction); }
    // The instructions waiting, oldest first.
    const std::deque<InstructEnum>& InstructQueue() const { return instructQueue; }

private:
    std::deque<InstructEnum> instructQueue;
};
