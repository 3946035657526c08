/*
 * Builds components from the packages' own data through their bound classes and checks that
 * members are filled from the children, controllers and transitions of the same names. The fixture
 * comes first in each test, because it loads the packages that CreateInstance draws on. The last
 * test adds a small package of its own, which goes when the fixture removes the packages.
 */
#include "UiTestFixture.h"
#include "game/ui/UIBindingRegistry.h"
#include "game/ui/bindings/GameStage/GameStageBinder.h"
#include "game/ui/bindings/Menu/MenuBinder.h"

TEST(Bindings, EveryComponentOfEveryPackageIsCreatedAsItsClassWithItsMembers)
{
    UiGameFixture f;
    size_t made = 0;
    for (auto& c : uibind::ComponentClasses()) {
        auto com = c.createInstance();
        ASSERT_NE(com, nullptr) << c.className;
        EXPECT_EQ(com->resourceURL(), c.url) << c.className;
        ++made;
    }
    // 114 in total. The loop alone would also pass with classes absent from the registry, so the
    // count catches those.
    EXPECT_EQ(made, 5u + 18u + 91u);
    EXPECT_FALSE(UiGameFixture::Logged("cannot create"));
    auto tile = GameStage::GUI_TileItemCom::CreateInstance();
    EXPECT_STREQ(GameStage::GUI_TileCom::URL, "ui://9j1ekci4wef93v");
    ASSERT_NE(tile->m_Boom, nullptr);
    ASSERT_NE(tile->m_Boom_2, nullptr);  // the transition of the same name
    EXPECT_EQ(tile->m_Boom_2->name, "Boom");
    EXPECT_NE(tile->m_MoveGroup, nullptr);
    EXPECT_NE(tile->m_state, nullptr);
}

TEST(Bindings, AChildDeclaredAsAPlainComponentIsMadeAsTheClassBoundToItsItem)
{
    UiGameFixture f;
    auto pause = Menu::GUI_PauseUI::CreateInstance();
    ASSERT_NE(pause->m_CashCom, nullptr);
    // The class belongs to GameStage and the panel to Menu, so the binding has to work across
    // packages.
    EXPECT_NE(dynamic_cast<GameStage::GUI_GoldCom*>(pause->m_CashCom), nullptr);
    // Binding again maps every item to the same class.
    GameStage::GameStageBinder::BindAll();
    auto again = Menu::GUI_PauseUI::CreateInstance();
    EXPECT_NE(dynamic_cast<GameStage::GUI_GoldCom*>(again->m_CashCom), nullptr);
}

TEST(Bindings, AMissingNameLeavesOnlyThatMemberEmpty)
{
    UiGameFixture f;
    // A package whose item has no "TipContent2": the member is null, the rest is bound.
    const char* text = R"(<package id="zz000001" name="Menu2">
      <component id="ttku42" name="TipItemCom" size="10,10">
        <controller name="mode" pages="0,1"/>
        <text name="TipContent1" size="10,10"/>
        <transition name="Enter"><item type="alpha" value="1"/></transition>
      </component></package>)";
    ASSERT_NE(uikit::UIPackage::AddPackageFromText(text, "Menu2.xml"), nullptr);
    Menu::GUI_TipItemCom item;
    // Construct fills an object the test already owns, so Menu's class can be tried on an item
    // from another package.
    uikit::UIPackage::Construct(item, "Menu2", "TipItemCom");
    EXPECT_NE(item.m_TipContent1, nullptr);
    EXPECT_EQ(item.m_TipContent2, nullptr);
    EXPECT_NE(item.m_Enter, nullptr);
}
