// `vossik --autoplay --session N`: a scripted player for whole sessions. It starts like a
// player (the start-up object, the loading screen against the configured server: register or
// log in), presses play on the main menu, lets the built-in player play the level, answers the
// end-of-level screens, and repeats N levels, then goes home. Every step is a tap on a real UI
// object. One line per level and a summary go to standard output. Main thread only.
#pragma once

#include <string>

namespace engine {
class World;
class Platform;
class Renderer;
}  // namespace engine

namespace session {

struct Options {
    int levels = 1;
    std::string shotsDir;  // non-empty: PNGs of the loading screen, the menu, a level and its end
    double networkPatience = 300;  // seconds of real time one step may wait for the server
};

// Returns the exit code: 0 when every step happened, 1 when one could not (the reason is
// printed to standard error).
int Run(engine::World& world, engine::Platform& platform, engine::Renderer* renderer, const Options& options);

}  // namespace session
