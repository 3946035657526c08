// Pictures of every meta screen while it opens and at rest, in the five languages and at 9:16,
// 9:21 and 3:4, written under $VOSSIK_SCREENS_DIR/<language>/<aspect>/ for a person to look at.
// Without VOSSIK_SCREENS_DIR nothing is drawn and the test is skipped.
#include "MenuScreenFixture.h"
#include "game/playerdata/PlayerTaskInfo.h"
#include "game/screens/menu/GetThemeUI_UIView.h"
#include "game/screens/menu/LotteryUI_UIView.h"
#include "game/screens/menu/OpenBoxUI_UIView.h"
#include "game/screens/menu/PiggyBankUI_UIView.h"
#include "game/screens/menu/SettingUI_UIView.h"
#include "game/screens/menu/StarUI_UIView.h"
#include "game/screens/menu/TaskUI_UIView.h"
#include "game/screens/menu/ThemeUI_UIView.h"
#include "game/ui/bindings/Menu/MenuBinder.h"

using namespace menutest;

namespace {

// The name becomes a directory in the picture path, and w and h are the screen size handed to
// Start.
struct Aspect {
    const char* name;
    float w, h;
};

}  // namespace

TEST_F(MenuScreenTest, PicturesOfEveryScreenWhileItOpensAndAtRest)
{
    if (!std::getenv("VOSSIK_SCREENS_DIR"))
        GTEST_SKIP() << "set VOSSIK_SCREENS_DIR to write the pictures";
    for (const char* lang : {"en_US", "in_ID", "ja_JP", "ko_KR", "ru_RU"})
        for (const Aspect& aspect : {Aspect{"9x16", 1080, 1920}, Aspect{"9x21", 1080, 2520}, Aspect{"3x4", 1440, 1920}}) {
            // Five languages times three shapes make 15 runs, each with its own Start and Stop, so
            // the language and size are fixed for a whole round of pictures.
            Start(lang, {aspect.w, aspect.h});
            ShootEveryScreen(std::string(lang) + "/" + aspect.name + "/");
            Stop();
        }
}

// Needs a world already set up by Start. The prefix must end in a slash because names are appended
// to it as they are: "en_US/9x16/" gives "en_US/9x16/Lottery-opening" and "en_US/9x16/Lottery".
void MenuScreenTest::ShootEveryScreen(const std::string& at)
{
    PlayerSettingComponent::SaveSetting(PlayerSettingEnum::PigBankCoinNum, 1200);
    PlayerSettingComponent::SaveSetting(PlayerSettingEnum::PigBankKeyNum, 1);
    PlayerSettingComponent::SaveSetting(PlayerSettingEnum::Stars, 20);
    pd().playerTaskInfo().OnSettlement(60);
    UserInfo::wheelRewardInfo = UserInfo::WheelRewardInfo{1, 7, 10, 2, 1, 2};
    UserInfo::Usd = 1250;
    pd().backGroundInfo();

    // The first picture falls 0.12 s after opening, while the screen is still moving, and the
    // second after the settle time on top, so at 1.12 s by default.
    auto both = [&](auto open, const std::string& name, float settle = 1.0f) {
        open();
        world->StepSeconds(0.12f);
        Shot(at + name + "-opening");
        world->StepSeconds(settle);
        Shot(at + name);
    };
    both([&] { ui().OpenUI<LotteryUI_UIView>(); }, "Lottery");
    ui().CloseUI<LotteryUI_UIView>();
    // With no tries left the watch button turns grey.
    UserInfo::wheelRewardInfo->This = 0;
    ui().OpenUI<LotteryUI_UIView>();
    world->StepSeconds(1.0f);
    Shot(at + "Lottery-no-tries");
    ui().CloseUI<LotteryUI_UIView>();
    UserInfo::wheelRewardInfo->This = 7;
    both([&] { ui().OpenUI<PiggyBankUI_UIView>(); }, "PiggyBank");
    ui().CloseUI<PiggyBankUI_UIView>();
    // The box takes longer to open than the other screens, so it is timed by hand: 0.7 s is still
    // in the opening and 2.2 s is well past it.
    ui().OpenUI<OpenBoxUI_UIView>(GameSettlementEnum::Win);
    world->StepSeconds(0.7f);
    Shot(at + "OpenBox-opening");
    world->StepSeconds(1.5f);
    Shot(at + "OpenBox");
    ui().CloseUI<OpenBoxUI_UIView>();
    both([&] { ui().OpenUI<TaskUI_UIView>(); }, "Task");
    ui().CloseUI<TaskUI_UIView>();
    both([&] { ui().OpenUI<SettingUI_UIView>(); }, "Setting");
    ui().CloseUI<SettingUI_UIView>();
    both([&] {
        auto* v = ui().OpenUI<StarUI_UIView>();
        auto* list = dynamic_cast<Menu::GUI_StarUI*>(v->MainCom())->m_MainCom->m_StarList;
        // Index 4 is the fifth star. It is selected directly instead of by a tap, so Refresh is
        // called to bring the view in line before the first picture.
        list->SetSelectedIndex(4);
        v->Refresh();
    }, "Star");
    ui().CloseUI<StarUI_UIView>();
    // The list is left open, since in play the detail is reached from it.
    both([&] { ui().OpenUI<ThemeUI_UIView>(); }, "Theme");
    both([&] { ui().OpenUI<GetThemeUI_UIView>(GetThemeUIInfo{7, false}); }, "GetTheme");
    both([&] { ui().OpenUI<GetThemeUI_UIView>(GetThemeUIInfo{7, true}); }, "GetThemeNew");
}
