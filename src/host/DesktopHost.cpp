/*
 * Stands in for the mobile activity on a desktop: adverts, login, attribution, analytics and
 * notifications are simulated with timers and files in the data folder. Calls from the game mostly
 * just set state; Update then counts the timers down and reports results through Send as messages
 * to the callback object. No advert slot moves until gameIsReady has been called. A full-screen
 * advert takes one loaded slot, holds the shared screen state until it is closed, and swallows
 * touches meanwhile. Notifications are only written to a schedule file, which
 * DescribeNotifications reads back to work out when each would fire.
 */
#include "host/DesktopHost.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/JsonDepth.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/World.h"

namespace host {

namespace {
// Not an owner: the world's object holds the component. Install sets it, and the host it points to
// clears it when it goes.
DesktopHost* installed = nullptr;

// Whole seconds go through strftime and the remainder is appended as three digits, so 1500 ends in
// 00:00:01.500Z.
std::string IsoTime(int64_t utcMs)
{
    std::time_t t = static_cast<std::time_t>(utcMs / 1000);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[40];
    size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    std::snprintf(buf + n, sizeof buf - n, ".%03dZ", static_cast<int>(utcMs % 1000));
    return buf;
}

// Each byte becomes two digits, high half first, so the result is twice as long as bytes.
std::string RandomHex(size_t bytes)
{
    std::random_device rd;
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < bytes; ++i) {
        unsigned v = rd() & 0xFF;
        s.push_back(digits[v >> 4]);
        s.push_back(digits[v & 15]);
    }
    return s;
}

// An entry as addNotification writes it: an object whose members, where present, have the
// types written (the nine pass-through values and the time it was scheduled).
bool ValidEntry(const nlohmann::json& e)
{
    if (!e.is_object())
        return false;
    // A missing member passes, since readers fall back to a default. The parser stores
    // non-negative numbers as unsigned, so those are compared as uint64_t: a value above INT64_MAX
    // would turn negative if read as int64_t and slip under the upper bound. A number with a
    // fraction or exponent is refused.
    auto fits = [&](const char* key, int64_t lo, int64_t hi) {
        auto it = e.find(key);
        if (it == e.end())
            return true;
        if (it->is_number_unsigned())
            return it->get<uint64_t>() <= static_cast<uint64_t>(hi);
        return it->is_number_integer() && it->get<int64_t>() >= lo && it->get<int64_t>() <= hi;
    };
    constexpr int64_t i32lo = INT32_MIN, i32hi = INT32_MAX, i64lo = INT64_MIN, i64hi = INT64_MAX;
    for (const char* k : {"id", "hour", "minute", "second", "timeType", "loop"})
        if (!fits(k, i32lo, i32hi))
            return false;
    for (const char* k : {"loopInterval", "scheduledAt"})
        if (!fits(k, i64lo, i64hi))
            return false;
    for (const char* k : {"title", "content"})
        if (auto it = e.find(k); it != e.end() && !it->is_string())
            return false;
    return true;
}

// The schedule's entries. A file that is not such a schedule is the player's own and is never
// dropped: with setAside it is moved to notifications.json.damaged-<time> (the next write makes
// a fresh one), and the entries that were sound are kept.
nlohmann::json ReadSchedule(const std::string& path, bool setAside)
{
    std::ifstream in(path);
    // A file that cannot be opened counts as an empty schedule, not as damage, so a first run logs
    // nothing.
    if (!in)
        return nlohmann::json::array();
    nlohmann::json kept = nlohmann::json::array();
    std::string problem;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    try {
        // Text nested too deeply is never parsed; the null value put in its place fails the list
        // test below and is reported as damage.
        auto j = jsondepth::TooDeep(text) ? nlohmann::json() : nlohmann::json::parse(text);
        if (!j.is_array())
            problem = "it is not a list";
        else
            for (auto& e : j) {
                // Only the first bad entry is described, cut to 200 bytes, while the loop goes on
                // collecting the sound ones.
                if (ValidEntry(e))
                    kept.push_back(std::move(e));
                else if (problem.empty())
                    problem = "an entry has a member of the wrong type: " + e.dump().substr(0, 200);
            }
    } catch (const std::exception& e) {
        problem = e.what();
    }
    if (problem.empty())
        return kept;
    in.close();
    std::string note;
    if (setAside) {
        std::time_t t = std::time(nullptr);
        std::tm tm{};
        localtime_r(&t, &tm);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
        const std::string aside = path + ".damaged-" + stamp;
        // The outcome of the move goes into the log text, so a failed rename is reported but does
        // not stop the sound entries from being returned.
        note = std::rename(path.c_str(), aside.c_str()) == 0 ? "; kept as " + aside + " and made anew"
                                                            : "; it could not be moved aside";
    }
    engine::Log::Error("notification schedule " + path + " is damaged (" + problem + ")" + note);
    return kept;
}

bool WriteSchedule(const std::string& path, const nlohmann::json& j)
{
    // Written whole to a side file, then renamed: a crash leaves the old or the new schedule.
    std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        if (!out)
            return false;
        out << j.dump(2) << '\n';
        // Flushing here brings a write error to light before the rename, so a half-written side
        // file does not replace the good schedule. The block then closes the stream before the
        // file is moved.
        if (!out.flush())
            return false;
    }
    return std::rename(tmp.c_str(), path.c_str()) == 0;
}
}  // namespace

