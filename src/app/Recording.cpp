/*
 * Saves a play as text and makes it again. The recorder appends a line for each tap reported by
 * the UI root's hook and each back press seen by a frame hook; Load turns the file into a Script,
 * and the replayer walks its entries with one cursor, shared between a frame hook for back presses
 * and Update for taps. PathOf writes the paths that Find reads, so the two must change together.
 * Times come from ClockOrigin, which has to be told to Watch first. The hooks hold the address of
 * the object that set them, so it must not move afterwards.
 */
#include "app/Recording.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

#include "app/BackButton.h"
#include "engine/World.h"
#include "game/stage/GameViewManager.h"
#include "game/ui/UIManager.h"
#include "game/ui/bindings/GameStage/GameStageBinder.h"
#include "uikit/GComponent.h"
#include "uikit/GLoader.h"
#include "uikit/GRoot.h"

namespace recording {

namespace {

constexpr const char* Magic = "vossik-recording";

// Succeeds only when the whole string is the number: "12x" fails because parsing stops before the
// x, and an empty string fails too. On failure out may already hold a partly read value, so
// callers must look at the result first.
template <class T>
bool Number(const std::string& s, T& out)
{
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && !s.empty();
}

bool Seconds(const std::string& s, double& out)
{
    // from_chars for double is fine on our toolchain; a time is never negative.
    return Number(s, out) && out >= 0;
}

// The board cell of a tapped object inside a tile item, if it is one.
std::optional<std::pair<int, int>> CellOf(const uikit::GObject& tapped)
{
    if (!GameViewManager::HasInstance())
        return std::nullopt;
    const GameViewManager& view = GameViewManager::Instance();
    // Climbs from the tapped object to the nearest enclosing tile item, since the tap may have
    // landed on a part inside it.
    for (const uikit::GObject* o = &tapped; o; o = o->coordParent()) {
        if (!dynamic_cast<const GameStage::GUI_TileItemCom*>(o))
            continue;
        // The board's size is not asked for but probed: the first null TileCom ends a row, and a
        // null in column 0 ends the board.
        for (int y = 0; view.TileCom(0, y); ++y)
            for (int x = 0; view.TileCom(x, y); ++x)
                if (view.TileCom(x, y) == o)
                    return std::make_pair(x, y);
        // A tile item that is not on the board has no cell, so the tap is recorded by its path
        // instead.
        return std::nullopt;
    }
    return std::nullopt;
}

// One step of a path, from parent to o. A name is used only if it is unique among the siblings and
// cannot be misread by Find as a separator, an index or a loader step. With two children called
// "Btn", the one at position 4 becomes "#4".
std::string Segment(const uikit::GObject& o, const uikit::GObject& parent)
{
    if (dynamic_cast<const uikit::GLoader*>(&parent))
        return "@";
    const auto* com = dynamic_cast<const uikit::GComponent*>(&parent);
    if (!com)
        return "?";
    int index = -1;
    int sameName = 0;
    for (size_t i = 0; i < com->Children().size(); ++i) {
        const uikit::GObject* c = com->Children()[i].get();
        if (c == &o)
            index = static_cast<int>(i);
        if (!o.name.empty() && c->name == o.name)
            ++sameName;
    }
    if (!o.name.empty() && sameName == 1 && o.name.find('/') == std::string::npos && o.name[0] != '#' &&
        o.name != "@")
        return o.name;
    return "#" + std::to_string(index);
}

}  // namespace

std::string PathOf(const uikit::GObject& object)
{
    std::vector<std::string> parts;
    // The parts are gathered from the object upwards and joined in reverse. The root adds no part
    // of its own, so its path is empty, and Find returns the root for an empty path.
    for (const uikit::GObject* o = &object; o->coordParent(); o = o->coordParent())
        parts.push_back(Segment(*o, *o->coordParent()));
    std::string path;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it)
        path += (path.empty() ? "" : "/") + *it;
    return path;
}

// Follows the path down from the root. It gives null as soon as a step does not fit: "@" on
// something that is not a loader or shows nothing, a child step on something that is not a
// component, or an index outside the children.
uikit::GObject* Find(const std::string& path)
{
    if (!uikit::GRoot::HasInstance())
        return nullptr;
    uikit::GObject* at = &uikit::GRoot::Instance();
    std::stringstream in(path);
    std::string part;
    while (at && std::getline(in, part, '/')) {
        if (part == "@") {
            auto* loader = dynamic_cast<uikit::GLoader*>(at);
            at = loader ? loader->component() : nullptr;
            continue;
        }
        auto* com = dynamic_cast<uikit::GComponent*>(at);
        if (!com)
            return nullptr;
        if (part.size() > 1 && part[0] == '#') {
            int index = -1;
            if (!Number(part.substr(1), index) || index < 0 || index >= com->numChildren())
                return nullptr;
            at = com->GetChildAt(index);
        } else {
            at = com->GetChild(part);
        }
    }
    return at;
}

