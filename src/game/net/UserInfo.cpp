/*
 * Keeps the player's account in two places: the identity texts go straight to the settings store,
 * while the values owned by the server live in static fields. An answer body enters through
 * RegistSuccess or LoginSuccess, is parsed by HttpInfo and ends in CopyAccountState, which fills
 * the fields, sets the login date-time and then informs the energy clock and the advert layer.
 * Server time is a base plus the device time elapsed since SetTs took it. The JSON functions at
 * the end convert the two reward records.
 */
#include "game/net/UserInfo.h"

#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/KeyValueStore.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "game/infra/Dbg.h"
#include "game/net/HttpInfo.h"
#include "game/platform/AdController.h"
#include "game/platform/AnalysisController.h"

namespace {

const char* const kIdKey = "PlayerInfoId";
const char* const kTokenKey = "PlayerInfoToken";
const char* const kEmailKey = "PlayerInfoEmailAccount";

// Looked up anew on each call, so it follows the current world. Null when no world is current,
// which both callers test before use.
engine::KeyValueStore* Store()
{
    return engine::World::HasCurrent() ? engine::World::Current().Store() : nullptr;
}

// Without a store the result is the same marker as for an unset key, so NewPlayer is then true.
std::string ReadText(const char* key)
{
    if (auto* s = Store())
        return s->GetString(key, UserInfo::StringNew);
    Dbg::LogError(std::string("no settings store open; reading ") + key + " as unset");
    return UserInfo::StringNew;
}

void WriteText(const char* key, const std::string& value)
{
    if (auto* s = Store()) {
        s->SetString(key, value);
        return;
    }
    Dbg::LogError(std::string("no settings store open; ") + key + " not saved");
}

// A missing or null key leaves out as it was, which is how the defaults of a record survive. The
// range is tested in 64 bits before narrowing: 2147483647 is taken, 2147483648 throws, and so does
// 5.0, which the JSON library keeps as a float.
void ReadInt(const nlohmann::json& j, const char* key, int32_t& out)
{
    auto it = j.find(key);
    if (it == j.end() || it->is_null())
        return;
    if (it->is_number_integer()) {
        // Unsigned values need their own branch: read as signed, 18446744073709551615 would become
        // -1 and pass the range test below.
        if (it->is_number_unsigned()) {
            auto v = it->get<uint64_t>();
            if (v <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
                out = static_cast<int32_t>(v);
                return;
            }
        } else {
            auto v = it->get<int64_t>();
            if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max()) {
                out = static_cast<int32_t>(v);
                return;
            }
        }
    }
    throw std::runtime_error(std::string("\"") + key + "\" is not a 32-bit integer");
}

void ReadBool(const nlohmann::json& j, const char* key, bool& out)
{
    auto it = j.find(key);
    if (it == j.end() || it->is_null())
        return;
    if (!it->is_boolean())
        throw std::runtime_error(std::string("\"") + key + "\" is not a boolean");
    out = it->get<bool>();
}

void RequireObject(const nlohmann::json& j)
{
    if (!j.is_object())
        throw std::runtime_error("reward record is not an object");
}

}  // namespace

std::string UserInfo::UserId() { return ReadText(kIdKey); }
void UserInfo::SetUserId(const std::string& value) { WriteText(kIdKey, value); }
std::string UserInfo::UserToken() { return ReadText(kTokenKey); }
void UserInfo::SetUserToken(const std::string& value) { WriteText(kTokenKey, value); }
std::string UserInfo::EmailAccount() { return ReadText(kEmailKey); }
void UserInfo::SetEmailAccount(const std::string& value) { WriteText(kEmailKey, value); }
bool UserInfo::NewPlayer() { return UserToken() == StringNew; }

int64_t UserInfo::LocalNowMs()
{
    int64_t utc = engine::Time::UtcNowMs();
    return utc + engine::Time::LocalOffsetSeconds(utc) * 1000;
}

int64_t UserInfo::CurTime() { return curTime ? *curTime : LocalNowMs(); }
void UserInfo::SetCurTime(int64_t localDateTimeMs) { curTime = localDateTimeMs; }

// With a base of 1,000,000 taken at device time 5,000, a call at 7,500 gives 1,000,000 + 2,500 =
// 1,002,500.
int64_t UserInfo::Ts()
{
    if (serverBaseMs == 0)
        return 0;
    return serverBaseMs + (engine::Time::UtcNowMs() - serverBaseUtcMs);
}

void UserInfo::SetTs(int64_t serverUnixMs)
{
    serverBaseUtcMs = engine::Time::UtcNowMs();
    serverBaseLocalTime = LocalNowMs();
    serverBaseMs = serverUnixMs;
}