// --- locale ---------------------------------------------------------------------------------

std::string NormaliseLocale(const std::string& raw)
{
    // Cuts the encoding or modifier, then turns hyphens into underscores: "de-DE.UTF-8" becomes
    // "de_DE". "C.UTF-8" is cut to "C", which names no language and gives an empty string, as does
    // any name with an unexpected character.
    std::string s = raw;
    if (auto p = s.find_first_of(".@"); p != std::string::npos)
        s = s.substr(0, p);
    if (s.empty() || s == "C" || s == "POSIX")
        return {};
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '#'))
            return {};
    std::replace(s.begin(), s.end(), '-', '_');
    return s;
}

std::string LocaleFromEnvironment()
{
    // Tried from the strongest override to the weakest. A variable that is set but unusable, such
    // as LC_ALL=C, does not end the search; the next one is tried.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) {
            std::string n = NormaliseLocale(v);
            if (!n.empty())
                return n;
        }
    }
    return "en_US";
}

// --- installation ---------------------------------------------------------------------------

DesktopHost& DesktopHost::Install(engine::World& world, DesktopHostOptions options)
{
    auto& obj = world.CreateObject("DesktopHost");
    // Without this the host would go with the first scene, along with its timers and loaded
    // adverts.
    obj.survivesSceneChange = true;
    auto& h = obj.AddComponent<DesktopHost>(std::move(options));
    installed = &h;
    // The factory outlives this call and may run later, so it captures a handle and looks the host
    // up each time instead of keeping a raw pointer.
    engine::Handle<DesktopHost> handle(&h);
    RegisterClass(HostActivityClassName, ActivityClass{[handle]() -> SdkActivity* { return handle.Get(); }});
    return h;
}

DesktopHost* DesktopHost::Current() { return installed; }

DesktopHost::DesktopHost(DesktopHostOptions o) : options(std::move(o))
{
    // A language given in the options wins; the environment is asked only when it is empty.
    if (options.lang.empty())
        options.lang = LocaleFromEnvironment();
    devToken = "devtoken-" + RandomHex(24);
}

DesktopHost::~DesktopHost()
{
    if (installed == this)
        installed = nullptr;
}

// The hook's lambda captures this, so it has to be removed before the component goes. The class is
// unregistered only by the host that is still current: after a second Install, destroying the
// older host must not take away the newer one's registration.
void DesktopHost::OnDestroy()
{
    if (inputHook)
        world().RemoveFrameHook(inputHook);
    if (installed == this) {
        UnregisterClass(HostActivityClassName);
        installed = nullptr;
    }
}

std::string DesktopHost::AnalyticsPath() const { return options.dataDir + "/analytics.jsonl"; }

std::string DesktopHost::NotificationsPath() const { return options.dataDir + "/notifications.json"; }

void DesktopHost::Send(const std::string& method, const std::string& text)
{
    world().SendMessage(CallbackObjectName, method, text);
}

// --- frame step -----------------------------------------------------------------------------

void DesktopHost::StartLoad(AdSlot& slot)
{
    // With adsReadyAtOnce the timer starts at zero, so the load completes on the slot's next step.
    slot.state = AdSlot::State::Loading;
    slot.timer = options.adsReadyAtOnce ? 0.0 : options.loadSeconds;
}

