/*
 * Posts the game's operations to the server and applies the answers to the static UserInfo state.
 * Operations that must get through store their input and a request id in an Attempt, open the wait
 * screen and post; a failed answer resends the same Attempt two seconds later, while a 409 logs in
 * again and judges the outcome from the fresh account state. Failed registrations and logins open
 * a dialog instead, whose button replays the last recorded operation by name. That replay finds
 * nothing until Init has filled the name table.
 */
#include "game/net/NetManager.h"

#include <limits>

#include <nlohmann/json.hpp>

#include "engine/JsonDepth.h"
#include "engine/Routine.h"
#include "game/core/ConfirmUIData.h"
#include "game/core/ModelViews.h"
#include "game/core/WhileAlive.h"
#include "game/infra/Dbg.h"
#include "game/infra/Messenger.h"
#include "game/infra/MsgDefine.h"
#include "game/localisation/LanguageData.h"
#include "game/net/HttpTask.h"
#include "game/net/HttpUtils.h"
#include "game/net/UserInfo.h"
#include "game/platform/AdController.h"
#include "game/platform/AnalysisController.h"
#include "game/platform/PlatformController.h"
#include "wire/Ciphers.h"

namespace {

using json = nlohmann::json;

// An interstitial watched to its end is reported to the server.
[[maybe_unused]] const bool interstitialReportInstalled =
    (AdController::SetInterstitialReport([] { NetManager::Instance().InterstitialCompleted(); }), true);

void Call(const NetManager::Action& a)
{
    if (a)
        a();
}

// The answer of a successful exchange as a JSON object whose named keys all hold 32-bit
// integers; nullopt (a failure of the call) otherwise.
std::optional<json> Answer(HttpTask& task, std::initializer_list<const char*> intKeys)
{
    // Not logged here: the callers report a failed status themselves or hand it to the retry.
    if (task.StatusCode() != 200)
        return std::nullopt;
    const std::string text = task.DataAsText();
    // Text nested too deeply becomes a null value and text that does not parse a discarded one, so
    // the object check below refuses both without an exception.
    json j = jsondepth::TooDeep(text) ? json() : json::parse(text, nullptr, false);
    if (!j.is_object()) {
        Dbg::LogError("answer of " + task.url + " is not a JSON object");
        return std::nullopt;
    }
    for (const char* k : intKeys) {
        auto it = j.find(k);
        // Unsigned values are compared as unsigned: 18446744073709551615 read as int64_t would
        // turn into -1 and pass. A number written as 5.0 is a float and is refused.
        const bool ok = it != j.end() && it->is_number_integer() &&
                        (it->is_number_unsigned() ? it->get<uint64_t>() <= static_cast<uint64_t>(INT32_MAX)
                                                  : it->get<int64_t>() >= INT32_MIN && it->get<int64_t>() <= INT32_MAX);
        if (!ok) {
            Dbg::LogError("answer of " + task.url + " lacks the integer \"" + k + "\"");
            return std::nullopt;
        }
    }
    return j;
}

// Only for keys that Answer has checked: the cast then loses nothing and at() does not throw.
int32_t IntOf(const json& j, const char* key) { return static_cast<int32_t>(j.at(key).get<int64_t>()); }

engine::Routine RetryAfter(NetManager& net, float seconds)
{
    co_await engine::WaitForSeconds(seconds);
    net.RetryLastOperation();
}

// The function is taken by value so that the coroutine holds its own copy, with everything it
// captured, until the wait is over.
engine::Routine AfterSeconds(float seconds, std::function<void()> then)
{
    co_await engine::WaitForSeconds(seconds);
    then();
}

}  // namespace

// Read from the configuration on each call, so a task built after Configure goes to the new host.
std::string NetManager::rootUrl() { return HttpUtils::Config().apiHost; }
std::string NetManager::gameUrl() { return rootUrl() + "/connect"; }
std::string NetManager::loadNativeAdUnit() { return rootUrl() + "/adbox/v1/load"; }

