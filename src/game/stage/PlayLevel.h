// The development entry `vossik --play-level N`: the game stage opened straight on level N,
// with no menu and no server — the packs, the UI packages, the background and the stage view,
// the level's full behaviour (clock from the first tap, props, bombs, hammer, shifts, shuffles,
// the time bonus). Until the settlement and revive screens exist, the level's end stops the
// run with one line on standard output. Main thread only.
#pragma once

#include <optional>
#include <string>

namespace engine {
class World;
class Platform;
class Renderer;
}  // namespace engine

namespace playlevel {

struct Result {
    bool won = false;
    std::string how;  // "won", "time up", "bomb"
    int level = 0;
    int score = 0;
    float timeLeft = 0;  // seconds on the clock when the level ended
    std::string Line() const;
};

// Prepares a world for the stage: tables, asset packs (stepping frames until they are read),
// the UI packages, pictures through the resource lookup, and the UI drawn on renderer (may be
// null headless without pictures). False, with error, when something the stage needs is absent.
bool PrepareStage(engine::World& world, engine::Platform& platform, engine::Renderer* renderer, std::string& error);

// Opens the stage and starts level; with autoplay the built-in player plays. False (error set)
// for a level the table does not hold.
bool StartLevel(int level, bool autoplay, std::string& error);

// The end of the running level once it has ended (read after every frame).
const std::optional<Result>& Ended();

// The whole entry: prepare, start, run frames until the level ends, the window closes or
// maxFrames ran; prints the result line. Returns the exit code (0 win, 3 loss, 1 error, 4 cut
// short).
int Run(engine::World& world, engine::Platform& platform, engine::Renderer* renderer, int level, bool autoplay,
        long maxFrames);

}  // namespace playlevel
