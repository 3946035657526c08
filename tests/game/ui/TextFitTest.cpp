// The texts against their fields, measured with the game's font at the fields' own sizes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/text/Fonts.h"
#include "game/infra/Format.h"
#include "game/localisation/LanguageData.h"
#include "game/localisation/PlatformLanguage.h"
#include "game/ui/TextFit.h"
#include "UiTestFixture.h"
#include "uikit/GComponent.h"
#include "uikit/GText.h"
#include "uikit/UIPackage.h"

namespace {
// Makes a field in code, without a package, from the properties the cases vary. It gets no text of
// its own, since textfit::Check takes the text to measure as an argument.
std::unique_ptr<uikit::GTextField> Field(float w, float h, float size, bool singleLine, uikit::AutoSize autoSize)
{
    auto f = std::make_unique<uikit::GTextField>();
    f->SetSize(w, h);
    f->style.size = size;
    f->style.bold = true;
    f->style.singleLine = singleLine;
    f->autoSize = autoSize;
    return f;
}
}  // namespace

TEST(TextFit, ATextMustNotNeedMoreLinesOrWidthThanItsField)
{
    // Widths measured with another font would say nothing about the game's texts, so the test is
    // skipped rather than passed.
    if (!engine::Fonts::Has("FONT"))
        GTEST_SKIP() << "the game font (fonts-noto-cjk) is not installed";
    // One field and one text; fits tells whether Check should find nothing to complain about.
    struct Case {
        float w, h, size;
        bool singleLine;
        uikit::AutoSize autoSize;
        const char* text;
        bool fits;
    };
    const Case cases[] = {
        // The menu button's title: one line of 220 at 32 (shrinking is no excuse).
        {220, 50, 32, true, uikit::AutoSize::Shrink, "Piggy Bank", true},
        {220, 50, 32, true, uikit::AutoSize::Shrink, "Roda Keberuntungan", false},
        {220, 50, 32, true, uikit::AutoSize::Shrink, "ラッキールーレット", false},
        // A two-line description that shrinks: two lines fit, and so do three that become two
        // a fifth smaller; more do not.
        {760, 130, 44, false, uikit::AutoSize::Shrink, "Watch a video to refill your energy", true},
        {760, 130, 44, false, uikit::AutoSize::Shrink,
         "Watch a video to refill your energy and then play on and win many more levels today", true},
        {760, 130, 44, false, uikit::AutoSize::Shrink,
         "Watch a video to refill your energy and then play on and win many more levels today, "
         "tomorrow and every other day of the week",
         false},
        // The same three lines where the field does not shrink.
        {760, 130, 44, false, uikit::AutoSize::None,
         "Watch a video to refill your energy and then play on and win many more levels today", false},
        // A headline of one line holds no two sentences.
        {600, 70, 44, false, uikit::AutoSize::None, "Network connection failed. Please check your connection.", false},
        // One unbreakable word wider than the field, even where it may wrap.
        {200, 300, 44, false, uikit::AutoSize::None, "Verbindungsfehlermeldung", false},
        // A field that grows with its text is never too small.
        {100, 40, 44, true, uikit::AutoSize::Both, "Network connection failed", true},
        {100, 40, 44, false, uikit::AutoSize::Height, "Network connection failed", true},
        {100, 40, 44, true, uikit::AutoSize::None, "", true},
    };
    for (const Case& c : cases) {
        // A new field for each case, so nothing is carried over from the case before.
        const auto f = Field(c.w, c.h, c.size, c.singleLine, c.autoSize);
        const std::string why = textfit::Check(*f, c.text);
        // Check returns the reason for a misfit, or an empty string when the text fits. Comparing
        // that with fits catches a check that is too lax as well as one that is too strict.
        EXPECT_EQ(why.empty(), c.fits) << c.text << ": " << why;
    }
}

TEST(TextFit, EveryDesignedTextFitsItsFieldInEveryLanguage)
{
    if (!engine::Fonts::Has("FONT"))
        GTEST_SKIP() << "the game font (fonts-noto-cjk) is not installed";
    // The order counts: the variable is removed first, then the texts are read again, and only
    // then are the packages loaded and measured.
    unsetenv("VOSSIK_RESOURCES");
    LanguageData::Reload();
    UiGameFixture ui;
    for (const char* lang : {"en_US", "id_ID", "ja_JP", "ko_KR", "ru_RU"}) {
        // The language is set before the font face is applied, because the face follows the
        // language and the texts are measured with it.
        PlatformLanguage::SetOverride(lang);
        LanguageData::ApplyFontFace();
        // Misfits are added as failures without stopping, so one run lists them for all five
        // languages.
        for (const auto& m : textfit::CheckDesignedTexts())
            ADD_FAILURE() << lang << " " << textfit::Describe(m);
    }
    // Language and font face outlive the fixture, so they are put back for the tests that follow.
    PlatformLanguage::SetOverride("");
    LanguageData::ApplyFontFace();
}

