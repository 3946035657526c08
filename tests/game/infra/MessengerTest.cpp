/*
 * Registers callbacks with the static Messenger bus, broadcasts events and compares one shared log
 * with the exact call order expected. The fixture owns that log and the subscriptions, while
 * object methods, a free function and keyed lambdas append to the log. The bus outlives a single
 * test, so Cleanup runs before and after each one. Subscriptions have to be stored, because a
 * listener leaves the bus when its subscription is destroyed. Error reports are observed through a
 * listener on the engine log.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "game/infra/Messenger.h"
#include "game/infra/MsgDefine.h"

namespace {
// A plain function carries no object, so Free reaches the current test's log through this pointer.
// SetUp sets it before the test body runs.
std::vector<std::string>* calls = nullptr;
void Free() { calls->push_back("free"); }

struct Screen {
    std::string name;
    // Held by reference, so several screens write to one log and the call order across objects
    // shows.
    std::vector<std::string>& log;
    void OnMoneyUpdate() { log.push_back(name + ".money"); }
    void OnTheme() { log.push_back(name + ".theme"); }
};

struct Menu : Screen {};

struct BusTest : ::testing::Test {
    std::vector<std::string> log;
    std::vector<engine::Subscription> kept;
    // Storing the result matters: a discarded subscription would take the listener off again
    // before any broadcast.
    void Add(std::string_view event, const Callback& c) { kept.push_back(Messenger::AddListener(event, c)); }
    void SetUp() override
    {
        Messenger::Cleanup();
        calls = &log;
    }
    // Runs before the members of the fixture are destroyed, so the subscriptions in kept end after
    // the bus has been emptied, which raises no error.
    void TearDown() override { Messenger::Cleanup(); }
};

// Collects error lines while in scope. The log holds this object's address, so the destructor
// unhooks it before the vector goes away.
struct ErrorCapture {
    std::vector<std::string> errors;
    ErrorCapture()
    {
        engine::Log::SetListener(
            [](engine::Severity s, const std::string& line, void* user) {
                if (s == engine::Severity::Error)
                    static_cast<ErrorCapture*>(user)->errors.push_back(line);
            },
            this);
    }
    ~ErrorCapture() { engine::Log::SetListener(nullptr, nullptr); }
};
}  // namespace

TEST_F(BusTest, BroadcastCallsListenersInOrderAndTwiceWhenAddedTwice)
{
    Messenger::Broadcast(MsgDefine::MoneyUpdate);  // no listeners: nothing happens
    Screen a{"a", log}, b{"b", log};
    Add(MsgDefine::MoneyUpdate, Callback(a, &Screen::OnMoneyUpdate));
    Add(MsgDefine::MoneyUpdate, Callback(Free));
    Add(MsgDefine::MoneyUpdate, Callback(b, &Screen::OnMoneyUpdate));
    Add(MsgDefine::MoneyUpdate, Callback(a, &Screen::OnMoneyUpdate));
    Add(MsgDefine::OnThemeChange, Callback(a, &Screen::OnTheme));
    // The event is given as text although the listeners were added under the constant, so the
    // match goes by the string. The OnThemeChange listener of the same object stays silent.
    Messenger::Broadcast("MoneyUpdate");
    EXPECT_EQ(log, (std::vector<std::string>{"a.money", "free", "b.money", "a.money"}));
}

TEST_F(BusTest, RemoveTakesOutTheMatchingListenerAndForgetsAnEmptyEvent)
{
    Screen a{"a", log}, b{"b", log};
    Add(MsgDefine::PropStageInfo, Callback(a, &Screen::OnMoneyUpdate));
    Add(MsgDefine::PropStageInfo, Callback(b, &Screen::OnMoneyUpdate));
    // Lambdas cannot be compared, so Keyed gives this one an identity, here the address of a, for
    // a later removal to match.
    Add(MsgDefine::PropStageInfo, Callback::Keyed(&a, [&] { log.push_back("keyed"); }));
    // Same method on another object, or another method on the same object, is not a match.
    Messenger::RemoveListener(MsgDefine::PropStageInfo, Callback(a, &Screen::OnTheme));
    EXPECT_EQ(Messenger::ListenerCount(MsgDefine::PropStageInfo), 3);
    Messenger::RemoveListener(MsgDefine::PropStageInfo, Callback(b, &Screen::OnMoneyUpdate));
    // An empty lambda with the same key removes the earlier one, as the key counts and not the
    // body. The method listener bound to a survives, which the next broadcast shows.
    Messenger::RemoveListener(MsgDefine::PropStageInfo, Callback::Keyed(&a, [] {}));
    Messenger::Broadcast(MsgDefine::PropStageInfo);
    EXPECT_EQ(log, (std::vector<std::string>{"a.money"}));
    Messenger::RemoveListener(MsgDefine::PropStageInfo, Callback(a, &Screen::OnMoneyUpdate));
    EXPECT_FALSE(Messenger::HasListeners(MsgDefine::PropStageInfo));

    Menu menu{{"menu", log}};  // a base class's method on a derived object
    Add(MsgDefine::OnThemeChange, Callback(menu, &Screen::OnTheme));
    Messenger::Broadcast(MsgDefine::OnThemeChange);
    Messenger::RemoveListener(MsgDefine::OnThemeChange, Callback(menu, &Screen::OnTheme));
    EXPECT_FALSE(Messenger::HasListeners(MsgDefine::OnThemeChange));
    EXPECT_EQ(log.back(), "menu.theme");
}

TEST_F(BusTest, RemovingFromAnEventWithoutListenersIsReported)
{
    ErrorCapture capture;
    Messenger::RemoveListener(MsgDefine::OnLotteryRed, Callback(Free));
    ASSERT_EQ(capture.errors.size(), 1u);
    EXPECT_NE(capture.errors[0].find("OnLotteryRed"), std::string::npos);
}

TEST_F(BusTest, ChangesDuringABroadcastTakeEffectFromTheNextOne)
{
    Screen late{"late", log};
    Callback self;
    // self is captured by reference because the lambda must remove the very callback it is stored
    // in, which is assigned after the lambda is built.
    self = Callback::Keyed(&log, [&] {
        log.push_back("once");
        Messenger::RemoveListener(MsgDefine::OnGameGuideOperate, self);
        Add(MsgDefine::OnGameGuideOperate, Callback(late, &Screen::OnMoneyUpdate));
    });
    Add(MsgDefine::OnGameGuideOperate, self);
    // The listener removes itself and adds late during this pass, yet late is not called until the
    // second broadcast, where it runs alone.
    Messenger::Broadcast(MsgDefine::OnGameGuideOperate);
    EXPECT_EQ(log, (std::vector<std::string>{"once"}));
    Messenger::Broadcast(MsgDefine::OnGameGuideOperate);
    EXPECT_EQ(log, (std::vector<std::string>{"once", "late.money"}));
}

TEST_F(BusTest, ASubscriptionRemovesItsListenerWhenItGoes)
{
    Screen a{"a", log}, b{"b", log};
    {
        // sa ends with the inner block and b's subscription lives on in kept, so the log reads a,
        // b, then b alone.
        engine::Subscription sa = Messenger::AddListener(MsgDefine::MoneyUpdate, Callback(a, &Screen::OnMoneyUpdate));
        Add(MsgDefine::MoneyUpdate, Callback(b, &Screen::OnMoneyUpdate));
        Messenger::Broadcast(MsgDefine::MoneyUpdate);
    }
    Messenger::Broadcast(MsgDefine::MoneyUpdate);
    EXPECT_EQ(log, (std::vector<std::string>{"a.money", "b.money", "b.money"}));
    kept.clear();
    EXPECT_FALSE(Messenger::HasListeners(MsgDefine::MoneyUpdate));  // the empty event is forgotten

    // A subscription that outlives a cleanup, or whose listener was removed by value, goes quietly.
    ErrorCapture capture;
    engine::Subscription s1 = Messenger::AddListener(MsgDefine::OnThemeChange, Callback(a, &Screen::OnTheme));
    engine::Subscription s2 = Messenger::AddListener(MsgDefine::OnLotteryRed, Callback(a, &Screen::OnTheme));
    Messenger::Cleanup();
    Messenger::RemoveListener(MsgDefine::OnThemeChange, Callback(Free));  // reported: the bus is empty
    s1.Reset();
    s2 = {};
    // The single error comes from the removal by value. Reset on s1 and assigning an empty
    // subscription to s2 add none.
    EXPECT_EQ(capture.errors.size(), 1u);
}

TEST_F(BusTest, AListenerWhoseOwnerGoesDuringABroadcastIsNotCalled)
{
    // The first listener destroys the second's owner (as closing a screen does); the broadcast
    // already under way must not call into it. A listener removed by value still runs this once.
    struct Owner {
        std::vector<std::string>& log;
        engine::Subscription sub;
        void OnMoney() { log.push_back("owner"); }
    };
    auto owner = std::make_unique<Owner>(Owner{log, {}});
    Screen byValue{"byValue", log};
    Add(MsgDefine::MoneyUpdate, Callback::Keyed(this, [&] {
        owner.reset();
        Messenger::RemoveListener(MsgDefine::MoneyUpdate, Callback(byValue, &Screen::OnMoneyUpdate));
    }));
    // The subscription sits inside the object it calls, so destroying owner removes this listener.
    // It is added second and byValue third, so both are still waiting when the first listener
    // runs.
    owner->sub = Messenger::AddListener(MsgDefine::MoneyUpdate, Callback(*owner, &Owner::OnMoney));
    Add(MsgDefine::MoneyUpdate, Callback(byValue, &Screen::OnMoneyUpdate));
    Messenger::Broadcast(MsgDefine::MoneyUpdate);
    // The first listener runs again with owner already null and byValue already removed, so the
    // log does not grow.
    Messenger::Broadcast(MsgDefine::MoneyUpdate);
    EXPECT_EQ(log, (std::vector<std::string>{"byValue.money"}));
}