// Fills the table that RetryLastOperation looks names up in; a second call leaves it alone. All
// entries share one signature, and those for operations without callbacks or a level ignore the
// surplus arguments. The names must equal those passed to Record, or the replay silently does
// nothing.
void NetManager::Init()
{
    SingletonManager<NetManager>::Init();
    if (!methodsByName.empty())
        return;
    auto add = [this](const char* name, Invoker fn) { methodsByName.emplace(name, std::move(fn)); };
    add("Regist", [](NetManager& n, const Action& s, const Action& e, int32_t) { n.Regist(s, e); });
    add("Login", [](NetManager& n, const Action& s, const Action& e, int32_t) { n.Login(s, e); });
    add("CostStrength", [](NetManager& n, const Action& s, const Action& e, int32_t) { n.CostStrength(s, e); });
    add("QueryStrength", [](NetManager& n, const Action&, const Action&, int32_t) { n.QueryStrength(); });
    add("WatchVideoAddStrength",
        [](NetManager& n, const Action& s, const Action& e, int32_t) { n.WatchVideoAddStrength(s, e); });
    add("PassMission", [](NetManager& n, const Action& s, const Action& e, int32_t a) { n.PassMission(s, e, a); });
    add("InterstitialCompleted",
        [](NetManager& n, const Action&, const Action&, int32_t) { n.InterstitialCompleted(); });
    add("ClaimWheelReward", [](NetManager& n, const Action& s, const Action& e, int32_t) { n.ClaimWheelReward(s, e); });
}

// There is one record, replaced by each operation that calls this. count tells the replay how much
// to pass on: 0 for nothing, 2 for both callbacks, 3 for the callbacks and the argument.
void NetManager::Record(const char* name, int count, Action success, Action error, int32_t argument)
{
    lastOperation = name;
    lastArgumentCount = count;
    lastSuccess = std::move(success);
    lastError = std::move(error);
    lastArgument = argument;
}

// Gives the task the fields shared by the calls made for a logged-in account. Callers must not add
// Token, Ts or Ver again, since AddField throws on a repeated name. The token and clock are read
// here, so a task built for a resend carries their current values.
std::shared_ptr<HttpTask> NetManager::ApiTask(const char* path, std::function<void(HttpTask&)> callback)
{
    // The client may end an exchange after this manager is gone: then nothing is called.
    auto task = HttpTask::Create(gameUrl() + path, WhileAlive<NetManager, HttpTask&>(*this, std::move(callback)), true);
    task->AddField("Token", UserInfo::UserToken());
    task->AddField("Ts", UserInfo::Ts());
    task->AddField("Ver", PlatformController::GetVersionName());
    return task;
}

// Opened once per Attempt, not per request: resends keep the same screen up, and it is closed when
// the Attempt succeeds or its new login has gone through.
void NetManager::OpenWait()
{
    ++screens.waitOpened;
    ModelViews::Get().OpenWait();
}

void NetManager::CloseWait()
{
    ++screens.waitClosed;
    ModelViews::Get().CloseWait();
}

// callback runs whenever the exchange ends, even without an answer, and before the clock is set,
// so it still sees the old time. error follows on a status other than 200 or an unreadable body.
// Either may be empty.
void NetManager::GetUnixTime(TaskCallback callback, Action error)
{
    // No manager state is touched in this callback, so it needs no WhileAlive guard. The task has
    // no fields.
    auto task = HttpTask::Create(HttpUtils::Config().timeHost + "/ctime",
                                 [callback = std::move(callback), error = std::move(error)](HttpTask& t) {
                                     if (callback)
                                         callback(t);
                                     if (t.StatusCode() != 200) {
                                         Call(error);
                                         return;
                                     }
                                     // Decimal Unix seconds, nothing else.
                                     std::string body = t.DataAsText();
                                     while (!body.empty() && (body.back() == '\n' || body.back() == '\r' ||
                                                              body.back() == ' '))
                                         body.pop_back();
                                     int64_t seconds = 0;
                                     // At most 12 digits, so neither stoll nor the later
                                     // multiplication by 1000 can overflow. "1700000000\n" loses
                                     // its line end, passes as 10 digits and sets the clock to
                                     // 1700000000000 milliseconds.
                                     bool ok = !body.empty() && body.size() <= 12;
                                     for (char c : body)
                                         ok = ok && c >= '0' && c <= '9';
                                     if (ok)
                                         seconds = std::stoll(body);
                                     if (!ok || seconds <= 0) {
                                         Dbg::LogError("server time answer is not a number of seconds");
                                         Call(error);
                                         return;
                                     }
                                     UserInfo::SetTs(seconds * 1000);
                                 },
                                 false);
    task->Send();
}

