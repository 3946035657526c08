#include "game/platform/LocalNotification.h"

void LocalNotification::SetNotificationHelper(INotificationHelper* h) { helper = h; }

int32_t LocalNotification::AddNotification(int32_t id, const std::string& title, const std::string& content,
                                           int32_t hour, int32_t minute, int32_t second, int32_t timeType,
                                           int32_t loop, int64_t loopInterval)
{
    // The id names the notification whatever the helper answers (without a host it answers 0).
    if (helper)
        helper->AddNotification(id, title, content, hour, minute, second, timeType, loop, loopInterval);
    return id;
}

void LocalNotification::RemoveNotification(int32_t id)
{
    if (helper)
        helper->RemoveNotification(id);
}