// Reads line by line, and the first line that is neither blank nor a comment must be the header
// with version 1. The seed is the one entry that is required; the others keep the defaults of
// Script. A repeated setting overwrites the earlier one, and surplus words on a line are ignored,
// except after "ui".
std::optional<Script> Load(const std::string& path, std::string& error)
{
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot be read (no such recording?)";
        return std::nullopt;
    }
    Script s;
    bool sawMagic = false;
    bool sawSeed = false;
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        auto bad = [&](const std::string& what) {
            error = path + ":" + std::to_string(n) + ": " + what;
            return std::nullopt;
        };
        // getline leaves the carriage return of a file with Windows line ends; it would otherwise
        // become part of a UI path.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (!sawMagic) {
            std::string version;
            words >> version;
            if (key != Magic || version != "1")
                return bad("not a vossik recording (it starts with \"" + std::string(Magic) + " 1\")");
            sawMagic = true;
            continue;
        }
        // A value missing from the line leaves its string empty, which Number refuses, so "seed"
        // alone is reported as an error.
        std::string a, b, c, d;
        words >> a;
        if (key == "seed") {
            if (!Number(a, s.seed))
                return bad("the seed is a whole number, not '" + a + "'");
            sawSeed = true;
        } else if (key == "lang") {
            s.lang = a;
        } else if (key == "level") {
            if (!Number(a, s.level) || s.level < 0)
                return bad("the level is a whole number from 0, not '" + a + "'");
        } else if (key == "size") {
            const size_t x = a.find('x');
            // "1080x1920" splits at position 4 into 1080 and 1920; each side has to lie between 64
            // and 8192.
            if (x == std::string::npos || !Number(a.substr(0, x), s.width) || !Number(a.substr(x + 1), s.height) ||
                s.width < 64 || s.height < 64 || s.width > 8192 || s.height > 8192)
                return bad("the size is WIDTHxHEIGHT in pixels, not '" + a + "'");
        } else if (key == "tap") {
            Tap t;
            if (!Seconds(a, t.time))
                return bad("a tap starts with its time in seconds, not '" + a + "'");
            // Taps and back presses share one list and one order, because the replayer only ever
            // moves forward through it. Equal times are allowed and keep their order in the file.
            if (!s.taps.empty() && t.time < s.taps.back().time)
                return bad("the taps are out of time order");
            words >> b;
            if (b == "cell") {
                words >> c >> d;
                if (!Number(c, t.x) || !Number(d, t.y) || t.x < 0 || t.y < 0)
                    return bad("a cell tap names the column and the row, like 'cell 3 4'");
                t.kind = Tap::Kind::Cell;
            } else if (b == "ui") {
                // The path is the whole rest of the line, as object names may contain spaces.
                std::getline(words >> std::ws, t.path);
                if (t.path.empty())
                    return bad("a UI tap names the object's path");
            } else {
                return bad("a tap is on a 'cell' or on a 'ui' object, not '" + b + "'");
            }
            s.taps.push_back(std::move(t));
        } else if (key == "back") {
            Tap t;
            t.kind = Tap::Kind::Back;
            if (!Seconds(a, t.time))
                return bad("a back press is 'back' and its time in seconds, not '" + a + "'");
            if (!s.taps.empty() && t.time < s.taps.back().time)
                return bad("the taps are out of time order");
            s.taps.push_back(std::move(t));
        } else if (key == "end") {
            double e = 0;
            if (!Seconds(a, e))
                return bad("the end is a time in seconds, not '" + a + "'");
            s.end = e;
        } else {
            return bad("unknown entry '" + key + "'");
        }
    }
    if (!sawMagic) {
        error = path + ": empty: not a vossik recording";
        return std::nullopt;
    }
    if (!sawSeed) {
        error = path + ": the recording has no seed";
        return std::nullopt;
    }
    return s;
}

void ClockOrigin::Watch(engine::World& w)
{
    world = &w;
    // The origin is set once, at the start of the first frame that finds a view showing, and stays
    // put even if all views close later.
    hook = w.AddFrameHook(engine::FramePhase::EarlyUpdate, [this] {
        if (!origin && UIManager::HasInstance() && !UIManager::Instance().ShowingViews().empty())
            origin = world->clock().UnscaledTime();
    });
}

ClockOrigin::~ClockOrigin()
{
    // A hook of 0 stands for none, so an object that never watched a world has nothing to remove.
    if (world && hook)
        world->RemoveFrameHook(hook);
}

double ClockOrigin::Since() const
{
    return origin && world ? std::max(0.0, world->clock().UnscaledTime() - *origin) : 0.0;
}

