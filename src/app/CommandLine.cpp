/*
 * Turns the argument list into a CommandLine in one pass from left to right, then checks the
 * options against each other and fills in what follows from them. Nothing is printed here: a
 * failure returns no value and leaves its message in error for the caller. A repeated option
 * overwrites its earlier value, except --back-at, which adds to it.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <charconv>

namespace app {

namespace {
// Succeeds when the whole string is one number. from_chars stops at the first character it cannot
// use, so "12x" parses 12 but fails the end check; an empty string, leading space, plus sign or
// out-of-range value fails as well. It ignores the locale, so the decimal separator is a point
// everywhere.
template <class T>
bool ParseNumber(const std::string& s, T& out)
{
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}
}  // namespace

// The defaults and limits in this text are written by hand. A change to a range or accepted word
// in ParseCommandLine, or to DefaultHeadlessFrames, has to be made here too.
std::string Usage()
{
    return "usage: vossik [options]\n"
           "  --headless          run with no window (virtual clock, 1/60 s a frame)\n"
           "  --frames N          stop after N frames (headless runs that nothing else ends stop\n"
           "                      after 3600 frames, a minute of game time)\n"
           "  --size WxH          the headless frame in pixels (default 1080x1920; 1080x2520 is 9:21,\n"
           "                      1440x1920 is 3:4)\n"
           "  --seed N            seed the random numbers (unseeded by default)\n"
           "  --data-dir DIR      player data folder (default $XDG_DATA_HOME/vossik)\n"
           "  --config FILE       client configuration file (default in the data folder)\n"
           "  --lang LL_CC        device language and country, e.g. en_US, ru_RU\n"
           "  --screenshot FILE   write a PNG of the last frame\n"
           "  --gallery DIR       every screen as the game shows it, with a representative account,\n"
           "                      at 9:16, 9:21 and 3:4 in the five languages (or --lang's), into\n"
           "                      DIR/<language>/<aspect>/; the bare UI components into DIR/parts/\n"
           "  --record FILE       write the seed, the language and every tap (UI object path or board\n"
           "                      cell) with its game time to FILE, to replay with --script\n"
           "  --script FILE       replay a file written by --record, headless: the same taps at the\n"
           "                      same game times (exit 2 when it is missing or malformed)\n"
           "  --back-at T[,T...]  press the back button (Esc) at these times, in seconds since the first\n"
           "                      screen as a recording counts them (repeatable)\n"
           "  --verbose           every log line on the terminal (default: warnings and errors only;\n"
           "                      the log file in the data folder always has everything)\n"
           "  --autoplay          let the built-in player play\n"
           "  --host desktop|none the host activity (default desktop; none: no host at all)\n"
           "  --ads-ready         the desktop host's adverts are loaded at once and always filled\n"
           "  --notifications     list the scheduled notifications and when they fire, then exit\n"
           "  --screenshot-frame N  the frame the screenshot shows (default: the last one)\n"
           "  --play-level N      open the game stage on level N (no menu); prints the result\n"
           "  --session N         with --autoplay: play N levels from the loading screen against the\n"
           "                      server, through the menu and the end-of-level screens, then go home\n"
           "  --shots DIR         the session's screenshots: loading, menu, level and its end\n"
           "  --until-menu        quit at the main menu's first frame and say how long start-up took\n"
           "  --renderer auto|gpu|software  what draws the window (default auto: the GPU, or the\n"
           "                      CPU compositor when OpenGL would only be a software driver)\n"
           "  --show-dirty        tint the regions of the frame redrawn each frame (CPU-drawn frames)\n"
           "  --frame-stats       at the end, print the whole process's CPU time per frame (median and\n"
           "                      p99 over the last 600 frames) and its peak memory\n"
           "  --version           print the version\n"
           "  --help              this text\n";
}

// Stops at the first bad argument, so error holds one message. What was parsed up to then is
// dropped with the local CommandLine.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error)
{
    CommandLine c;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument and moves i onto it, so the loop's own step then passes over it.
        // The argument is taken as it stands, even if it begins with dashes: "--lang --headless"
        // sets the language to "--headless" and does not turn on headless mode.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            c.headless = true;
        } else if (a == "--frames") {
            if (!value(v))
                return std::nullopt;
            // Zero is accepted. A negative count is refused, which leaves negative free to mean
            // "not given" in the default at the end.
            if (!ParseNumber(v, c.frames) || c.frames < 0) {
                error = "--frames wants a whole number of frames, not '" + v + "'";
                return std::nullopt;
            }
        } else if (a == "--seed") {
            if (!value(v))
                return std::nullopt;
            // Parsed into a local, so c.seed is assigned only for a valid --seed. The unsigned
            // type makes from_chars refuse a minus sign.
            uint64_t s = 0;
            if (!ParseNumber(v, s)) {
                error = "--seed wants a non-negative whole number, not '" + v + "'";
                return std::nullopt;
            }
            c.seed = s;
        } else if (a == "--data-dir") {
            if (!value(c.dataDir))
                return std::nullopt;
        } else if (a == "--config") {
            if (!value(c.configPath))
                return std::nullopt;
        } else if (a == "--lang") {
            if (!value(c.lang))
                return std::nullopt;
        } else if (a == "--gallery") {
            if (!value(c.gallery))
                return std::nullopt;
        } else if (a == "--screenshot") {
            if (!value(c.screenshot))
                return std::nullopt;
        } else if (a == "--script") {
            if (!value(c.script))
                return std::nullopt;
        } else if (a == "--record") {
            if (!value(c.record))
                return std::nullopt;
        } else if (a == "--back-at") {
            if (!value(v))
                return std::nullopt;
            // Walks the comma-separated pieces. For "2.5,8" the first comma is at 3, giving "2.5";
            // at becomes 4 and no comma follows, so the end, 5, closes the piece "8"; at becomes 6
            // and the loop ends. The <= lets an empty last piece be tried and refused, so "2.5,"
            // and an empty value are errors.
            for (size_t at = 0; at <= v.size();) {
                const size_t comma = std::min(v.find(',', at), v.size());
                double t = -1;
                if (!ParseNumber(v.substr(at, comma - at), t) || t < 0) {
                    error = "--back-at wants times in seconds from 0, like 2.5 or 2.5,8, not '" + v + "'";
                    return std::nullopt;
                }
                // Kept in the order given, without sorting; a second --back-at appends after
                // these.
                c.backAt.push_back(t);
                at = comma + 1;
            }
        } else if (a == "--verbose") {
            c.verbose = true;
        } else if (a == "--size") {
            if (!value(v))
                return std::nullopt;
            // Splits at the first x: "1080x2520" gives 1080 and 2520. A second x stays in the
            // height part and fails the whole-string parse. The missing x has to be tested first,
            // because npos + 1 wraps to 0 and the height would be read from the entire value.
            const size_t x = v.find('x');
            if (x == std::string::npos || !ParseNumber(v.substr(0, x), c.width) ||
                !ParseNumber(v.substr(x + 1), c.height) || c.width < 64 || c.height < 64 || c.width > 8192 ||
                c.height > 8192) {
                error = "--size wants WIDTHxHEIGHT in pixels from 64 to 8192, like 1080x2520, not '" + v + "'";
                return std::nullopt;
            }
        } else if (a == "--host") {
            if (!value(c.host))
                return std::nullopt;
            if (c.host != "desktop" && c.host != "none") {
                error = "--host is desktop or none, not '" + c.host + "'";
                return std::nullopt;
            }
        } else if (a == "--ads-ready") {
            c.adsReady = true;
        } else if (a == "--notifications") {
            c.notifications = true;
        } else if (a == "--screenshot-frame") {
            if (!value(v))
                return std::nullopt;
            if (!ParseNumber(v, c.screenshotFrame) || c.screenshotFrame < 1) {
                error = "--screenshot-frame wants a frame number from 1, not '" + v + "'";
                return std::nullopt;
            }
        } else if (a == "--play-level") {
            if (!value(v))
                return std::nullopt;
            // Levels count from 1, so the checks after the loop can take a value above 0 to mean
            // that the option was given. --session relies on the same rule.
            if (!ParseNumber(v, c.playLevel) || c.playLevel < 1) {
                error = "--play-level wants a level number from 1, not '" + v + "'";
                return std::nullopt;
            }
        } else if (a == "--session") {
            if (!value(v))
                return std::nullopt;
            if (!ParseNumber(v, c.session) || c.session < 1) {
                error = "--session wants a number of levels from 1, not '" + v + "'";
                return std::nullopt;
            }
        } else if (a == "--until-menu") {
            c.untilMenu = true;
        } else if (a == "--shots") {
            if (!value(c.shots))
                return std::nullopt;
        } else if (a == "--renderer") {
            if (!value(c.renderer))
                return std::nullopt;
            if (c.renderer != "auto" && c.renderer != "gpu" && c.renderer != "software") {
                error = "--renderer is auto, gpu or software, not '" + c.renderer + "'";
                return std::nullopt;
            }
        } else if (a == "--show-dirty") {
            c.showDirty = true;
        } else if (a == "--frame-stats") {
            c.frameStats = true;
        } else if (a == "--autoplay") {
            c.autoplay = true;
        } else if (a == "--help" || a == "-h") {
            // Sets a flag and parsing goes on, so an unknown option after --help is still reported
            // as an error. --version works the same way.
            c.help = true;
        } else if (a == "--version") {
            c.version = true;
        } else {
            error = "unknown option '" + a + "'";
            return std::nullopt;
        }
    }
    // The combinations are checked after the loop so that the order of the options does not
    // matter: "--session 3 --autoplay" and "--autoplay --session 3" are treated alike.
    if (c.session > 0 && !c.autoplay) {
        error = "--session is played by the built-in player: add --autoplay";
        return std::nullopt;
    }
    if (c.session > 0 && c.playLevel > 0) {
        error = "--session starts at the loading screen; it does not go with --play-level";
        return std::nullopt;
    }
    if (!c.script.empty() && !c.record.empty()) {
        error = "--script replays a recording; it does not go with --record";
        return std::nullopt;
    }
    if (!c.script.empty())
        c.headless = true;  // a replay runs on the virtual clock
    // Gives a frame limit to a headless run that has no other end. A session, a script,
    // --until-menu, or a level played by the built-in player is left without one. So "--headless
    // --play-level 5" gets the default, adding --autoplay removes it, and an explicit --frames,
    // even 0, is kept.
    if (c.headless && c.frames < 0 && c.session == 0 && c.script.empty() && !c.untilMenu && !(c.playLevel > 0 && c.autoplay))
        c.frames = DefaultHeadlessFrames;
    return c;
}

}  // namespace app
