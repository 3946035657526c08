/*
 * Polled once a frame, it hands the go-home wish to the built-in player, then works out from the
 * showing screens where the level's end has led.
 */
#include "app/SessionEnd.h"

#include "game/level/GameManager.h"
#include "game/screens/ingame/EndOfLevelPlayer.h"
#include "game/screens/menu/MainMenu_UIView.h"
#include "game/stage/GameStage_UIView.h"
#include "game/entry/PlayLevel.h"
#include "game/ui/UIManager.h"

namespace session {

EndAnswer AnswerEndOfLevel(const LevelEndSeen& seen)
{
    UIManager& ui = UIManager::Instance();
    const GameManager& game = GameManager::Instance();
    // The session's last level ends at home: the settlement's way on would start another.
    if (EndOfLevelPlayer* player = EndOfLevelPlayer::Current())
        player->Choices.homeAfterLevel = seen.goHome;
    if (ui.IsShowing<MainMenu_UIView>())
        return EndAnswer::AtMenu;
    const bool running = ui.IsShowing<GameStage_UIView>() && !game.IsOver && !endoflevel::ScreenShowing();
    // A running stage looks alike in both cases; a settlement asked for since the level's start
    // marks a new level, none marks a revive.
    if (running)
        return seen.settlementsAsked > 0 ? EndAnswer::NextLevelStarted : EndAnswer::Revived;
    return EndAnswer::Waiting;
}

}  // namespace session