// Moves one slot by one frame. Idle starts a load; Loading ends in Ready or, when the draw misses
// fillRate, in Waiting; Waiting loads again after retrySeconds. Ready stays put until the advert
// is used. A null loadStateCallback keeps the result silent.
void DesktopHost::StepSlot(AdSlot& slot, const char* loadStateCallback, double dt)
{
    switch (slot.state) {
    case AdSlot::State::Idle: StartLoad(slot); break;
    case AdSlot::State::Loading:
        slot.timer -= dt;
        if (slot.timer <= 0) {
            // The short circuit skips the random draw in adsReadyAtOnce mode, so loads there
            // cannot fail. A fillRate of 0.25 fills about one load in four, and a rate of 0 fills
            // none.
            bool filled = options.adsReadyAtOnce ||
                          world().random().RangeFloat(0.0f, 1.0f) < static_cast<float>(options.fillRate);
            if (filled) {
                slot.state = AdSlot::State::Ready;
            } else {
                slot.state = AdSlot::State::Waiting;
                slot.timer = options.retrySeconds;
            }
            if (loadStateCallback)
                Send(loadStateCallback, filled ? "true" : "false");
        }
        break;
    case AdSlot::State::Waiting:
        slot.timer -= dt;
        if (slot.timer <= 0)
            StartLoad(slot);
        break;
    case AdSlot::State::Ready: break;
    }
}

void DesktopHost::Update()
{
    // Added on the first Update and once only. It runs in EarlyUpdate so that touches are taken
    // before code in later phases reads them.
    if (!inputHook)
        inputHook = world().AddFrameHook(engine::FramePhase::EarlyUpdate, [this] { SwallowTouches(); });
    // Unscaled time keeps adverts and logins moving while the game has its time scale at zero.
    const double dt = engine::Time::unscaledDeltaTime();
    if (ready) {
        StepSlot(interstitial, "OnInterstitialAdLoadState", dt);
        StepSlot(rewarded, "OnRewardedAdLoadState", dt);
        if (bannerShown || banner.state != AdSlot::State::Ready)
            StepSlot(banner, "OnBannerAdLoadState", dt);
        // StepSlot would start a load from Idle, so this test keeps the native slot unloaded until
        // initNativeAd asks for it. Comparing the state before and after the step sends the loaded
        // message once per load, not every frame.
        if (native.state != AdSlot::State::Idle) {
            bool wasReady = native.state == AdSlot::State::Ready;
            StepSlot(native, nullptr, dt);
            if (!wasReady && native.state == AdSlot::State::Ready)
                Send("OnNativeAdLoaded", "");
        }
    }
    // Zero or more means pending. The message goes out in the frame that takes the timer below
    // zero, and the negative value then keeps this block off until it is armed again.
    if (attributionIn >= 0) {
        attributionIn -= dt;
        if (attributionIn < 0)
            Send("OnAppsFlyerReturnStatus", std::to_string(options.attributionStatus));
    }
    if (loginIn >= 0) {
        loginIn -= dt;
        if (loginIn < 0) {
            // Set before the messages, so a handler that calls isLogin already gets true.
            loggedIn = true;
            // The token has 9 characters of prefix and 48 hex digits, 57 in all, so the first
            // message carries 28 and the second 29; joined in that order they give it whole.
            size_t half = devToken.size() / 2;
            Send("LoginSuccess1", devToken.substr(0, half));
            Send("LoginSuccess2", devToken.substr(half));
        }
    }
    // finished makes the end of the video a one-time event, so the reward is not sent again while
    // the advert waits to be closed. The screen itself stays up until CloseScreen.
    if (screen.kind != AdKind::None && !screen.finished) {
        screen.elapsed += dt;
        if (screen.elapsed >= screen.duration) {
            screen.elapsed = screen.duration;
            screen.finished = true;
            if (screen.kind == AdKind::Rewarded) {
                // A network reports the end of the video and the reward, then waits for the close.
                Send("OnRewardedAdComplete", "");
                Send("OnUserRewarded", "");
            }
        }
    }
}

void DesktopHost::SwallowTouches()
{
    if (screen.kind == AdKind::None)
        return;
    auto& in = world().input();
    engine::Rect close = CloseButtonRect();
    for (const auto& e : in.Events()) {
        // A close needs both the press and the release inside the button. A press made before the
        // button is visible does not count, even if the button appears before the finger lifts.
        if (e.phase == engine::TouchPhase::Began)
            pressOnClose = screen.CloseVisible() && close.Contains(e.position);
        else if (e.phase == engine::TouchPhase::Ended) {
            if (pressOnClose && close.Contains(e.position))
                PressClose();
            pressOnClose = false;
        }
    }
    in.ClearEvents();  // the game under the advert sees nothing
}

