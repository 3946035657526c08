// The records of the game server's answers to register and login. Read by field name: missing
// keys keep their defaults, other keys are ignored; a value of the wrong type makes the whole
// answer unreadable (std::runtime_error from the reader).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "game/net/UserInfo.h"

namespace HttpInfo {

struct LoginInfo {
    int32_t Level = 0;
    int32_t Usd = 0;
    int32_t Strength = 0;
    int32_t Strength_ = 0;
    int32_t Milliseconds = 0;
    int32_t Milliseconds_ = 0;
    int32_t DailyADStrength = 0;
    int32_t StrengthAdv = 0;
    int32_t GCount = 0;
    int32_t Dayth = 0;
    int32_t Days = 0;
    UserInfo::PassRewardInfo LvRwd;
    std::optional<UserInfo::WheelRewardInfo> SpinRwd;  // absent or null: no wheel record
    int32_t N1 = 0;
    std::string NowTime;
};

// A login record plus the account's token: the user id, a ".", and the token.
struct RegisterInfo : LoginInfo {
    std::string Token;
};

void from_json(const nlohmann::json& j, LoginInfo& r);
void from_json(const nlohmann::json& j, RegisterInfo& r);

// Reads a body; nullopt when it is not a JSON object of the record (logged, without the body).
std::optional<LoginInfo> ReadLoginInfo(const std::string& body);
std::optional<RegisterInfo> ReadRegisterInfo(const std::string& body);

// "yyyy-MM-dd HH:mm:ss" (or with "T", optional fraction) as written, in milliseconds since
// 1970-01-01 00:00; nullopt when the text is not such a date-time.
std::optional<int64_t> ParseDateTime(const std::string& text);

}  // namespace HttpInfo
