#include "app/SessionEnd.h"

#include "engine/World.h"
#include "game/level/GameManager.h"
#include "game/screens/ingame/EndOfLevelPlayer.h"
#include "game/screens/menu/MainMenu_UIView.h"
#include "game/stage/GameStage_UIView.h"
#include "game/stage/PlayLevel.h"
#include "game/ui/UIManager.h"

namespace session {

void AddEndOfLevelPlayer(engine::World& world)
{
    auto& player = world.CreateObject("SessionEndPlayer").AddComponent<EndOfLevelPlayer>();
    // Revive by the advert when one is offered; after a loss play the level again.
    player.Choices.reviveByAdvert = true;
    player.Choices.replayAfterLoss = true;
    player.CloseAdvert = [] { return playlevel::AdvertCloser && playlevel::AdvertCloser(); };
}

EndAnswer AnswerEndOfLevel(const LevelEndSeen& seen, std::string& error)
{
    UIManager& ui = UIManager::Instance();
    GameManager& game = GameManager::Instance();
    if (auto* player = EndOfLevelPlayer::Current())
        player->Choices.homeAfterLevel = seen.goHome;
    else {
        error = "nobody answers the end-of-level screens";
        return EndAnswer::Failed;
    }
    if (ui.GetShowingUI<MainMenu_UIView>())
        return EndAnswer::AtMenu;
    // The built-in player taps its way through the screens; the level's end is over once a new
    // level runs on an uncovered stage.
    if (seen.settlementsAsked > 0 && !endoflevel::ScreenShowing() && ui.GetShowingUI<GameStage_UIView>() &&
        !game.IsOver && game.GameTime > 0)
        return EndAnswer::NextLevelStarted;
    return EndAnswer::Waiting;
}

}  // namespace session