// Builds its task by hand because ApiTask would add a Token, which this request does not carry. A
// 200 whose body RegistSuccess rejects counts as a failure too. On failure the error callback runs
// first, then the dialog opens.
void NetManager::Regist(Action success, Action error)
{
    Record("Regist", 2, success, error);
    auto answer = [this, success, error](HttpTask& t) {
        if (t.StatusCode() == 200 && UserInfo::RegistSuccess(t.DataAsText())) {
            Call(success);
            return;
        }
        Call(error);
        ShowNetworkFailure();
    };
    auto task = HttpTask::Create(gameUrl() + "/register", WhileAlive<NetManager, HttpTask&>(*this, std::move(answer)));
    task->AddField("N1", AnalysisController::UserType);
    task->AddField("Ts", UserInfo::Ts());
    task->AddField("Cc", PlatformController::Country());
    task->AddField("Ver", PlatformController::GetVersionName());
    task->Send();
}

// error is only recorded here, so that a replay from the dialog passes it on again. Each replay
// builds a new task and thereby picks up the clock that ShowNetworkFailure asked for, if that
// answer has come in by then.
void NetManager::Login(Action success, Action error)
{
    Record("Login", 2, success, error);
    auto task = ApiTask("/login", [this, success](HttpTask& t) {
        if (t.StatusCode() == 200 && UserInfo::LoginSuccess(t.DataAsText())) {
            Call(success);
            return;
        }
        ShowNetworkFailure();  // the error callback is not called: the dialog retries
    });
    task->Send();
}

// 16 random bytes as 32 hex digits. Drawn once per Attempt and repeated in its resends; a new id
// for each resend would make it look like another operation.
std::string NetManager::NewRequestId() { return ciphers::ToHex(ciphers::SecureRandom(16)); }

// Resends an Attempt through the sender of its operation. A name without a branch is dropped with
// no callback and the wait screen left open, so a new resendable operation needs its branch here.
void NetManager::Send(std::shared_ptr<Attempt> call)
{
    if (call->operation == "CostStrength")
        SendCostStrength(std::move(call));
    else if (call->operation == "WatchVideoAddStrength")
        SendWatchVideoAddStrength(std::move(call));
    else if (call->operation == "PassMission")
        SendPassMission(std::move(call));
    else if (call->operation == "ClaimWheelReward")
        SendClaimWheelReward(std::move(call));
}

// Takes every failed answer of an Attempt, including no answer (0) and a 200 with an unreadable
// body. Apart from 409 it resends without a limit on the number of tries, and the error callback
// is not called on this path.
void NetManager::RetryCallLater(std::shared_ptr<Attempt> call, int64_t status)
{
    if (status == 409) {
        Resync(std::move(call), {});
        return;
    }
    // Only started here, not waited for: the resend goes out after its two seconds either way.
    if (status == 400)
        GetUnixTime({}, {});  // the clock may be what the server refused; fresh before the retry
    ++pendingRetries;
    StartRoutine(AfterSeconds(2.0f,
                              [this, call] {
                                  --pendingRetries;
                                  // Send, not the public operation: that would draw a new request
                                  // id, take new snapshots of UserInfo, replace the record and
                                  // open a second wait screen.
                                  Send(call);
                              }),
                 "RetryLater");
}

// Settles a refused Attempt without resending it. After the login, applied decides from the new
// account state whether the operation had counted after all; an empty applied means it had not,
// and the error callback runs.
void NetManager::Resync(std::shared_ptr<Attempt> call, std::function<bool()> applied)
{
    ++resyncs;
    Dbg::LogWarning("the server refused " + call->operation + "; logging in again to take its account state");
    // Login records itself, so if it fails the dialog's replay repeats this login with the same
    // continuation. The Attempt is thus still settled, and its wait screen closed, once a replayed
    // login succeeds.
    Login(
        [this, call, applied] {
            CloseWait();
            if (applied && applied())
                Call(call->success);
            else
                Call(call->error);
        },
        {});
}

