/*
 * Puts a picture on the game's background view. The static SetGameBack finds or opens the view
 * through UIManager and hands the picture to SetGameBG, which writes it as a URL to the m_Back
 * loader; Shown reads that same URL back.
 */
#include "game/ui/GameBackUI_UIView.h"

#include "game/infra/Dbg.h"
#include "game/ui/UIManager.h"
#include "game/ui/bindings/LaunchPack/LaunchPackBinder.h"

VOSSIK_VIEW(GameBackUI_UIView, "LaunchPack")

void GameBackUI_UIView::SetGameBack(const std::string& pack, const std::string& asset)
{
    UIManager& ui = UIManager::Instance();
    GameBackUI_UIView* view = ui.GetShowingUI<GameBackUI_UIView>();
    if (!view)
        view = ui.OpenUI<GameBackUI_UIView>();
    if (view)
        view->SetGameBG(pack, asset);
}

void GameBackUI_UIView::SetGameBG(const std::string& pack, const std::string& asset)
{
    // The cast also gives null when there is no main component, so both cases end in the logged
    // error.
    auto* com = dynamic_cast<LaunchPack::GUI_GameBackUI*>(MainCom());
    if (!com) {
        Dbg::LogError("GameBackUI_UIView: no GUI_GameBackUI to show " + pack + "/" + asset);
        return;
    }
    // The picture source resolves "<pack>/<asset>" through the resource lookup.
    com->m_Back->SetURL(pack + "/" + asset);
}

std::string GameBackUI_UIView::Shown() const
{
    auto* com = dynamic_cast<LaunchPack::GUI_GameBackUI*>(MainCom());
    return com ? com->m_Back->url() : std::string();
}