TEST(TextFit, TextsTheScreensSetFitTheirFieldsInEveryLanguage)
{
    if (!engine::Fonts::Has("FONT"))
        GTEST_SKIP() << "the game font (fonts-noto-cjk) is not installed";
    unsetenv("VOSSIK_RESOURCES");
    LanguageData::Reload();
    UiGameFixture ui;
    // The field (component/child) and what a screen puts into it, with the largest value it takes.
    struct Case {
        const char* component;  // in Menu, or "GameStage:<name>"
        const char* field;
        const char* key;
        const char* value;
    };
    // The keys are the Chinese texts the game looks its translations up by. A key is listed again
    // for each field it goes into, since fitting one says nothing about the next: the time-is-up
    // text has to fit both ReviveCom and SettlementUIMain. An empty value goes with keys that have
    // no {0} to fill.
    std::vector<Case> cases = {
        {"ConfirmCom", "WarnTip", "网络连接失败提示", ""},
        {"ConfirmCom", "SmallTip", "网络连接失败说明", ""},
        {"CoinBackCom", "SmallTip", "还有{0}关获得返现奖励", "20"},
        {"CoinBackCom", "ButtonTip", "钱包下方返现提示，钱够的时候", ""},
        {"CoinBackCom", "ButtonTip", "钱包下方返现提示，钱不够的时候", ""},
        {"PiggyBankMainCom", "TipText", "金猪界面足够时描述", ""},
        {"PiggyBankMainCom", "TipText", "金猪界面金币不足描述", ""},
        {"ReviveCom", "TipText", "时间到了（结算失败描述）", ""},
        {"ReviveCom", "TipText", "炸弹爆炸（结算失败描述）", ""},
        {"SettlementUIMain", "TipTextLose", "时间到了（结算失败描述）", ""},
        {"SettlementUIMain", "TipTextLose", "炸弹爆炸（结算失败描述）", ""},
        {"TaskUICom", "name", "消除{0}个方块", "1200"},
        {"TaskUICom", "name", "通关{0}次", "10"},
        {"TaskProgressCom", "TaskDesc", "消除{0}个方块", "1200"},
        {"TaskProgressCom", "TaskDesc", "通关{0}次", "10"},
        {"GetRpopCom", "desc", "更换方块图案", ""},
        {"GetRpopCom", "desc", "立即消除炸弹和它的同伴", ""},
        {"GetRpopCom", "desc", "重新排列所有方块", ""},
        {"GetRpopCom", "desc", "提示一对可以连接的方块", ""},
        {"PlayerGuideUI", "GuideDescBottom", "锤子效果描述", ""},
        {"PlayerGuideUI", "GuideDescBottom", "炸弹爆炸描述", ""},
        {"PlayerGuideUI", "GuideMoveDesc", "引导错误挡住", ""},
        {"PlayerGuideUI", "GuideMoveDesc", "引导错误三个弯", ""},
    };
    for (const char* k : {"引导直线连接", "引导一个弯连接", "引导两个弯连接", "引导试试这一对", "引导再试这一对"})
        cases.push_back({"PlayerGuideUI", "GuideMoveDesc", k, ""});
    for (const char* k : {"两个相同的方块能用线连起来就可以消除", "连线最多只能转两个弯", "连线可以经过棋盘外围的空白",
                          "炸弹倒计时结束前必须消除它", "消除锤子后它会再砸掉一对方块", "有些关卡消除后方块会向一边移动",
                          "没有可消除的方块时会自动重新排列"})
        cases.push_back({"DescCom", "title", k, ""});
    // These four texts are also listed for GetRpopCom/desc above, so each has to fit three
    // different fields. A translation made longer for one of them can break another.
    for (const char* k : {"更换方块图案", "立即消除炸弹和它的同伴", "重新排列所有方块", "提示一对可以连接的方块"}) {
        cases.push_back({"DescCom", "title", k, ""});
        cases.push_back({"GameStage:StageBottomGuideCom", "TipText", k, ""});
    }
    for (const Case& c : cases) {
        const std::string name = c.component;
        const bool stage = name.starts_with("GameStage:");
        // The prefix "GameStage:" has 10 characters, so "GameStage:StageBottomGuideCom" gives the
        // item StageBottomGuideCom in GameStage. A name without the prefix is looked up in Menu as
        // it stands. The object belongs to com; holder and field below only point into it and end
        // with this round of the loop.
        auto com = uikit::UIPackage::CreateObject(stage ? "GameStage" : "Menu", stage ? name.substr(10) : name);
        auto* holder = dynamic_cast<uikit::GComponent*>(com.get());
        // A renamed component or child has to end the test here, as the lines below would use a
        // null pointer.
        ASSERT_TRUE(holder) << c.component;
        auto* field = dynamic_cast<uikit::GTextField*>(holder->GetChild(c.field));
        ASSERT_TRUE(field) << c.component << "/" << c.field;
        for (const char* lang : {"en_US", "id_ID", "ja_JP", "ko_KR", "ru_RU"}) {
            // Set before the lookup, because GetLocalization answers in the current language.
            PlatformLanguage::SetOverride(lang);
            // The value goes in before measuring, since "{0}" has another width than the "1200"
            // that takes its place.
            const std::string text = fmtx::Format(LanguageData::GetLocalization(c.key), c.value);
            // The text is handed over and not set on the field, so the same field serves for all
            // the languages.
            const std::string why = textfit::Check(*field, text);
            EXPECT_TRUE(why.empty()) << lang << " " << c.component << "/" << c.field << ": \"" << text << "\" — " << why;
        }
    }
    PlatformLanguage::SetOverride("");
}
