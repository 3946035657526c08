// The client of the game server API. Every operation builds an HttpTask for its endpoint, with
// the common fields first ("Token", "Ts", "Ver"), and handles the answer on the main thread:
// status 200 with every expected key present as a 32-bit integer is success, anything else a
// failure. Failures of the energy, level and wheel calls are retried every 2 s behind the wait
// view; register and login failures show the network-failure dialog. A manager under the
// persistent root, created on first use; main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "game/core/Singletons.h"
#include "game/screens/menu/ConfirmUIData.h"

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
    // Repeats the most recently started recorded operation (never a withdrawal).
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

protected:
    void Init() override;

private:
    using Invoker = std::function<void(NetManager&, const Action&, const Action&, int32_t)>;
    void Record(const char* name, int count, Action success = {}, Action error = {}, int32_t argument = 0);
    // A task to the game API with the common fields already added.
    std::shared_ptr<HttpTask> ApiTask(const char* path, std::function<void(HttpTask&)> callback);
    void OpenWait();
    void CloseWait();

    std::map<std::string, Invoker> methodsByName;
    ScreenRequests screens;
    std::string lastOperation;
    int lastArgumentCount = 0;
    Action lastSuccess, lastError;
    int32_t lastArgument = 0;
};