void NetManager::CostStrength(Action success, Action error)
{
    // Record gets copies and must come before the moves below, which empty these parameters.
    Record("CostStrength", 2, success, error);
    auto call = std::make_shared<Attempt>();
    call->operation = "CostStrength";
    call->success = std::move(success);
    call->error = std::move(error);
    call->requestId = NewRequestId();
    // Taken now, so that resends name the same reward even if UserInfo has moved on by then.
    call->field = UserInfo::passRewardInfo.Id;
    OpenWait();
    SendCostStrength(std::move(call));
}

// Makes a new task for each try, since a task is sent only once; the reward id and request id come
// unchanged from the Attempt.
void NetManager::SendCostStrength(std::shared_ptr<Attempt> call)
{
    auto task = ApiTask("/gonext", [this, call](HttpTask& t) {
        auto a = Answer(t, {"Strength", "Milliseconds"});
        if (!a) {
            RetryCallLater(call, t.StatusCode());
            return;
        }
        CloseWait();
        // The answer holds totals, which replace the local values rather than add to them. They
        // are in place before the success callback runs.
        UserInfo::Strength = IntOf(*a, "Strength");
        UserInfo::LeftRecoverStrengthMilliseconds = IntOf(*a, "Milliseconds");
        Call(call->success);
    });
    task->AddField("RewardId", call->field);
    task->AddField("ReqId", call->requestId);
    task->Send();
}

// Sent without a wait screen or a resend; a failure is only logged.
void NetManager::QueryStrength()
{
    Record("QueryStrength", 0);
    auto task = ApiTask("/strength", [](HttpTask& t) {
        if (t.StatusCode() != 200)
            Dbg::LogError("Network error!");
    });
    task->Send();
}

void NetManager::WatchVideoAddStrength(Action success, Action error)
{
    Record("WatchVideoAddStrength", 2, success, error);
    auto call = std::make_shared<Attempt>();
    call->operation = "WatchVideoAddStrength";
    call->success = std::move(success);
    call->error = std::move(error);
    call->requestId = NewRequestId();
    // The value at the time of the call is kept for all resends, while a successful answer
    // replaces the one in UserInfo.
    call->field = UserInfo::DailyADStrength;
    OpenWait();
    SendWatchVideoAddStrength(std::move(call));
}

void NetManager::SendWatchVideoAddStrength(std::shared_ptr<Attempt> call)
{
    auto task = ApiTask("/strength/adv", [this, call](HttpTask& t) {
        auto a = Answer(t, {"Strength", "Milliseconds", "DailyADStrength"});
        if (!a) {
            Dbg::LogError("Network error!");
            RetryCallLater(call, t.StatusCode());
            return;
        }
        CloseWait();
        UserInfo::Strength = IntOf(*a, "Strength");
        UserInfo::LeftRecoverStrengthMilliseconds = IntOf(*a, "Milliseconds");
        UserInfo::DailyADStrength = IntOf(*a, "DailyADStrength");
        Call(call->success);
    });
    task->AddField("Avth", call->field);
    task->AddField("ReqId", call->requestId);
    task->Send();
}

void NetManager::PassMission(Action success, Action error, int32_t level)
{
    Record("PassMission", 3, success, error, level);
    auto call = std::make_shared<Attempt>();
    call->operation = "PassMission";
    call->success = std::move(success);
    call->error = std::move(error);
    call->argument = level;
    call->requestId = NewRequestId();
    // Whether this level collects the reward is decided now, with the record the request names.
    call->reported = UserInfo::passRewardInfo;
    // Needed only after a 409, to tell whether the level has moved on since the call.
    call->levelAtStart = UserInfo::CurLevel;
    OpenWait();
    SendPassMission(std::move(call));
}

