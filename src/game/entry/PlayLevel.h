// The development entry `vossik --play-level N`: the game stage opened straight on level N,
// with no menu and no server — the packs, the UI packages, the background and the stage view,
// the level's full behaviour (clock from the first tap, props, bombs, hammer, shifts, shuffles,
// the time bonus), the revive offer and the settlement screen. A won level's pass is reported
// offline (the player's level goes up as the server's answer would raise it). When the
// settlement screen opens, one result line goes to standard output. With autoplay the built-in
// player plays the board and answers the end-of-level screens. Main thread only.
#pragma once

#include <functional>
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

// Closes a full-screen advert once its close button shows (the app sets it from the host it
// installed); the built-in player uses it. Empty: adverts are left to the person.
inline std::function<bool()> AdvertCloser;

// Prepares a world for the stage: tables, asset packs (stepping frames until they are read),
// the UI packages, pictures through the resource lookup, and the UI drawn on renderer (may be
// null headless without pictures). False, with error, when something the stage needs is absent.
bool PrepareStage(engine::World& world, engine::Platform& platform, engine::Renderer* renderer, std::string& error);

// Opens the stage and starts level; with autoplay the built-in player plays. False (error set)
// for a level the table does not hold.
bool StartLevel(int level, bool autoplay, std::string& error);

// The end of the running level once its settlement screen has opened (read after every frame).
const std::optional<Result>& Ended();
// True once the settlement screen is settled: its reward sequence is over (or it closed again).
bool Settled();

// The whole entry: prepare, start, run frames until the settlement is settled (headless, or
// with autoplay; a person at the window plays on until it closes), the window closes or
// maxFrames ran. The result line is printed when the settlement opens. Returns the exit code
// (0 win, 3 loss, 1 error, 4 cut short).
int Run(engine::World& world, engine::Platform& platform, engine::Renderer* renderer, int level, bool autoplay,
        long maxFrames);

}  // namespace playlevel