engine::Rect DesktopHost::CloseButtonRect() const
{
    engine::Vec2 size = engine::World::HasCurrent() ? world().input().screenSize : engine::Vec2{1080, 1920};
    // Size and margin both come from the width, which keeps the button square in any window. At
    // 1080 wide the side is 118.8 and the margin 43.2, so the left edge is at 918 and the top at
    // 43.2.
    float side = size.x * 0.11f;
    return {size.x - side - size.x * 0.04f, size.x * 0.04f, side, side};
}

// Returns false and leaves the advert up while the close button is not visible yet.
bool DesktopHost::PressClose()
{
    if (!screen.CloseVisible())
        return false;
    CloseScreen();
    return true;
}

void DesktopHost::StartScreen(AdKind kind)
{
    // Clearing everything first drops the elapsed time and finished flag of the previous advert.
    // The new state is in place before the display message, so a handler that asks for another
    // advert is refused.
    screen = {};
    screen.kind = kind;
    if (kind == AdKind::Interstitial) {
        screen.duration = options.interstitialSeconds;
        screen.closeAfter = options.interstitialCloseAfter;
        Send("OnInterstitialAdDisplay", "");
    } else {
        screen.duration = options.rewardedSeconds;
        screen.closeAfter = options.rewardedCloseAfter;
        Send("OnRewardedAdDisplay", "");
    }
}

void DesktopHost::CloseScreen()
{
    // The kind and the result are copied out because the screen is cleared before any message is
    // sent. A handler of the hidden message therefore finds no advert on screen and may show
    // another kind that is ready.
    AdKind kind = screen.kind;
    bool watched = screen.finished;
    screen = {};
    if (kind == AdKind::Interstitial) {
        Send("OnInterstitialAdHidden", "");
        StartLoad(interstitial);
    } else if (kind == AdKind::Rewarded) {
        // "true" only when the video ran to its end; closing early through the button reports
        // "false".
        Send("OnRewardedAdHidden", watched ? "true" : "false");
        StartLoad(rewarded);
    }
}

// --- the contract ---------------------------------------------------------------------------

void DesktopHost::gameIsReady()
{
    // Later calls do nothing, so the attribution message and the first load reports are not
    // repeated.
    if (ready)
        return;
    ready = true;
    engine::Log::Info("host: game is ready");
    attributionIn = options.adsReadyAtOnce ? 0.0 : 1.0;
    if (options.adsReadyAtOnce) {
        // The slots skip Loading and are reported from inside this call. StepSlot leaves a Ready
        // slot alone, so Update does not report them a second time. The native slot is not
        // included; it still waits for initNativeAd.
        for (AdSlot* s : {&interstitial, &rewarded, &banner})
            s->state = AdSlot::State::Ready;
        Send("OnInterstitialAdLoadState", "true");
        Send("OnRewardedAdLoadState", "true");
        Send("OnBannerAdLoadState", "true");
    }
}

void DesktopHost::setUserIdentifier(const std::string& id) { userId = id; }

void DesktopHost::showBannerAd() { bannerShown = true; }

void DesktopHost::hideBanerAd() { bannerShown = false; }

bool DesktopHost::isInterstitialAdReady() { return interstitial.state == AdSlot::State::Ready; }

void DesktopHost::showInterstitialAd()
{
    // A refused call only logs: no display or hidden message follows, so a caller waiting for one
    // must check isInterstitialAdReady first.
    if (!isInterstitialAdReady() || screen.kind != AdKind::None) {
        engine::Log::Warning("host: showInterstitialAd while no advert is loaded or one is on screen");
        return;
    }
    // Showing uses the advert up; isInterstitialAdReady is false from here until another load
    // fills.
    interstitial.state = AdSlot::State::Idle;
    StartScreen(AdKind::Interstitial);
}

bool DesktopHost::isRewardedAdReady() { return rewarded.state == AdSlot::State::Ready; }

void DesktopHost::showRewardedAd()
{
    if (!isRewardedAdReady() || screen.kind != AdKind::None) {
        engine::Log::Warning("host: showRewardedAd while no advert is loaded or one is on screen");
        return;
    }
    // Leaves Ready for the same reason as the interstitial: one load pays for one showing.
    rewarded.state = AdSlot::State::Idle;
    StartScreen(AdKind::Rewarded);
}

void DesktopHost::initNativeAd(const std::string& unit)
{
    engine::Log::Info("host: native advert unit " + unit);
    // Repeated calls neither restart a running load nor discard a loaded advert. The unit name is
    // only logged.
    if (native.state == AdSlot::State::Idle)
        StartLoad(native);
}

