// The client of the game server API. Every operation builds an HttpTask for its endpoint, with
// the common fields first ("Token", "Ts", "Ver"), and handles the answer on the main thread:
// status 200 with every expected key present as a 32-bit integer is success, anything else a
// failure. Failures of the energy, level and wheel calls are retried every 2 s behind the wait
// view; register and login failures show the network-failure dialog. A manager under the
// persistent root, created on first use; main thread only.
//
// Retries are safe: each call of a value-changing operation (energy spend, advert energy, level
// report, wheel claim) gets a request id ("ReqId", the last field) that its retries carry again,
// so a retry of a request the server already applied is answered with the first answer instead
// of being applied twice. Each call keeps its own retry record: a retry repeats that very call
// with the arguments and fields of its first attempt. A refusal (409: already applied, stale, no
// balance) is not retried; the account is resynchronised with a login instead.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "game/core/ConfirmUIData.h"
#include "game/core/Singletons.h"
#include "game/net/UserInfo.h"

class HttpTask;

class NetManager : public SingletonManager<NetManager> {
public:
    using Action = std::function<void()>;
    using TaskCallback = std::function<void(HttpTask&)>;


    // The configured game API origin, its "/connect" prefix and the (unused) advert-unit URL.
    static std::string rootUrl();
    static std::string gameUrl();
    static std::string loadNativeAdUnit();

    // --- operations ---
    void GetUnixTime(TaskCallback callback, Action error);
    void Regist(Action success, Action error);
    void Login(Action success, Action error);
    void CostStrength(Action success, Action error);
    void QueryStrength();
    void WatchVideoAddStrength(Action success, Action error);
    void PassMission(Action success, Action error, int32_t level);
    // accountCompany absent: the body has seven fields; given: eight, "AccountCom" last.
    void WithDraw(Action success, Action error, const std::string& account, const std::string& email,
                  const std::string& accountName, const std::optional<std::string>& accountCompany = std::nullopt);
    void InterstitialCompleted();
    void ClaimWheelReward(Action success, Action error);

    // --- retries ---
    // Repeats the most recently started recorded operation (never a withdrawal) as a new call;
    // the network-failure dialog's button runs it. The energy, level and wheel calls do not use
    // it: each retries its own call.
    void RetryLastOperation();
    // Waits 2 s of game time, then RetryLastOperation.
    void RetryLater();
    // Refreshes the server time, then opens the confirm dialog whose button retries.
    void ShowNetworkFailure();

    // What this client asked of the screens so far (automation and tests read it).
    struct ScreenRequests {
        int waitOpened = 0;
        int waitClosed = 0;
        int dialogs = 0;            // network-failure dialogs opened
        ConfirmUIData lastDialog;   // the data of the last one
    };
    const ScreenRequests& Screens() const { return screens; }

    // The retry record (read by tests and tools).
    const std::string& LastOperation() const { return lastOperation; }
    int LastArgumentCount() const { return lastArgumentCount; }
    int32_t LastArgument() const { return lastArgument; }
    // Retries waiting for their 2 s (each repeats its own call).
    int PendingRetries() const { return pendingRetries; }
    // Refusals that led to a resynchronising login.
    int Resyncs() const { return resyncs; }

protected:
    void Init() override;

private:
    using Invoker = std::function<void(NetManager&, const Action&, const Action&, int32_t)>;
    // One call of an operation across its retries: what it was called with, the fields of its
    // first attempt and its request id.
    struct Attempt {
        std::string operation;
        Action success, error;
        int32_t argument = 0;
        std::string requestId;
        int32_t field = 0;        // "RewardId" or "Avth" as first sent
        int32_t multiple = 0;     // "Mutiple" as first sent
        std::optional<UserInfo::PassRewardInfo> reported;
        std::optional<UserInfo::WheelRewardInfo> claimed;
        int32_t levelAtStart = 0;
    };
    void Record(const char* name, int count, Action success = {}, Action error = {}, int32_t argument = 0);
    static std::string NewRequestId();
    void Send(std::shared_ptr<Attempt> call);
    void SendCostStrength(std::shared_ptr<Attempt> call);
    void SendWatchVideoAddStrength(std::shared_ptr<Attempt> call);
    void SendPassMission(std::shared_ptr<Attempt> call);
    void SendClaimWheelReward(std::shared_ptr<Attempt> call);
    // After a failure without an answer: the same call again in 2 s. After a refusal: a login,
    // then the wait view closes and the call ends (success when the login shows it applied).
    void RetryCallLater(std::shared_ptr<Attempt> call, int64_t status);
    void Resync(std::shared_ptr<Attempt> call, std::function<bool()> applied);
    // A task to the game API with the common fields already added.
    std::shared_ptr<HttpTask> ApiTask(const char* path, std::function<void(HttpTask&)> callback);
    void OpenWait();
    void CloseWait();

    std::map<std::string, Invoker> methodsByName;
    int pendingRetries = 0;
    int resyncs = 0;
    ScreenRequests screens;
    std::string lastOperation;
    int lastArgumentCount = 0;
    Action lastSuccess, lastError;
    int32_t lastArgument = 0;
};
