// The levelled log of the game. Every line begins with "[yyyy-MM-dd HH:mm:ss fff] " in local
// time; lines go to the engine's log sink (stderr and the log file).
#pragma once

#include <string>

#include "game/infra/Format.h"

enum class DEBUGLEVEL : int { DEBUG = 0, WARNING = 1, ASSERTION = 2, EXCEPTION = 3, ERROR = 4, NOLOG = 5 };

class Dbg {
public:
    static DEBUGLEVEL DebugLevel() { return debugLevel; }
    static std::string GetHead();

    static void Log(const std::string& message);
    static void LogWarning(const std::string& message);
    static void LogError(const std::string& message);

    template <class... A>
    static void LogFormat(std::string_view format, A&&... args)
    {
        Log(fmtx::Format(format, std::forward<A>(args)...));
    }
    template <class... A>
    static void LogErrorFormat(std::string_view format, A&&... args)
    {
        LogError(fmtx::Format(format, std::forward<A>(args)...));
    }

private:
    static inline DEBUGLEVEL debugLevel = DEBUGLEVEL::DEBUG;
};
