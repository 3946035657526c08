// The screens' side of the model seam: what a model asks for opens the screen of that type.
#include "UiTestFixture.h"
#include "game/core/ConfirmUIData.h"
#include "game/level/GameSettlementEnum.h"
#include "game/screens/ModelViewsUI.h"
#include "game/screens/menu/ConfirmUI_UIView.h"
#include "game/screens/menu/TipUI_UIView.h"
#include "game/screens/menu/WaitUI_UIView.h"
#include "game/stage/GameStage_UIView.h"
#include "game/ui/GameBackUI_UIView.h"
#include "uikit/UIPackage.h"

namespace {
// Installs the screens' model views for one test. The member's initialiser does the installing and
// keeps what was there before; the destructor puts that back, also when a failed ASSERT leaves the
// test early.
struct Installed {
    ModelViews* previous = ModelViews::Install(&screens::UIModelViews());
    ~Installed() { ModelViews::Install(previous); }
};
}  // namespace

TEST(ScreenSeam, ModelRequestsOpenTheirScreensByType)
{
    UiGameFixture f;
    // Declared after the fixture and so destroyed before it: the earlier views are back before the
    // world goes.
    Installed installed;
    auto& ui = UIManager::Instance();
    ModelViews& views = ModelViews::Get();

    views.ShowTip("Bought!");
    auto* tip = ui.GetShowingUI<TipUI_UIView>();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->ItemsInUse(), 1u);  // the text is shown, not only the view

    views.OpenWait();
    EXPECT_TRUE(ui.IsShowing<WaitUI_UIView>());
    views.CloseWait();
    EXPECT_FALSE(ui.IsShowing<WaitUI_UIView>());
    // The manager still knows a closed view, so GetUI returns it and the disposal can be asked
    // for.
    EXPECT_TRUE(ui.GetUI<WaitUI_UIView>()->Disposed());

    ConfirmUIData data;
    data.BigTip = "No connection";
    views.OpenConfirm(data);
    EXPECT_TRUE(ui.IsShowing<ConfirmUI_UIView>());
    // any_cast throws when the stored type differs, so this checks the type of the data as well as
    // its text.
    EXPECT_EQ(std::any_cast<ConfirmUIData>(ui.Requests().back().Data).BigTip, "No connection");

    // Screens still to be written are asked for by their name and reported missing.
    views.OpenReviveOffer(GameSettlementEnum::Lose_Boom);
    // The request is counted under the name although no view opens.
    EXPECT_EQ(ui.OpenCount("ReviveUI_UIView"), 1);
    EXPECT_EQ(std::any_cast<GameSettlementEnum>(ui.Requests().back().Data), GameSettlementEnum::Lose_Boom);
    views.OpenShop();
    EXPECT_EQ(ui.OpenCount("ShopUI_UIView"), 1);
    EXPECT_FALSE(views.IsPropOfferShowing());
}

TEST(ScreenSeam, WithNoneInstalledAModelRequestOpensNothing)
{
    UiGameFixture f;
    // Get still returns something callable after this, so models need not ask whether screens
    // exist.
    ModelViews* previous = ModelViews::Install(nullptr);
    const size_t before = UIManager::Instance().Requests().size();
    ModelViews::Get().OpenSettlement(GameSettlementEnum::Win);
    ModelViews::Get().ShowTip("x");
    EXPECT_EQ(UIManager::Instance().Requests().size(), before);
    ModelViews::Install(previous);
}

TEST(ScreenSeam, EveryViewIsRegisteredWithThePackageOfItsComponent)
{
    UiGameFixture f;
    for (const ViewInfo* info : {&GameStage_UIView::Info(), &TipUI_UIView::Info(), &WaitUI_UIView::Info(),
                                 &ConfirmUI_UIView::Info(), &GameBackUI_UIView::Info()}) {
        // The suffix has 7 characters: "TipUI_UIView" has 12, and substr(5) leaves "_UIView". The
        // part before the first underscore, "TipUI", must then be an item of the view's package.
        EXPECT_EQ(info->name.substr(info->name.size() - 7), "_UIView");
        const std::string component = info->name.substr(0, info->name.find('_'));
        const uikit::UIPackage* pkg = uikit::UIPackage::GetByName(info->package);
        ASSERT_NE(pkg, nullptr) << info->name << " in " << info->package;
        EXPECT_NE(pkg->GetItemByName(component), nullptr) << info->name << " in " << info->package;
    }
}