bool Recorder::Open(const std::string& path, const Script& header, engine::World& w, std::string& error)
{
    // Mode "w" empties an existing file. If opening fails nothing has been hooked yet, and the
    // destructor then has nothing to undo.
    file = std::fopen(path.c_str(), "w");
    if (!file) {
        error = "the recording " + path + " cannot be written";
        return false;
    }
    clock.Watch(w);
    world = &w;
    // Seen where the back button takes it, at the start of the frame.
    backHook = w.AddFrameHook(engine::FramePhase::EarlyUpdate, [this] {
        if (file && world->input().BackPressed()) {
            std::fprintf(file, "back %.4f\n", clock.Since());
            // Flushed after each entry, so that lines already written survive a crash.
            std::fflush(file);
        }
    });
    std::fprintf(file, "%s 1\nseed %llu\n", Magic, static_cast<unsigned long long>(header.seed));
    if (!header.lang.empty())
        std::fprintf(file, "lang %s\n", header.lang.c_str());
    std::fprintf(file, "level %ld\nsize %dx%d\n", header.level, header.width, header.height);
    std::fflush(file);
    // tapHook is one static slot, so only one recorder can listen at a time: a second would take
    // the taps from the first, and the destructor clears the slot whoever set it.
    uikit::GRoot::tapHook = [this](uikit::GObject& tapped, engine::Vec2) { OnTap(tapped); };
    return true;
}

void Recorder::OnTap(uikit::GObject& tapped)
{
    // Taps reported while a back press is being carried out are left out. The press has its own
    // "back" line, and a replay would otherwise do both.
    if (!file || backbutton::Pressing())
        return;
    const double t = clock.Since();
    if (auto cell = CellOf(tapped))
        std::fprintf(file, "tap %.4f cell %d %d\n", t, cell->first, cell->second);
    else
        std::fprintf(file, "tap %.4f ui %s\n", t, PathOf(tapped).c_str());
    std::fflush(file);
}

// The world must still exist here, as its clock gives the end time. The clock member is destroyed
// after this body, so Since still works when the "end" line is written.
Recorder::~Recorder()
{
    if (world && backHook)
        world->RemoveFrameHook(backHook);
    if (!file)
        return;
    uikit::GRoot::tapHook = nullptr;
    std::fprintf(file, "end %.4f\n", clock.Since());
    std::fclose(file);
}

void Replayer::Play(Script s, engine::World& w)
{
    script = std::move(s);
    clock.Watch(w);
    world = &w;
    backHook = w.AddFrameHook(engine::FramePhase::EarlyUpdate, [this] {
        // Stops at the first entry that is not a back press, so a press never overtakes an earlier
        // tap that Update has yet to make.
        for (; clock.Started() && next < script.taps.size() && script.taps[next].kind == Tap::Kind::Back &&
               script.taps[next].time <= Now();
             ++next)
            backbutton::Press();
    });
}

Replayer::~Replayer()
{
    if (world && backHook)
        world->RemoveFrameHook(backHook);
}

// A tap or back press recorded during a frame is made in the frame of the same time.
double Replayer::Now() const { return clock.Since() + world->Options().fixedStep * 0.5; }

void Replayer::Update()
{
    if (!clock.Started())
        return;
    // The half step added in Now absorbs the rounding to four decimals. A tap made at frame 121 of
    // a 1/60 s clock, 2.016667 s, is stored as 2.0167; compared with the bare clock it would come
    // one frame late.
    const double now = Now();
    // A back press waits for the start of its frame (the hook above).
    for (; next < script.taps.size() && script.taps[next].kind != Tap::Kind::Back && script.taps[next].time <= now;
         ++next) {
        const Tap& t = script.taps[next];
        if (t.kind == Tap::Kind::Cell) {
            if (GameViewManager::HasInstance() && GameViewManager::Instance().TileCom(t.x, t.y))
                GameViewManager::Instance().OnTileClick(t.x, t.y);
            else
                ++missed;
            continue;
        }
        uikit::GObject* o = Find(t.path);
        if (!o || !o->onStage()) {
            std::fprintf(stderr, "vossik: the script's tap at %.4f s: no %s on the screen\n", t.time, t.path.c_str());
            ++missed;
            continue;
        }
        // Clicks the middle of the object, converted to root coordinates: for an object of 100 by
        // 40 that is its own point (50, 20).
        uikit::GRoot::Instance().SimulateClick(o->LocalToRoot({o->width() * 0.5f, o->height() * 0.5f}));
    }
    // The end waits until every entry has been used, even when its time has passed. A recording
    // without an end does not stop the run here.
    if (script.end && next >= script.taps.size() && clock.Since() + 1e-9 >= *script.end)
        world->RequestQuit();
}

BackPresses::BackPresses(engine::World& w, std::vector<double> t) : world(w), times(std::move(t))
{
    // The cursor only moves forward, so the times, which may come in any order, are sorted first.
    std::sort(times.begin(), times.end());
    clock.Watch(w);
    // Queued a frame ahead, so that the back button sees it in the frame of its time.
    hook = w.AddFrameHook(engine::FramePhase::LateUpdate, [this] {
        // One step reaches the next frame and the extra half absorbs rounding. At 2.0 s with a
        // 1/60 s step the limit is 2.025, so a press set for 2.0167 is queued now and one for
        // 2.0333 waits.
        const double nextFrame = clock.Since() + world.Options().fixedStep * 1.5;
        for (; clock.Started() && next < times.size() && times[next] <= nextFrame; ++next)
            world.input().PushBack();
    });
}

BackPresses::~BackPresses() { world.RemoveFrameHook(hook); }

}  // namespace recording