bool DesktopHost::isNativeAdReady() { return native.state == AdSlot::State::Ready; }

void DesktopHost::showNativeAd(const std::string& layoutJson)
{
    try {
        auto j = nlohmann::json::parse(layoutJson);
        // Missing members become 0. A member of the wrong type, or JSON that is not an object,
        // throws and lands in the handler below, which leaves the earlier rectangle and the shown
        // state as they were.
        nativeRect = {j.value("x", 0.0f), j.value("y", 0.0f), j.value("width", 0.0f), j.value("height", 0.0f)};
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("host: native advert layout is not JSON: ") + e.what());
        return;
    }
    // The rectangle is stored even when no advert is loaded, but nothing is shown then, and the
    // call must be repeated once one is.
    if (native.state == AdSlot::State::Ready)
        nativeShown = true;
}

bool DesktopHost::isNativeAdPlaying() { return nativeShown; }

void DesktopHost::hideNativeAd()
{
    // Hiding an advert that was shown uses it up and loads the next. Without the test, hiding when
    // nothing is shown would throw away a loaded advert.
    if (nativeShown) {
        nativeShown = false;
        StartLoad(native);
    }
}

void DesktopHost::logEvent(const std::string& eventName, const std::string& jsonPayload)
{
    nlohmann::json line;
    line["time"] = IsoTime(engine::Time::UtcNowMs());
    line["name"] = eventName;
    if (jsonPayload.empty()) {
        line["payload"] = nullptr;
    } else {
        try {
            line["payload"] = nlohmann::json::parse(jsonPayload);
        } catch (const std::exception&) {
            line["payload"] = jsonPayload;  // kept as text rather than lost
        }
    }
    std::ofstream out(AnalyticsPath(), std::ios::app);
    if (!out) {
        engine::Log::Error("host: cannot write analytics to " + AnalyticsPath());
        return;
    }
    // Compact output escapes line breaks inside strings, so each event takes exactly one line of
    // the appended file.
    out << line.dump() << '\n';
}

void DesktopHost::startVibrator(const std::vector<int64_t>& pattern, int32_t repeat)
{
    std::ostringstream s;
    s << "host: vibrate pattern [";
    for (size_t i = 0; i < pattern.size(); ++i)
        s << (i ? ", " : "") << pattern[i];
    s << "] repeat " << repeat;
    engine::Log::Info(s.str());
}

std::string DesktopHost::getLanguageAndCountry() { return options.lang; }

std::string DesktopHost::getVersionName() { return options.versionName; }

bool DesktopHost::isLogin() { return loggedIn; }

// Only arms the timer; the token is sent from Update. Calling again before it runs out starts the
// wait over.
void DesktopHost::gameLogin() { loginIn = options.adsReadyAtOnce ? 0.0 : 0.5; }

// Replaces any entry with the same id, then rewrites the whole file. Returns the id, or 0 when the
// schedule could not be written.
int32_t DesktopHost::addNotification(int32_t id, const std::string& title, const std::string& content, int32_t hour,
                                     int32_t minute, int32_t second, int32_t timeType, int32_t loop,
                                     int64_t loopInterval)
{
    auto schedule = ReadSchedule(NotificationsPath(), true);
    nlohmann::json kept = nlohmann::json::array();
    // An entry without an id reads as -1, so it is dropped only when the given id is -1.
    for (auto& e : schedule)
        if (!(e.is_object() && e.value("id", -1) == id))
            kept.push_back(e);
    // The values are stored as passed. scheduledAt is added because NextFire counts from it for
    // every timeType except 1.
    kept.push_back({{"id", id},
                    {"title", title},
                    {"content", content},
                    {"hour", hour},
                    {"minute", minute},
                    {"second", second},
                    {"timeType", timeType},
                    {"loop", loop},
                    {"loopInterval", loopInterval},
                    {"scheduledAt", engine::Time::UtcNowMs()}});
    if (!WriteSchedule(NotificationsPath(), kept)) {
        engine::Log::Error("host: cannot write the notification schedule " + NotificationsPath());
        return 0;
    }
    return id;
}

void DesktopHost::removeNotification(int32_t id)
{
    // Reads with setAside, so a damaged file is moved away before the rewrite below could
    // overwrite it. The file is written again even when no entry has this id.
    auto schedule = ReadSchedule(NotificationsPath(), true);
    nlohmann::json kept = nlohmann::json::array();
    for (auto& e : schedule)
        if (!(e.is_object() && e.value("id", -1) == id))
            kept.push_back(e);
    if (!WriteSchedule(NotificationsPath(), kept))
        engine::Log::Error("host: cannot write the notification schedule " + NotificationsPath());
}

