// The vossik command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct CommandLine {
    bool headless = false;
    long frames = -1;  // -1: until quit
    std::optional<uint64_t> seed;
    std::string dataDir;  // empty: the default data folder
    std::string configPath;
    std::string lang;
    std::string screenshot;
    long screenshotFrame = -1;  // --screenshot-frame N: which frame the screenshot shows (default: the last)
    int width = 1080;   // --size WxH: the headless frame in pixels
    int height = 1920;
    std::string record;  // --record FILE: write the seed, the language and every tap with its game time
    bool verbose = false;  // --verbose: every log line on the terminal, not only warnings and errors
    std::string gallery;  // --gallery DIR: write the UI gallery and exit
    std::string script;
    std::vector<double> backAt;  // --back-at T[,T...]: press the back button at these game times
    bool autoplay = false;
    std::string host = "desktop";  // --host desktop|none
    bool adsReady = false;         // --ads-ready: the desktop host's adverts are ready at once
    bool notifications = false;    // --notifications: list the scheduled notifications and exit
    long session = 0;     // --session N: a scripted player plays N levels from the loading screen
    std::string shots;    // --shots DIR: the session's screenshots (loading, menu, level, end)
    bool untilMenu = false;  // --until-menu: quit at the first frame of the main menu (start-up timing)
    long playLevel = 0;  // --play-level N: the stage on level N, no menu
    std::string renderer = "auto";  // --renderer auto|gpu|software: what draws the window
    bool showDirty = false;         // --show-dirty: tint the regions redrawn each frame
    bool frameStats = false;        // --frame-stats: print the CPU time per frame and the peak memory at the end
    bool help = false;
    bool version = false;
};

// Headless runs that nothing else ends stop after this many frames (a minute of game time).
constexpr long DefaultHeadlessFrames = 3600;

// Parses argv; on a bad argument returns nullopt and sets error. A headless run with nothing to
// end it (no --frames, --session, --script, --until-menu, nor --play-level with --autoplay) gets DefaultHeadlessFrames.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error);
std::string Usage();

}  // namespace app
