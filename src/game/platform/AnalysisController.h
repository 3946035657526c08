// Named analytics events with JSON payloads, sent through the host; the attribution user type.
// Static; main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "wire/Wire.h"

class AnalysisController {
public:
    // Payload fields in order; written with the request-body writer's rules.
    static void TraceEvent(const std::string& eventName, const wire::Fields& payload);
    static void TraceEvent(const std::string& eventName, const std::string& jsonPayload = {});
    static void OnAppsFlyerReturnStatus(int32_t status);

    static inline int32_t UserType = 1;
    static inline bool Received = false;
};