// The token is split at its first dot: "12.ab.c" gives id "12" and token "ab.c". The checks come
// before anything is stored, so a refused answer leaves the old identity in place.
bool UserInfo::RegistSuccess(const std::string& body)
{
    auto info = HttpInfo::ReadRegisterInfo(body);
    if (!info)
        return false;
    const auto dot = info->Token.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == info->Token.size()) {
        Dbg::LogError("register answer carries no account token");
        return false;
    }
    // The id must be stored before CopyAccountState, which reads it back for the advert layer.
    SetUserId(info->Token.substr(0, dot));
    SetUserToken(info->Token.substr(dot + 1));
    AnalysisController::TraceEvent("Rg_click_" + std::to_string(info->N1), "");
    CopyAccountState(*info);
    return true;
}

bool UserInfo::LoginSuccess(const std::string& body)
{
    auto info = HttpInfo::ReadLoginInfo(body);
    if (!info)
        return false;
    AnalysisController::TraceEvent("Lg_click_" + std::to_string(info->N1), "");
    CopyAccountState(*info);
    return true;
}

void UserInfo::CopyAccountState(const HttpInfo::LoginInfo& i)
{
    CurLevel = i.Level;
    Usd = i.Usd;
    Strength = i.Strength;
    MaxStrength = i.Strength_;
    LeftRecoverStrengthMilliseconds = i.Milliseconds;
    RecoverStrengthMilliseconds = i.Milliseconds_;
    DailyADStrength = i.DailyADStrength;
    AdvStrength = i.StrengthAdv;
    LoginDay = i.Dayth;
    TotalDay = i.Days;
    GCount = i.GCount;
    passRewardInfo = i.LvRwd;
    wheelRewardInfo = i.SpinRwd;
    N1 = i.N1;
    // An unreadable NowTime leaves CurTime on whatever it gave before.
    if (auto t = HttpInfo::ParseDateTime(i.NowTime))
        SetCurTime(*t);
    else
        Dbg::LogWarning("login answer has no readable NowTime; the device time stays");
    // Runs after the fields and CurTime are set, so the hook finds the new account state.
    if (energyClockSync)
        energyClockSync();
    AdController::SetUserIdentifier(UserId());
}

// Clears memory only: the identity texts in the store and the installed energy clock hook stay.
void UserInfo::Reset()
{
    Coins = CurLevel = N1 = Usd = Strength = MaxStrength = 0;
    LeftRecoverStrengthMilliseconds = 0.0;
    RecoverStrengthMilliseconds = 0;
    DailyADStrength = AdvStrength = LoginDay = TotalDay = GCount = 0;
    passRewardInfo = PassRewardInfo{};
    wheelRewardInfo.reset();
    curTime.reset();
    serverBaseMs = serverBaseLocalTime = serverBaseUtcMs = 0;
}

void from_json(const nlohmann::json& j, UserInfo::PassRewardInfo& r)
{
    RequireObject(j);
    ReadInt(j, "Id", r.Id);
    ReadInt(j, "This", r.This);
    ReadInt(j, "Type", r.Type);
    ReadInt(j, "Amount", r.Amount);
    ReadInt(j, "Multiple", r.Multiple);
    ReadBool(j, "Need", r.Need);
    ReadInt(j, "Next", r.Next);
}

void to_json(nlohmann::json& j, const UserInfo::PassRewardInfo& r)
{
    j = nlohmann::ordered_json{{"Id", r.Id},         {"This", r.This}, {"Type", r.Type}, {"Amount", r.Amount},
                               {"Multiple", r.Multiple}, {"Need", r.Need}, {"Next", r.Next}};
}

// A JSON null is refused by RequireObject, so an absent wheel record must be settled by the caller
// before this is reached.
void from_json(const nlohmann::json& j, UserInfo::WheelRewardInfo& r)
{
    RequireObject(j);
    ReadInt(j, "Id", r.Id);
    ReadInt(j, "This", r.This);
    ReadInt(j, "Amount", r.Amount);
    ReadInt(j, "Type", r.Type);
    ReadInt(j, "Multiple", r.Multiple);
    ReadInt(j, "Index", r.Index);
}

void to_json(nlohmann::json& j, const UserInfo::WheelRewardInfo& r)
{
    j = nlohmann::json{{"Id", r.Id},     {"This", r.This},         {"Amount", r.Amount},
                       {"Type", r.Type}, {"Multiple", r.Multiple}, {"Index", r.Index}};
}
