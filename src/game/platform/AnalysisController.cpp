/*
 * Logs an analytics event as one line with its name and JSON payload.
 */
#include "game/platform/AnalysisController.h"

#include "game/infra/Dbg.h"

void AnalysisController::TraceEvent(const std::string& eventName, const std::string& jsonPayload)
{
    Dbg::LogFormat("eventName is: {0},jsonStr is: {1}", eventName, jsonPayload);
}
