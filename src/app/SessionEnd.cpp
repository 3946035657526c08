#include "app/SessionEnd.h"

#include "game/level/GameManager.h"
#include "game/screens/menu/MainMenu_UIView.h"
#include "game/ui/UIManager.h"

namespace session {

namespace {
// The level's end screens as far as the game has them: a screen that is asked for but not
// in the game answers the way its own default would — the revive offer lets its countdown run
// out (the level settles as lost), the settlement goes home.
bool Missing(const char* view) { return !UIManager::Instance().GetShowingUI(view); }
}  // namespace

EndAnswer AnswerEndOfLevel(const LevelEndSeen& seen, std::string& error)
{
    UIManager& ui = UIManager::Instance();
    GameManager& game = GameManager::Instance();
    if (ui.GetShowingUI<MainMenu_UIView>())
        return EndAnswer::AtMenu;
    if (seen.settlementsAsked > 0) {
        if (Missing("SettlementUI_UIView")) {
            ui.ClearAll();
            ui.OpenUI<MainMenu_UIView>();
            return EndAnswer::AtMenu;
        }
        error = "the settlement screen shows, but nothing answers it";
        return EndAnswer::Failed;
    }
    if (seen.revivesAsked > 0 && !game.IsOver) {
        if (Missing("ReviveUI_UIView")) {
            game.OnGameSettlement(seen.loss);
            return EndAnswer::Waiting;
        }
        error = "the revive offer shows, but nothing answers it";
        return EndAnswer::Failed;
    }
    return EndAnswer::Waiting;
}

}  // namespace session
