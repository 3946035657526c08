/*
 * Answers the game's HTTP calls, from the sealed body to the JSON reply. Prepare checks and
 * decrypts a body without touching the store, Execute runs the resulting Request inside a store
 * transaction, and Handle joins the two for a single call. Execute sends registration to Register
 * and the other paths to WithAccount, which guards against replays, brings a copy of the account
 * up to date, applies the path's change and writes it back. Helpers give up by throwing a Refusal,
 * which becomes an error Reply before it leaves Prepare or Execute. The random generator is shared
 * between calls and drawn from under a mutex.
 */
#include "Service.h"

#include <array>
#include <cstdio>
#include <ctime>
#include <limits>

#include "JsonOut.h"
#include "wire/Wire.h"

namespace server {
namespace {

using json = nlohmann::json;

// Thrown to abandon a request from any depth. Refused pastes reason into JSON without escaping, so
// it has to be a literal free of quotes and backslashes. The type does not derive from
// std::exception, so a handler must name it.
struct Refusal {
    int status;
    const char* reason;
};

// Prepare turns away paths outside this list before decrypting anything. A path added here also
// needs a branch in WithAccount, or it ends in the 404 there.
const std::array<std::string_view, 9> kPaths = {
    "/connect/register", "/connect/login",   "/connect/gonext",   "/connect/spin", "/connect/strength",
    "/connect/strength/adv", "/connect/reward", "/connect/goods/20", "/connect/adi",
};

// Wheel slots in the order the wheel shows them (the lottery table of the game: slot Index + 1),
// and each one's weight out of 100. What the wheel stops on is what the player gets.
constexpr int32_t kCash = 2, kEnergy = 4;
// The first number of each slot must equal its position, because PrizeType uses a stored spinIndex
// to look up the array.
constexpr std::array<WheelPrize, 8> kSlots = {{{0, kCash, 10},
                                               {1, kEnergy, 2},
                                               {2, kCash, 50},
                                               {3, kEnergy, 5},
                                               {4, kCash, 20},
                                               {5, kEnergy, 1},
                                               {6, kCash, 100},
                                               {7, kEnergy, 3}}};
// The weights must add up to 100, the range NewWheelRecord draws from; with a smaller sum its loop
// could run past the end. Cash slots hold 60 of the 100, energy slots 40.
constexpr std::array<int, 8> kWeights = {30, 20, 8, 5, 20, 12, 2, 3};

// The kind of the account's drawn prize. A record drawn before the wheel gave energy (its amount
// then differs from its slot's) was shown as cash and stays cash.
int32_t PrizeType(const Account& a)
{
    // The index comes from a stored account, so it is checked before it is used on the array.
    if (a.spinIndex < 0 || a.spinIndex >= static_cast<int32_t>(kSlots.size()))
        return kCash;
    const WheelPrize& slot = kSlots[static_cast<size_t>(a.spinIndex)];
    // Index 1 with amount 2 matches its slot and is energy; index 1 with amount 10 does not and is
    // paid as cash.
    return slot.type == kEnergy && slot.amount == a.spinAmount ? kEnergy : kCash;
}

// The result refers into j and is valid only as long as j lives. A member holding null counts as
// present, so callers test the type themselves.
const json& Field(const json& j, const char* name)
{
    auto it = j.find(name);
    if (it == j.end())
        throw Refusal{400, "missing field"};
    return *it;
}

int64_t Int64Field(const json& j, const char* name)
{
    const json& v = Field(j, name);
    if (!v.is_number_integer())
        throw Refusal{400, "wrong field type"};
    // is_number_integer also accepts unsigned values, and one above the int64_t maximum would turn
    // negative in the conversion below.
    if (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
        throw Refusal{400, "wrong field type"};
    return v.get<int64_t>();
}

int32_t Int32Field(const json& j, const char* name)
{
    const int64_t v = Int64Field(j, name);
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        throw Refusal{400, "wrong field type"};
    return static_cast<int32_t>(v);
}

// A text field; a missing text the client wrote as null reads as empty when nullable.
std::string TextField(const json& j, const char* name, size_t maxLen, bool nullable)
{
    const json& v = Field(j, name);
    if (v.is_null() && nullable)
        return {};
    if (!v.is_string())
        throw Refusal{400, "wrong field type"};
    std::string s = v.get<std::string>();
    // The limit counts bytes, not characters: 128 bytes hold 64 letters of two bytes each in
    // UTF-8.
    if (s.size() > maxLen)
        throw Refusal{400, "field too long"};
    return s;
}

// The paths whose success changes a value; their answers are kept under a request id.
bool ChangesValue(const std::string& path)
{
    // Works by exclusion, so a new path counts as changing a value until it is named here.
    return path != "/connect/login" && path != "/connect/strength" && path != "/connect/register";
}

// "ReqId": the client's name for one operation across its retries. Optional; letters, digits,
// '-' and '_', 8 to 64 of them.
std::string RequestIdField(const json& j)
{
    auto it = j.find("ReqId");
    // An empty result means no id was sent, and WithAccount then neither looks for an earlier
    // answer nor keeps one.
    if (it == j.end() || it->is_null())
        return {};
    if (!it->is_string())
        throw Refusal{400, "wrong field type"};
    const std::string id = it->get<std::string>();
    if (id.size() < 8 || id.size() > 64)
        throw Refusal{400, "bad request id"};
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_'))
            throw Refusal{400, "bad request id"};
    return id;
}

// Matches 32 bytes written as lowercase hex. Register hands out "id.token", and only the part
// after the dot passes here.
bool IsTokenText(const std::string& t)
{
    if (t.size() != 64)
        return false;
    for (char c : t)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

std::string DateTimeText(int64_t ms)
{
    std::time_t t = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    // Gives UTC, and fills the caller's own tm, so threads do not share a buffer.
    gmtime_r(&t, &tm);
    // Wide enough for six ints of up to 11 characters, five separators and the terminator, 72 in
    // all.
    char buf[80];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

Reply Ok(std::string body, int64_t accountId)
{
    Reply r;
    r.body = std::move(body);
    r.accountId = accountId;
    return r;
}

// accountId stays 0 for refusals made before the account is known.
Reply Refused(const Refusal& f, int64_t accountId = 0)
{
    Reply r;
    r.status = f.status;
    r.body = std::string("{\"error\":\"") + f.reason + "\"}";
    r.reason = f.reason;
    r.accountId = accountId;
    return r;
}

}  // namespace

// Depends on the level alone, so no reward record has to be stored and a claim can be checked by
// recomputing it. Level 8 pays 100 cash, 12 pays 50, 52 pays 20, 15 pays 2 energy and 7 pays 20
// coins.
LevelReward Service::RewardFor(int32_t level)
{
    // Even levels pay cash, every tenth level from 5 on pays energy, the rest pay coins.
    LevelReward r{};
    r.Id = level;
    r.This = level;
    r.Multiple = 1;
    if (level % 2 == 0) {
        r.Type = 2;
        r.Amount = level <= 10 ? 100 : level <= 50 ? 50 : 20;
    } else if (level % 10 == 5) {
        r.Type = 4;
        r.Amount = 2;
    } else {
        r.Type = 1;
        r.Amount = 20;
    }
    r.Need = r.Type == 2;
    r.Next = level % 2 == 0 ? level : level + 1;
    return r;
}

// The pointer carries no length; the array behind it has eight entries.
const WheelPrize* Service::WheelSlots() { return kSlots.data(); }

std::string RewardJson(const LevelReward& r)
{
    return JsonOut()
        .Int("Id", r.Id)
        .Int("This", r.This)
        .Int("Type", r.Type)
        .Int("Amount", r.Amount)
        .Int("Multiple", r.Multiple)
        .Bool("Need", r.Need)
        .Int("Next", r.Next)
        .Done();
}

// With a seed in the options the wheel draws can be repeated; otherwise eight random bytes are
// packed into the 64-bit seed, first byte highest. The clock is passed in, so the time-based rules
// can run on a supplied time.
Service::Service(ServiceOptions o, std::function<int64_t()> now) : options(std::move(o)), nowMs(std::move(now))
{
    uint64_t seed = 0;
    if (options.seed) {
        seed = *options.seed;
    } else {
        auto b = ciphers::SecureRandom(8);
        for (uint8_t v : b)
            seed = seed << 8 | v;
    }
    random.seed(seed);
}

// Returns a Reply when the answer is already settled and a Request when Execute has to go on. It
// reads only the options and the clock.
std::variant<Reply, Request> Service::Prepare(std::string_view method, std::string_view path,
                                              std::string_view body) const
{
    if (path == "/ctime") {
        if (method != "POST")
            return Refused({405, "method"});
        Reply r;
        // This answer is in seconds, while the Ts field of a sealed body is compared in
        // milliseconds.
        r.body = std::to_string(nowMs() / 1000);
        r.contentType = "text/plain";
        return r;
    }
    bool known = false;
    for (auto p : kPaths)
        known = known || p == path;
    if (!known)
        return Refused({404, "no such path"});
    if (method != "POST")
        return Refused({405, "method"});
    try {
        auto raw = ciphers::Base64Decode(body);
        // A body shorter than nonce and tag cannot be sealed even around an empty text, and the
        // nonce is cut from the front of raw below.
        if (!raw || raw->size() < wire::NonceBytes + wire::TagBytes)
            throw Refusal{400, "not sealed"};
        auto plain = ciphers::Aes256GcmOpen(*raw, options.requestKey);
        if (!plain)
            throw Refusal{400, "does not decipher"};
        Request r;
        r.path = std::string(path);
        // The nonce doubles as the replay key that the store claims later.
        r.nonce = ciphers::ToHex(ciphers::Bytes(raw->begin(), raw->begin() + wire::NonceBytes));
        // With exceptions off, bad JSON gives a discarded value, which fails the object test
        // below. A thrown parse error would get past the Refusal handler.
        r.fields = json::parse(*plain, nullptr, false);
        if (!r.fields.is_object())
            throw Refusal{400, "not a JSON object"};
        const int64_t ts = Int64Field(r.fields, "Ts");
        const int64_t now = nowMs();
        // Both ends of the window are allowed: with 300000 ms, a Ts exactly 300000 away passes and
        // 300001 does not. The window is added to the server's time and not to Ts, so an extreme
        // Ts cannot overflow the sum.
        if (ts < now - options.tsWindowMs || ts > now + options.tsWindowMs)
            throw Refusal{400, "clock"};
        r.ts = ts;
        r.requestId = RequestIdField(r.fields);
        // A client that is registering has no token yet.
        if (path != "/connect/register") {
            const json& token = Field(r.fields, "Token");
            if (!token.is_string())
                throw Refusal{401, "token"};
            const std::string t = token.get<std::string>();
            if (!IsTokenText(t))
                throw Refusal{401, "token"};
            // Only the hash travels on to the store lookup, matching what Register inserts.
            r.tokenHash = ciphers::Sha256Hex(t);
        }
        return r;
    } catch (const Refusal& f) {
        return Refused(f);
    }
}

Reply Service::Handle(Store& store, std::string_view method, std::string_view path, std::string_view body)
{
    auto p = Prepare(method, path, body);
    if (auto* r = std::get_if<Reply>(&p))
        return *r;
    Reply reply;
    const Request& req = std::get<Request>(p);
    // The unit writes to reply by reference, and its return value tells the store whether the
    // request succeeded.
    Unit unit = [&](StoreTx& tx) {
        reply = Execute(tx, req);
        return reply.status == 200;
    };
    std::vector<Unit*> units{&unit};
    std::vector<bool> ok;
    if (!store.RunUnits(units, ok)) {
        // Replaces whatever the unit left in reply, even a 200, because the store did not carry
        // out the run. The account id is kept.
        reply = Reply{500, "{\"error\":\"storage\"}", "application/json", reply.accountId, "storage"};
    } else if (!ok[0] && reply.status == 200) {
        // The unit reported success but the store did not confirm it. A refusal also leaves ok
        // false, and the status test lets its own reply stand.
        reply = Reply{500, "{\"error\":\"storage\"}", "application/json", reply.accountId, "storage"};
    }
    return reply;
}

Reply Service::Execute(StoreTx& tx, const Request& r)
{
    // The clock is read once, so the day changes and energy sums of one request agree with each
    // other.
    const int64_t now = nowMs();
    try {
        if (r.path == "/connect/register")
            return Register(tx, r, now);
        return WithAccount(tx, r, now);
    } catch (const Refusal& f) {
        // Catches refusals from Register and those WithAccount throws before it knows the account;
        // later ones are turned into replies there, with the id.
        return Refused(f);
    }
}

// strengthBaseMs is the moment the next point began to recover, or 0 when none is recovering.
// Going from full to one below starts it at now; a further drop keeps it, so time already waited
// is not lost. The strength comes as 64 bits so callers can add without overflow, and it may end
// above the cap.
void Service::SetStrength(Account& a, int64_t strength, int64_t now) const
{
    const int32_t max = options.economy.maxStrength;
    if (strength > std::numeric_limits<int32_t>::max())
        strength = std::numeric_limits<int32_t>::max();
    if (strength >= max)
        a.strengthBaseMs = 0;  // full: nothing regenerates
    else if (a.strength >= max || a.strengthBaseMs == 0)
        a.strengthBaseMs = now;  // dropped below the cap: the next point starts now
    // Assigned last, because the test above needs the old strength.
    a.strength = static_cast<int32_t>(strength);
}

// Credits the energy recovered since the last write and renews the daily advert claims. It has to
// run before a path reads or changes the strength, or points already earned would be missed.
void Service::Refresh(Account& a, int64_t now) const
{
    const int32_t today = Day(now);
    if (a.adDay != today) {
        a.adDay = today;
        a.adLeft = options.economy.adClaimsPerDay;
    }
    const Economy& e = options.economy;
    // Strength at or above the cap is left alone, and a clock that has gone back gains nothing.
    if (a.strength < e.maxStrength && a.strengthBaseMs > 0 && now > a.strengthBaseMs) {
        const int64_t gained = (now - a.strengthBaseMs) / e.recoverMs;
        if (gained > 0) {
            const int64_t s = a.strength + gained;
            if (s >= e.maxStrength) {
                a.strength = e.maxStrength;
                a.strengthBaseMs = 0;
            } else {
                a.strength = static_cast<int32_t>(s);
                // Moves the base by whole points only, keeping the remainder. With recoverMs
                // 60000, base 1000 and now 151000, two points are gained and the base becomes
                // 121000, so 30000 ms already count towards the next.
                a.strengthBaseMs += gained * e.recoverMs;
            }
        }
    }
}

// The wait until the next single point, not until full. Expects an account that Refresh has
// already brought up to date.
int64_t Service::LeftMs(const Account& a, int64_t now) const
{
    if (a.strength >= options.economy.maxStrength || a.strengthBaseMs == 0)
        return 0;
    const int64_t left = options.economy.recoverMs - (now - a.strengthBaseMs);
    // Never below 1 here, because 0 tells the client that nothing is recovering.
    return left < 1 ? 1 : left;
}

// Draws the next prize ahead of the spin that claims it, so the client can be shown where the
// wheel will stop. spinDay and spinLeft must be set first, as the id is built from them: day 20000
// with 5 spins a day gives 2000001 for the first and 2000002 for the second. More than 100 spins a
// day would run into the next day's ids.
void Service::NewWheelRecord(Account& a)
{
    if (a.spinLeft <= 0) {
        a.spinId = a.spinIndex = a.spinAmount = 0;
        return;
    }
    int pick = 0, slot = 0;
    {
        // Held for the draw alone; the rest works on the caller's own account.
        std::lock_guard<std::mutex> lock(randomMutex);
        pick = static_cast<int>(random() % 100);
    }
    // Takes weights off until the rest falls inside one: a pick of 57 loses 30, then 20, and the
    // remaining 7 is below 8, so slot 2 is chosen.
    while (pick >= kWeights[static_cast<size_t>(slot)]) {
        pick -= kWeights[static_cast<size_t>(slot)];
        ++slot;
    }
    // Unique per account and day: a claim of yesterday's record cannot match today's.
    a.spinId = a.spinDay * 100 + (options.economy.spinsPerDay - a.spinLeft) + 1;
    a.spinIndex = kSlots[static_cast<size_t>(slot)].index;
    a.spinAmount = kSlots[static_cast<size_t>(slot)].amount;
}

std::string Service::WheelJson(const Account& a) const
{
    // The bare word null goes into the answers through Raw, so the client sees a JSON null when no
    // spin is left.
    if (a.spinLeft <= 0 || a.spinId == 0)
        return "null";
    return JsonOut()
        .Int("Id", a.spinId)
        .Int("This", a.spinLeft)
        .Int("Amount", a.spinAmount)
        .Int("Type", PrizeType(a))
        .Int("Multiple", 1)
        .Int("Index", a.spinIndex)
        .Done();
}

// token is passed only by Register; a login leaves the field out. "Dayth" counts days with a
// login, while "Days" counts calendar days with the day of creation as 1: created on day 100, day
// 102 gives 3.
std::string Service::LoginJson(const Account& a, int64_t now, const std::string* token) const
{
    const Economy& e = options.economy;
    JsonOut j;
    j.Int("Level", a.level)
        .Int("Usd", a.usd)
        .Int("Strength", a.strength)
        .Int("Strength_", e.maxStrength)
        .Int("Milliseconds", LeftMs(a, now))
        .Int("Milliseconds_", e.recoverMs)
        .Int("DailyADStrength", a.adLeft)
        .Int("StrengthAdv", e.adStrength)
        .Int("GCount", a.gcount)
        .Int("Dayth", a.loginDays)
        .Int("Days", Day(now) - Day(a.createdMs) + 1)
        .Raw("LvRwd", RewardJson(RewardFor(a.level)))
        .Raw("SpinRwd", WheelJson(a))
        .Int("N1", a.n1)
        .Text("NowTime", DateTimeText(now));
    if (token)
        j.Text("Token", *token);
    return j.Done();
}

Reply Service::Register(StoreTx& tx, const Request& r, int64_t now)
{
    Account a;
    a.n1 = Int32Field(r.fields, "N1");
    a.country = TextField(r.fields, "Cc", 16, true);
    a.version = TextField(r.fields, "Ver", 32, true);
    // Claimed only after the fields have proved valid.
    if (!tx.ClaimNonce(r.nonce, r.ts))
        throw Refusal{409, "replay"};
    const auto raw = ciphers::SecureRandom(32);
    // A shorter result would give a token that IsTokenText later refuses.
    if (raw.size() != 32)
        throw Refusal{503, "no randomness"};
    const std::string token = ciphers::ToHex(raw);
    a.createdMs = now;
    a.level = 1;
    a.usd = options.economy.newAccountUsd;
    a.strength = options.economy.maxStrength;
    a.strengthBaseMs = 0;
    a.adDay = Day(now);
    a.adLeft = options.economy.adClaimsPerDay;
    a.spinDay = Day(now);
    a.spinLeft = options.economy.spinsPerDay;
    // Needs the spin day and count set above.
    NewWheelRecord(a);
    // The store is given the hash only, so this answer is the one place the token itself appears.
    a.id = tx.Insert(a, ciphers::Sha256Hex(token));
    const std::string full = std::to_string(a.id) + "." + token;
    return Ok(LoginJson(a, now, &full), a.id);
}

// Changes are made to a copy and written once at the end, so a refusal on the way leaves the
// account as it was. The inner handler exists to put the account id on the refusal.
Reply Service::WithAccount(StoreTx& tx, const Request& r, int64_t now)
{
    const std::string version = TextField(r.fields, "Ver", 32, true);
    // One replay guard for every path, kept in the store: a body is taken once, whatever path it
    // is sent to, and still after a restart.
    const auto found = tx.FindByTokenHashAndClaimNonce(r.tokenHash, r.nonce, r.ts);
    if (!found.account)
        throw Refusal{401, "token"};
    const Account before = *found.account;
    const int64_t id = before.id;
    try {
        const bool fresh = found.fresh;
        const bool keepsAnswer = !r.requestId.empty() && ChangesValue(r.path);
        // Without a kept answer to give back, a nonce used before ends the request here.
        if (!fresh && !keepsAnswer)
            throw Refusal{409, "replay"};
        if (keepsAnswer) {
            // A body sent twice (an HTTP client may resend it on a new connection) or a retry of
            // a request already applied: its answer again, nothing changes.
            auto prev = tx.FindAnswer(id, r.requestId);
            // A used nonce with no kept answer cannot be answered as a retry. A fresh nonce
            // without one is a first attempt and goes on.
            if (!fresh && !prev)
                throw Refusal{409, "replay"};
            if (prev) {
                // An id stands for one operation, so using it on a second path must not return the
                // first path's answer.
                if (prev->path != r.path)
                    throw Refusal{409, "request id used for another path"};
                Reply again;
                // The body is the stored one, so its balances and times are those of the first
                // run.
                again.body = prev->body;
                again.accountId = id;
                again.reason = "repeated request";
                return again;
            }
        }
        Account a = before;
        a.version = version;
        Refresh(a, now);
        // Spins left from an earlier day are replaced, not added to, and the new record's id
        // belongs to today. This has to happen before a spin claim is checked, so yesterday's
        // record is refused.
        if (a.spinDay != Day(now)) {
            a.spinDay = Day(now);
            a.spinLeft = options.economy.spinsPerDay;
            NewWheelRecord(a);
        }
        const Economy& e = options.economy;
        std::string answer;
        const std::string& p = r.path;
        if (p == "/connect/login") {
            // Only the first login of a day raises the count.
            if (a.lastLoginDay != Day(now)) {
                a.lastLoginDay = Day(now);
                ++a.loginDays;
            }
            answer = LoginJson(a, now);
        } else if (p == "/connect/gonext") {
            // Starting a level costs one energy but does not raise the level; the reward path does
            // that.
            if (Int32Field(r.fields, "RewardId") != RewardFor(a.level).Id)
                throw Refusal{409, "stale reward record"};
            if (a.strength < 1)
                throw Refusal{409, "no energy"};
            SetStrength(a, int64_t{a.strength} - 1, now);
            answer = JsonOut().Int("Strength", a.strength).Int("Milliseconds", LeftMs(a, now)).Done();
        } else if (p == "/connect/strength") {
            answer = JsonOut().Int("Strength", a.strength).Int("Milliseconds", LeftMs(a, now)).Done();
        } else if (p == "/connect/strength/adv") {
            // The value is dropped, yet the call still refuses a request where the field is
            // missing or not a 32-bit integer.
            Int32Field(r.fields, "Avth");  // the client's count; the server keeps its own
            if (a.adLeft < 1)
                throw Refusal{409, "no advert claims left"};
            --a.adLeft;
            SetStrength(a, int64_t{a.strength} + e.adStrength, now);
            answer = JsonOut()
                         .Int("Strength", a.strength)
                         .Int("Milliseconds", LeftMs(a, now))
                         .Int("DailyADStrength", a.adLeft)
                         .Done();
        } else if (p == "/connect/reward") {
            const LevelReward rec = RewardFor(a.level);
            // A successful claim raises the level and with it the expected id, so claiming the
            // same reward again is refused as stale.
            if (Int32Field(r.fields, "RewardId") != rec.Id || Int32Field(r.fields, "Mutiple") != rec.Multiple)
                throw Refusal{409, "stale reward record"};
            if (a.level == std::numeric_limits<int32_t>::max())
                throw Refusal{409, "last level"};
            // The sum is formed in 64 bits and capped at INT32_MAX, so a full balance stays full
            // and does not wrap.
            if (rec.Type == 1)
                a.coins = static_cast<int32_t>(std::min<int64_t>(int64_t{a.coins} + rec.Amount, INT32_MAX));
            else if (rec.Type == 2)
                a.usd = static_cast<int32_t>(std::min<int64_t>(int64_t{a.usd} + rec.Amount, INT32_MAX));
            else if (rec.Type == 4)
                SetStrength(a, int64_t{a.strength} + rec.Amount, now);
            ++a.level;
            answer = JsonOut().Raw("Rwd", RewardJson(RewardFor(a.level))).Done();
        } else if (p == "/connect/spin") {
            if (a.spinLeft < 1 || a.spinId == 0 || Int32Field(r.fields, "RewardId") != a.spinId)
                throw Refusal{409, "stale wheel record"};
            if (PrizeType(a) == kEnergy)
                SetStrength(a, int64_t{a.strength} + a.spinAmount, now);
            else
                a.usd = static_cast<int32_t>(std::min<int64_t>(int64_t{a.usd} + a.spinAmount, INT32_MAX));
            // The prize is paid before this point because NewWheelRecord overwrites it, and the
            // count drops first because the new id is derived from it.
            --a.spinLeft;
            NewWheelRecord(a);
            answer = JsonOut()
                         .Raw("Rwd", WheelJson(a))
                         .Int("Strength", a.strength)
                         .Int("Milliseconds", LeftMs(a, now))
                         .Done();
        } else if (p == "/connect/goods/20") {
            Withdrawal w;
            w.gcount = Int32Field(r.fields, "GCount");
            w.account = TextField(r.fields, "Account", 128, false);
            w.accountName = TextField(r.fields, "AccountName", 128, false);
            w.email = TextField(r.fields, "Email", 128, false);
            if (r.fields.contains("AccountCom"))
                w.accountCompany = TextField(r.fields, "AccountCom", 128, true);
            // gcount counts the withdrawals made, and the client sends the count it last saw. At
            // 3, a request with 3 is carried out and the account moves to 4; the same request
            // again carries 3, which is 4 - 1, and is handled as a repeat.
            if (w.gcount == before.gcount - 1) {
                // The same withdrawal asked for again: answer as before, change nothing. Only the
                // very same one: another payout account is not a repeat of this cash-out.
                auto stored = tx.FindWithdrawal(id, w.gcount);
                if (stored && stored->account == w.account && stored->accountName == w.accountName &&
                    stored->email == w.email && stored->accountCompany == w.accountCompany) {
                    Reply again = Ok(JsonOut().Int("Usd", before.usd).Int("GCount", before.gcount).Done(), id);
                    again.reason = "repeated withdrawal";
                    return again;
                }
                throw Refusal{409, "not the stored withdrawal"};
            }
            if (w.gcount != before.gcount)
                throw Refusal{409, "stale withdrawal count"};
            // The minimum may be set below the amount paid out, so the second test is what keeps
            // usd from going negative.
            if (a.usd < e.withdrawMinimum || a.usd < e.withdrawAmount)
                throw Refusal{409, "balance too low"};
            a.usd -= e.withdrawAmount;
            ++a.gcount;
            w.accountId = id;
            w.amount = e.withdrawAmount;
            w.createdMs = now;
            // Stored under the count before the increment, which is the number a repeat looks up.
            tx.InsertWithdrawal(w);
            answer = JsonOut().Int("Usd", a.usd).Int("GCount", a.gcount).Done();
        } else if (p == "/connect/adi") {
            if (a.interstitials < std::numeric_limits<int32_t>::max())
                ++a.interstitials;
            answer = "{}";
        } else {
            // Reached only by a path that kPaths lists but no branch above handles.
            throw Refusal{404, "no such path"};
        }
        // Skipped when nothing changed. Update gets the old state along with the new one, and a
        // false result refuses the request.
        if (a != before && !tx.Update(before, a))
            throw Refusal{409, "changed meanwhile"};
        Reply done = Ok(std::move(answer), id);
        // Kept only once the change has been accepted, so a refusal is not stored and the same id
        // can be tried again.
        if (keepsAnswer)
            tx.InsertAnswer(id, r.requestId, StoredAnswer{r.path, done.body}, now);
        return done;
    } catch (const Refusal& f) {
        return Refused(f, id);
    }
}

}  // namespace server
