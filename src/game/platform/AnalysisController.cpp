#include "game/platform/AnalysisController.h"

#include "game/infra/Dbg.h"
#include "game/platform/CrossAndroid.h"

void AnalysisController::TraceEvent(const std::string& eventName, const wire::Fields& payload)
{
    TraceEvent(eventName, wire::WriteJsonObject(payload));
}

void AnalysisController::TraceEvent(const std::string& eventName, const std::string& jsonPayload)
{
    Dbg::LogFormat("eventName is: {0},jsonStr is: {1}", eventName, jsonPayload);
    CrossPlatform::CrossAndroid::Instance().LogEvent(eventName, jsonPayload);
}

void AnalysisController::OnAppsFlyerReturnStatus(int32_t status)
{
    UserType = status;
    Received = true;
}
