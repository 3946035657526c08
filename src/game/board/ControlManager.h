// The board's controller. Stand-in with only the instruction queue's entry: an instruction is
// appended to the queue, which nothing runs here.
#pragma once

#include <cstddef>
#include <deque>

#include "game/board/InstructEnum.h"
#include "game/core/Singletons.h"

class ControlManager : public SceneSingleton<ControlManager> {
public:
    void AddInstruct(InstructEnum instruction) { instructQueue.push_back(instruction); }
    size_t QueuedInstructs() const { return instructQueue.size(); }

private:
    std::deque<InstructEnum> instructQueue;
};
