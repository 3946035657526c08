// Recordings of a play, to hand a bug over as a file: --record writes the seed, the language,
// the way in (a level or the game from its loading screen), the frame size and every tap and
// back press (Esc, the phone's back key) with its time on the game's clock (unscaled seconds since the first frame that shows a screen, so
// that however long the packs take to read, a tap lands on the same frame of play) — a tap on the board as its
// cell, any other as the path of the UI object tapped (the built-in player's taps too, so a
// replay needs no player). --script replays such a file headless: each tap is made at the
// first frame at or after its time, each back press in that frame as the platform delivers it.
//
// The file is text, one entry a line ('#' starts a comment):
//   vossik-recording 1
//   seed 42
//   lang ru_RU
//   level 5            (0: the game from its loading screen)
//   size 1080x1920
//   tap 1.2500 cell 3 4
//   tap 2.0167 ui 2/@TopCom/StopBtn
//   back 3.5000
//   end 7.5000
// (Recordings from before back presses were recorded have no "back" lines and read the same.)
// A UI path names each object from the root down: its name, or "#<index>" among its parent's
// children when it has none or shares it; "@" steps from a loader into the component it shows.
// Main thread only.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"

namespace engine {
class World;
}
namespace uikit {
class GObject;
}

namespace recording {

// One thing the player did: a tap on a board cell (x, y) or on the UI object at path, or a back press.
struct Tap {
    enum class Kind : int { Ui = 0, Cell = 1, Back = 2 };
    double time = 0;  // unscaled game seconds
    Kind kind = Kind::Ui;
    int x = 0;
    int y = 0;
    std::string path;
};

struct Script {
    uint64_t seed = 0;
    std::string lang;
    long level = 0;
    int width = 1080;
    int height = 1920;
    std::vector<Tap> taps;  // in time order
    std::optional<double> end;  // when the recorded run ended (absent when it was cut off)
};

// Reads a recording; nullopt with error ("FILE:LINE: what is wrong") when it is missing or malformed.
std::optional<Script> Load(const std::string& path, std::string& error);

// The path of an object from the UI root, and the object a path names (null when none does).
std::string PathOf(const uikit::GObject& object);
uikit::GObject* Find(const std::string& path);

// When the first screen showed, on the world's unscaled clock (nullopt before): the origin of
// a recording's times. Watches the world's frames from Watch() on.
class ClockOrigin {
public:
    void Watch(engine::World& world);
    ~ClockOrigin();
    // Seconds since the origin (0 before it).
    double Since() const;
    bool Started() const { return origin.has_value(); }

private:
    engine::World* world = nullptr;
    int hook = 0;
    std::optional<double> origin;
};

// Writes the header at once and each tap and back press as it happens (a run that crashes keeps
// what came before), and the end when it is destroyed.
class Recorder {
public:
    // False, with error, when the file cannot be written.
    bool Open(const std::string& path, const Script& header, engine::World& world, std::string& error);
    ~Recorder();

private:
    void OnTap(uikit::GObject& tapped);
    std::FILE* file = nullptr;
    engine::World* world = nullptr;
    int backHook = 0;
    ClockOrigin clock;
};

// Makes the script's taps at their times, stepping after the managers as a player's taps do,
// and its back presses at the start of their frame, where the back button takes them; the
// recorded end stops the run. A component: add it to an object of the world after the back
// button is installed.
class Replayer : public engine::Component {
public:
    void Play(Script script, engine::World& world);
    ~Replayer() override;
    // Taps whose object or cell was not there when their time came.
    int Missed() const { return missed; }
    void Update() override;

private:
    double Now() const;
    Script script;
    size_t next = 0;
    int missed = 0;
    engine::World* world = nullptr;
    int backHook = 0;
    ClockOrigin clock;
};

// --back-at: presses the back button at these times (seconds since the first screen, as in a
// recording), through the input as the platform delivers Esc. Lives as long as the run.
class BackPresses {
public:
    BackPresses(engine::World& world, std::vector<double> times);
    ~BackPresses();
    BackPresses(const BackPresses&) = delete;
    BackPresses& operator=(const BackPresses&) = delete;

private:
    engine::World& world;
    std::vector<double> times;
    size_t next = 0;
    int hook = 0;
    ClockOrigin clock;
};

}  // namespace recording
