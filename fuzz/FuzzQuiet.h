// For the targets over game code: the engine's log kept off the console (a line per input would
// be most of the run's time).
#pragma once

#include "FuzzInput.h"
#include "engine/Log.h"

namespace fuzzing {

inline void Quiet()
{
    static const bool once = [] {
        engine::Log::SetConsoleThreshold(static_cast<engine::Severity>(99));
        return true;
    }();
    (void)once;
}

}  // namespace fuzzing