// --- listing --------------------------------------------------------------------------------

namespace {
// The desktop host's reading of the pass-through values: timeType 1 fires at that local clock
// time each day (every loopInterval seconds instead when loop is set and the interval is not a
// day); any other timeType fires hour:minute:second after scheduling, then every loopInterval
// seconds when loop is set.
// The first of base + k * step (k = 0, 1, ...) after now, without stepping one by one (a step
// of a second from a time long past would take for ever); saturates instead of overflowing.
int64_t FirstAfter(int64_t base, int64_t step, int64_t now)
{
    if (base > now)
        return base;
    // step must be above zero, which NextFire ensures. With base 100, step 60 and now 250, 150 /
    // 60 is 2, so k is 3 and the result 280. The added 1 makes the result strictly later than now:
    // at now 280 it is 340.
    const int64_t k = (now - base) / step + 1;
    int64_t offset = 0, at = 0;
    if (__builtin_mul_overflow(k, step, &offset) || __builtin_add_overflow(base, offset, &at))
        return INT64_MAX;
    return at;
}

int64_t NextFire(const nlohmann::json& e, int64_t nowMs)
{
    int64_t h = e.value("hour", 0), m = e.value("minute", 0), s = e.value("second", 0);
    int64_t loop = e.value("loop", 0), interval = e.value("loopInterval", int64_t{0});
    int64_t scheduled = e.value("scheduledAt", nowMs);
    int64_t nowS = nowMs / 1000;
    if (e.value("timeType", 0) != 1) {
        int64_t first = scheduled / 1000 + h * 3600 + m * 60 + s;  // int32 parts: cannot overflow
        // A one-shot keeps its time even when that has passed, so the listing can show a past
        // moment. Scheduled at second 1000 with minute 1 and interval 300, first is 1060; at
        // second 2000 the next is 1060 + 4 * 300 = 2260.
        if (first >= nowS || !loop || interval <= 0)
            return first;
        return FirstAfter(first, interval, nowS);
    }
    // Takes today's local date and swaps in the entry's clock time, so the day is the one at
    // nowMs, not the day of scheduling.
    std::time_t t = static_cast<std::time_t>(nowS);
    std::tm tm{};
    localtime_r(&t, &tm);
    tm.tm_hour = static_cast<int>(h);
    tm.tm_min = static_cast<int>(m);
    tm.tm_sec = static_cast<int>(s);
    // Lets mktime decide whether daylight saving applies at the new time; the flag copied from now
    // may be wrong for another hour of the same day.
    tm.tm_isdst = -1;
    int64_t at = static_cast<int64_t>(std::mktime(&tm));
    // For an entry at 9:00 asked about at 10:30, the daily step gives 9:00 the next day, while a
    // loop interval of 3600 gives 11:00.
    int64_t step = (loop && interval > 0) ? interval : 86400;
    return FirstAfter(at, step, nowS);
}
}  // namespace

std::string DescribeNotifications(const std::string& dataDir, int64_t nowUtcMs)
{
    // Listing passes false for setAside: damage is logged, but the file stays where it is.
    auto schedule = ReadSchedule(dataDir + "/notifications.json", false);
    std::ostringstream out;
    if (schedule.empty()) {
        out << "No notifications are scheduled.\n";
        return out.str();
    }
    for (auto& e : schedule) {
        if (!e.is_object())
            continue;
        std::time_t next = static_cast<std::time_t>(NextFire(e, nowUtcMs));
        std::tm tm{};
        // "never" stands unless a time is formatted. It covers the INT64_MAX that FirstAfter
        // returns on overflow, which localtime_r cannot convert, and years too far off to be
        // useful; tm_year counts from 1900.
        char when[32] = "never";
        if (localtime_r(&next, &tm) && tm.tm_year < 9000)
            std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &tm);
        out << "#" << e.value("id", 0) << "  next " << when << "  " << e.value("title", std::string()) << " — "
            << e.value("content", std::string()) << "  (time " << e.value("hour", 0) << ":" << e.value("minute", 0)
            << ":" << e.value("second", 0) << ", type " << e.value("timeType", 0) << ", loop "
            << e.value("loop", 0) << ", interval " << e.value("loopInterval", int64_t{0}) << ")\n";
    }
    return out.str();
}

}  // namespace host
