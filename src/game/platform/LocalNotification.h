// The local-notification service: schedules notifications through its helper (the host
// bridge, set by PlatformController::Init). Keeps no list of its own. Static; main thread only.
#pragma once

#include <cstdint>
#include <string>

class INotificationHelper {
public:
    virtual ~INotificationHelper() = default;
    virtual int32_t AddNotification(int32_t id, const std::string& title, const std::string& content, int32_t hour,
                                    int32_t minute, int32_t second, int32_t timeType, int32_t loop,
                                    int64_t loopInterval) = 0;
    virtual void RemoveNotification(int32_t id) = 0;
};

class LocalNotification {
public:
    static void SetNotificationHelper(INotificationHelper* helper);
    // Passes all nine values to the helper unchanged and returns the id.
    static int32_t AddNotification(int32_t id, const std::string& title, const std::string& content, int32_t hour,
                                   int32_t minute, int32_t second, int32_t timeType, int32_t loop,
                                   int64_t loopInterval);
    static void RemoveNotification(int32_t id);

private:
    static inline INotificationHelper* helper = nullptr;
};