void NetManager::SendPassMission(std::shared_ptr<Attempt> call)
{
    // No integer keys are asked for because "Rwd" is an object. Its conversion throws when the key
    // or a member is missing, which leaves next empty and makes the answer a failure.
    auto task = ApiTask("/reward", [this, call](HttpTask& t) {
        auto a = Answer(t, {});
        std::optional<UserInfo::PassRewardInfo> next;
        if (a) {
            try {
                next = a->at("Rwd").get<UserInfo::PassRewardInfo>();
            } catch (const std::exception&) {
                Dbg::LogError("answer of " + t.url + " has no readable \"Rwd\"");
            }
        }
        if (!next) {
            Dbg::LogError("Network error!");
            // Handled here rather than in RetryCallLater, which would pass an empty check and
            // always end in the error callback. With levelAtStart 7, a CurLevel of 8 after the
            // login calls success and 7 calls error.
            if (t.StatusCode() == 409) {
                // The level counts when the server's level moved past the one reported.
                Resync(call, [call] { return UserInfo::CurLevel > call->levelAtStart; });
                return;
            }
            RetryCallLater(call, t.StatusCode());
            return;
        }
        CloseWait();
        const UserInfo::PassRewardInfo& reported = *call->reported;
        // The reward is added locally, and only when the level passed is the one the reported
        // record names. Other levels still raise CurLevel but add nothing.
        if (call->argument == reported.This) {
            auto add = [&](int32_t& v) {
                // Summed in 64 bits and capped: 2147483600 plus 100 gives 2147483647 instead of
                // overflowing.
                v = static_cast<int32_t>(std::min<int64_t>(int64_t{v} + reported.Amount, INT32_MAX));
            };
            if (reported.Type == 4)
                add(UserInfo::Strength);
            else if (reported.Type == 2)
                add(UserInfo::Usd);
            else if (reported.Type == 1)
                add(UserInfo::Coins);
        }
        UserInfo::CurLevel += 1;
        Call(call->success);
        // Replaced after the callback, which therefore sees the new level together with the reward
        // record just reported.
        UserInfo::passRewardInfo = *next;
    });
    // reported is dereferenced without a check, here and in the answer: PassMission must have set
    // it before an Attempt comes this way.
    task->AddField("RewardId", call->reported->Id);
    task->AddField("Mutiple", call->reported->Multiple);
    task->AddField("ReqId", call->requestId);
    task->Send();
}

// Neither recorded nor resent: one failure ends in the error callback, and trying again is up to
// the caller. The callback uses no manager member.
void NetManager::WithDraw(Action success, Action error, const std::string& account, const std::string& email,
                          const std::string& accountName, const std::optional<std::string>& accountCompany)
{
    auto task = ApiTask("/goods/20", [success, error](HttpTask& t) {
        auto a = Answer(t, {"Usd", "GCount"});
        if (!a) {
            Dbg::LogError("Network error!");
            Call(error);
            return;
        }
        // Runs before the new balance is stored, so the callback still reads the old Usd and
        // GCount. Listeners to MoneyUpdate get the new ones.
        Call(success);
        UserInfo::Usd = IntOf(*a, "Usd");
        UserInfo::GCount = IntOf(*a, "GCount");
        Messenger::Broadcast(MsgDefine::MoneyUpdate);
    });
    task->AddField("GCount", UserInfo::GCount);
    task->AddField("Account", account);
    task->AddField("AccountName", accountName);
    task->AddField("Email", email);
    // Without a company the field is left out altogether, not sent empty.
    if (accountCompany)
        task->AddField("AccountCom", *accountCompany);
    task->Send();
}

// Also called by the report hook installed at the top. It opens no wait screen and only logs a
// failure.
void NetManager::InterstitialCompleted()
{
    Record("InterstitialCompleted", 0);
    auto task = ApiTask("/adi", [](HttpTask& t) {
        if (t.StatusCode() != 200)
            Dbg::LogError("Network error!");
    });
    task->Send();
}

void NetManager::ClaimWheelReward(Action success, Action error)
{
    Record("ClaimWheelReward", 2, success, error);
    auto call = std::make_shared<Attempt>();
    call->operation = "ClaimWheelReward";
    call->success = std::move(success);
    call->error = std::move(error);
    call->requestId = NewRequestId();
    // May be empty when there is no wheel record; the request then goes out with RewardId 0 and
    // success adds no money.
    call->claimed = UserInfo::wheelRewardInfo;
    OpenWait();
    SendClaimWheelReward(std::move(call));
}

