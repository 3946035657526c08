// The account record: the identity kept in the settings store, the values the game server owns
// (filled from its answers, adjusted between answers only by the energy refill and a reported
// level's reward) and the server clock every request carries. A static class; main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace HttpInfo {
struct LoginInfo;
}

class UserInfo {
public:
    // The current level-reward record (JSON keys = field names).
    struct PassRewardInfo {
        int32_t Id = 0;        // sent back as "RewardId"
        int32_t This = 0;      // the level number this reward belongs to
        int32_t Type = 0;      // 1 coins, 2 cash (cents), 4 energy
        int32_t Amount = 0;
        int32_t Multiple = 0;  // shown as Amount × Multiple, sent as "Mutiple"
        bool Need = false;
        int32_t Next = 0;      // the next level number that pays cash
        bool operator==(const PassRewardInfo&) const = default;
    };

    // The current lottery-wheel record (JSON keys = field names).
    struct WheelRewardInfo {
        int32_t Id = 0;  // sent back as "RewardId"
        int32_t This = 0;  // spins left
        int32_t Amount = 0;
        int32_t Type = 0;  // 2 cash (cents)
        int32_t Multiple = 0;
        int32_t Index = 0;  // wheel slot of this prize, from 0
        bool operator==(const WheelRewardInfo&) const = default;
    };

    // The marker default of the identity entries: "not set yet".
    static constexpr const char* StringNew = "StringNew";

    // --- identity, in the settings store under PlayerInfoId / PlayerInfoToken / PlayerInfoEmailAccount ---
    static std::string UserId();
    static void SetUserId(const std::string& value);
    static std::string UserToken();
    static void SetUserToken(const std::string& value);
    static std::string EmailAccount();
    static void SetEmailAccount(const std::string& value);
    // True while no account token has been stored.
    static bool NewPlayer();

    // --- account state, in memory only ---
    static inline int32_t Coins = 0;
    static inline int32_t CurLevel = 0;
    static inline int32_t N1 = 0;
    static inline int32_t Usd = 0;  // cash in cents
    static inline int32_t Strength = 0;
    static inline int32_t MaxStrength = 0;
    static inline double LeftRecoverStrengthMilliseconds = 0.0;
    static inline int64_t RecoverStrengthMilliseconds = 0;
    static inline int32_t DailyADStrength = 0;
    static inline int32_t AdvStrength = 0;
    static inline int32_t LoginDay = 0;
    static inline int32_t TotalDay = 0;
    static inline int32_t GCount = 0;
    static PassRewardInfo passRewardInfo;
    // Empty when the server sent no wheel record.
    static std::optional<WheelRewardInfo> wheelRewardInfo;

    // The server's date-time at login ("yyyy-MM-dd HH:mm:ss" taken as written, in milliseconds
    // since 1970-01-01 00:00); the device's local date-time until a login has set it.
    static int64_t CurTime();
    static void SetCurTime(int64_t localDateTimeMs);

    // --- server clock ---
    // Server Unix milliseconds now: 0 before any server time was received.
    static int64_t Ts();
    // Takes a server time (Unix milliseconds) as received now.
    static void SetTs(int64_t serverUnixMs);
    // Server Unix milliseconds when last received; 0 = never.
    static inline int64_t serverBaseMs = 0;
    // The device's local date-time (milliseconds since 1970-01-01 00:00 local) at that moment.
    static inline int64_t serverBaseLocalTime = 0;

    // The device's local date-time now, in the same form as CurTime.
    static int64_t LocalNowMs();

    // --- answers ---
    // A register answer: stores the id and token (Token = id "." token), traces "Rg_click_<N1>",
    // then copies the account state. False (nothing changed) when the answer is unreadable or its
    // Token has no "." with text on both sides.
    static bool RegistSuccess(const std::string& body);
    // A login answer: traces "Lg_click_<N1>", then copies the account state. False (nothing
    // changed) when the answer is unreadable.
    static bool LoginSuccess(const std::string& body);
    // Copies a login record into the account state, then takes the energy clock's reference and
    // tells the advert layer the user id.
    static void CopyAccountState(const HttpInfo::LoginInfo& info);
    // Who takes the energy clock's reference after a copy: the player data installs it
    // (game/playerdata/FreaquencyInfo.cpp); nullptr: nobody.
    using EnergyClockSync = void (*)();
    static void SetEnergyClockSync(EnergyClockSync sync) { energyClockSync = sync; }

    // Back to the state at start (tests; nothing in the game calls it).
    static void Reset();

private:
    static inline EnergyClockSync energyClockSync = nullptr;
    // Elapsed time is measured on the UTC clock, so a time-zone or daylight-saving change of the
    // device does not move the server clock.
    static inline int64_t serverBaseUtcMs = 0;
    static inline std::optional<int64_t> curTime;
};

inline UserInfo::PassRewardInfo UserInfo::passRewardInfo{};
inline std::optional<UserInfo::WheelRewardInfo> UserInfo::wheelRewardInfo{};

// Missing keys keep their defaults; other keys are ignored. A value of the wrong type (or an
// integer outside 32 bits) throws std::runtime_error: the readers count that as a failed answer.
void from_json(const nlohmann::json& j, UserInfo::PassRewardInfo& r);
void to_json(nlohmann::json& j, const UserInfo::PassRewardInfo& r);
void from_json(const nlohmann::json& j, UserInfo::WheelRewardInfo& r);
void to_json(nlohmann::json& j, const UserInfo::WheelRewardInfo& r);
