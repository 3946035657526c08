#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "game/infra/Messenger.h"
#include "game/infra/MsgDefine.h"

namespace {
std::vector<std::string>* calls = nullptr;
void Free() { calls->push_back("free"); }

struct Screen {
    std::string name;
    std::vector<std::string>& log;
    void OnMoneyUpdate() { log.push_back(name + ".money"); }
    void OnTheme() { log.push_back(name + ".theme"); }
};

struct BusTest : ::testing::Test {
    std::vector<std::string> log;
    void SetUp() override
    {
        Messenger::Cleanup();
        calls = &log;
    }
    void TearDown() override { Messenger::Cleanup(); }
};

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
    Messenger::AddListener(MsgDefine::MoneyUpdate, Callback(a, &Screen::OnMoneyUpdate));
    Messenger::AddListener(MsgDefine::MoneyUpdate, Callback(Free));
    Messenger::AddListener(MsgDefine::MoneyUpdate, Callback(b, &Screen::OnMoneyUpdate));
    Messenger::AddListener(MsgDefine::MoneyUpdate, Callback(a, &Screen::OnMoneyUpdate));
    Messenger::AddListener(MsgDefine::OnThemeChange, Callback(a, &Screen::OnTheme));
    Messenger::Broadcast("MoneyUpdate");
    EXPECT_EQ(log, (std::vector<std::string>{"a.money", "free", "b.money", "a.money"}));
}

TEST_F(BusTest, RemoveTakesOutTheMatchingListenerAndForgetsAnEmptyEvent)
{
    Screen a{"a", log}, b{"b", log};
    Messenger::AddListener(MsgDefine::PropStageInfo, Callback(a, &Screen::OnMoneyUpdate));
    Messenger::AddListener(MsgDefine::PropStageInfo, Callback(b, &Screen::OnMoneyUpdate));
    Messenger::AddListener(MsgDefine::PropStageInfo, Callback::Keyed(&a, [&] { log.push_back("keyed"); }));
    // Same method on another object, or another method on the same object, is not a match.
    Messenger::RemoveListener(MsgDefine::PropStageInfo, Callback(a, &Screen::OnTheme));
    EXPECT_EQ(Messenger::ListenerCount(MsgDefine::PropStageInfo), 3);
    Messenger::RemoveListener(MsgDefine::PropStageInfo, Callback(b, &Screen::OnMoneyUpdate));
    Messenger::RemoveListener(MsgDefine::PropStageInfo, Callback::Keyed(&a, [] {}));
    Messenger::Broadcast(MsgDefine::PropStageInfo);
    EXPECT_EQ(log, (std::vector<std::string>{"a.money"}));
    Messenger::RemoveListener(MsgDefine::PropStageInfo, Callback(a, &Screen::OnMoneyUpdate));
    EXPECT_FALSE(Messenger::HasListeners(MsgDefine::PropStageInfo));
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
    self = Callback::Keyed(&log, [&] {
        log.push_back("once");
        Messenger::RemoveListener(MsgDefine::OnGameGuideOperate, self);
        Messenger::AddListener(MsgDefine::OnGameGuideOperate, Callback(late, &Screen::OnMoneyUpdate));
    });
    Messenger::AddListener(MsgDefine::OnGameGuideOperate, self);
    Messenger::Broadcast(MsgDefine::OnGameGuideOperate);
    EXPECT_EQ(log, (std::vector<std::string>{"once"}));
    Messenger::Broadcast(MsgDefine::OnGameGuideOperate);
    EXPECT_EQ(log, (std::vector<std::string>{"once", "late.money"}));
}