void NetManager::SendClaimWheelReward(std::shared_ptr<Attempt> call)
{
    auto task = ApiTask("/spin", [this, call](HttpTask& t) {
        auto a = Answer(t, {"Strength", "Milliseconds"});
        // Two levels of optional keep two cases apart: the outer one is empty when the answer
        // cannot be read, the inner one when "Rwd" is null and there is no next record.
        std::optional<std::optional<UserInfo::WheelRewardInfo>> next;
        if (a) {
            try {
                const json& r = a->at("Rwd");
                next = r.is_null() ? std::optional<UserInfo::WheelRewardInfo>{}
                                   : std::optional<UserInfo::WheelRewardInfo>{r.get<UserInfo::WheelRewardInfo>()};
            } catch (const std::exception&) {
                Dbg::LogError("answer of " + t.url + " has no readable \"Rwd\"");
            }
        }
        if (!next) {
            if (t.StatusCode() == 409) {
                // The prize counts when the server's wheel moved past the record claimed.
                Resync(call, [call] {
                    // With record 12 claimed, finding no record or record 13 after the login means
                    // the claim counted; finding 12 again means it did not.
                    const bool applied = call->claimed && (!UserInfo::wheelRewardInfo ||
                                                           UserInfo::wheelRewardInfo->Id != call->claimed->Id);
                    // The success path below, which normally sends this message, is not reached
                    // after a 409.
                    if (applied)
                        Messenger::Broadcast(MsgDefine::OnLotteryRed);
                    return applied;
                });
                return;
            }
            RetryCallLater(call, t.StatusCode());
            return;
        }
        CloseWait();
        // Runs before the state changes, so the callback still finds the claimed record in
        // UserInfo.
        Call(call->success);
        const auto& claimed = call->claimed;
        // Only Type 2 is added here, capped like the mission reward; Strength is instead
        // overwritten with the total from the answer.
        if (claimed && claimed->Type == 2)
            UserInfo::Usd = static_cast<int32_t>(std::min<int64_t>(int64_t{UserInfo::Usd} + claimed->Amount, INT32_MAX));
        UserInfo::wheelRewardInfo = *next;
        UserInfo::Strength = IntOf(*a, "Strength");
        UserInfo::LeftRecoverStrengthMilliseconds = IntOf(*a, "Milliseconds");
        Messenger::Broadcast(MsgDefine::OnLotteryRed);
    });
    task->AddField("RewardId", call->claimed ? call->claimed->Id : 0);
    task->AddField("ReqId", call->requestId);
    task->Send();
}

// Starts the recorded operation anew, with a new request id and new snapshots, unlike
// RetryCallLater, which resends the old Attempt. Does nothing when no operation under a known name
// was recorded.
void NetManager::RetryLastOperation()
{
    if (lastOperation == "WithDraw")
        return;
    auto it = methodsByName.find(lastOperation);
    if (it == methodsByName.end())
        return;
    // Copies: the operation overwrites the record it is called from.
    const Action s = lastSuccess, e = lastError;
    const int32_t arg = lastArgument;
    // PassMission is recorded with 3 and so takes the default branch, the only one that passes the
    // level on.
    switch (lastArgumentCount) {
    case 0: it->second(*this, {}, {}, 0); break;
    case 1: it->second(*this, s, {}, 0); break;
    case 2: it->second(*this, s, e, 0); break;
    default: it->second(*this, s, e, arg); break;
    }
}

// Waits as long as an Attempt's resend does, but replays whatever is recorded when the wait ends.
void NetManager::RetryLater() { StartRoutine(RetryAfter(*this, 2.0f), "RetryLater"); }

void NetManager::ShowNetworkFailure()
{
    // Asked for before the dialog opens, so the time may be fresh by the time the player retries.
    GetUnixTime({}, {});
    ConfirmUIData data;
    data.Success = false;
    // The dialog must open even when the text table is missing (its lookup throws then).
    try {
        data.BigTip = LanguageData::GetLocalization("网络连接失败提示");
        data.SmallTip = LanguageData::GetLocalization("网络连接失败说明");
    } catch (const std::exception& ex) {
        Dbg::LogError(std::string("no text for the network-failure dialog: ") + ex.what());
        // Shows the lookup key itself as the title. If only the second lookup threw, this also
        // replaces the title already found.
        data.BigTip = "网络连接失败提示";
    }
    // The dialog may outlive the manager; its button then calls nothing.
    data.callBack = WhileAlive(*this, &NetManager::RetryLastOperation);
    ++screens.dialogs;
    screens.lastDialog = data;
    ModelViews::Get().OpenConfirm(data);
}
