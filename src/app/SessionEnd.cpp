#include "app/SessionEnd.h"

#include "game/level/GameManager.h"
#include "game/screens/ingame/EndOfLevelPlayer.h"
#include "game/screens/menu/MainMenu_UIView.h"
#include "game/stage/GameStage_UIView.h"
#include "game/ui/UIManager.h"

namespace session {

namespace {
bool EndsWith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}
}  // namespace

EndAnswer AnswerEndOfLevel(const LevelEndSeen& seen)
{
    UIManager& ui = UIManager::Instance();
    const GameManager& game = GameManager::Instance();
    if (ui.IsShowing<MainMenu_UIView>())
        return EndAnswer::AtMenu;
    const bool running = ui.IsShowing<GameStage_UIView>() && !game.IsOver && !endoflevel::ScreenShowing();
    if (running)
        return seen.settlementsAsked > 0 ? EndAnswer::NextLevelStarted : EndAnswer::Revived;
    if (seen.goHome) {
        // The settlement's way on would start another level: this session ends here.
        const std::string next = endoflevel::NextTap();
        if (EndsWith(next, "/NextLevel") || EndsWith(next, "/ReplayBtn"))
            endoflevel::TapPath(next.substr(0, next.rfind('/')) + "/MainMenu");
    }
    return EndAnswer::Waiting;
}

}  // namespace session
