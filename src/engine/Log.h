// The engine's log sink: severities, written to stderr and to a log file in the data folder.
// Thread-safe. Game code logs through Dbg, which formats its own head.
#pragma once

#include <string>

namespace engine {

enum class Severity : int { Debug = 0, Info = 1, Warning = 2, Error = 3 };

class Log {
public:
    // Writes one line as given (no head added) at this severity.
    static void Write(Severity severity, const std::string& line);
    static void Debug(const std::string& line) { Write(Severity::Debug, line); }
    static void Info(const std::string& line) { Write(Severity::Info, line); }
    static void Warning(const std::string& line) { Write(Severity::Warning, line); }
    static void Error(const std::string& line) { Write(Severity::Error, line); }

    // Opens (appending) the log file; an empty path closes it.
    static bool OpenFile(const std::string& path);
    // Lines below this severity are not written to stderr (the file takes everything).
    static void SetConsoleThreshold(Severity s);
    // Tests capture lines: every line is also handed to the listener until reset.
    using Listener = void (*)(Severity, const std::string&, void* user);
    static void SetListener(Listener listener, void* user);
};

}  // namespace engine
