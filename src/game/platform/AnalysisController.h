// Named analytics events and the attribution user type. Stand-in until the host bridge lands:
// an event is written to the log only. Static; main thread only.
#pragma once

#include <cstdint>
#include <string>

class AnalysisController {
public:
    // The attribution user type the host reports; 1 until it has.
    static inline int32_t UserType = 1;
    static inline bool Received = false;

    static void TraceEvent(const std::string& eventName, const std::string& jsonPayload);
};
