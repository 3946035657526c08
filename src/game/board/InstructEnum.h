// Board instructions of the queue; a prop record's `type` holds one of these numbers.
#pragma once

enum class InstructEnum : int {
    Rearrange = 0,
    CleanBoom = 1,
    HintLink = 2,
    ChangeSkin = 3,
    AutoLink = 4,
    RearrangeAuto = 5,
};
