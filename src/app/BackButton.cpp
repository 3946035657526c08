/*
 * Looks for a back press in the early part of each frame and applies it to the topmost showing
 * view: a level in play opens its pause screen, while another view has its close button tapped at
 * the centre. The tap is simulated through the UI root, and the flag that Pressing reports is set
 * just around it.
 */
#include "app/BackButton.h"

#include "engine/World.h"
#include "game/core/ModelViews.h"
#include "game/level/GameManager.h"
#include "game/screens/menu/TipUI_UIView.h"
#include "game/screens/menu/WaitUI_UIView.h"
#include "game/stage/GameStage_UIView.h"
#include "game/ui/GameBackUI_UIView.h"
#include "game/ui/UIManager.h"
#include "uikit/GComponent.h"
#include "uikit/GRoot.h"

namespace backbutton {
namespace {

// Searches depth first in child order and returns the first visible match. A hidden child is
// skipped with everything inside it; null means no button was found.
uikit::GObject* CloseButtonIn(uikit::GComponent& com)
{
    for (auto& child : com.Children()) {
        if (!child->visible())
            continue;
        if (child->name == "CloseBtn")
            return child.get();
        if (auto* inner = dynamic_cast<uikit::GComponent*>(child.get()))
            if (uikit::GObject* found = CloseButtonIn(*inner))
                return found;
    }
    return nullptr;
}

bool pressing = false;

}  // namespace

bool Pressing() { return pressing; }

void Press()
{
    if (!UIManager::HasInstance() || !uikit::GRoot::HasInstance())
        return;
    UIManager& ui = UIManager::Instance();
    // The topmost screen a player sees: not the background, a passing tip or the wait ring.
    BaseUIView* top = nullptr;
    int topLayer = -1;
    for (BaseUIView* v : ui.ShowingViews()) {
        uikit::GComponent* com = v->MainCom();
        if (!com || v == ui.GetUI<GameBackUI_UIView>() || v == ui.GetUI<TipUI_UIView>() || v == ui.GetUI<WaitUI_UIView>())
            continue;
        // With >= a later view wins a tie: of two views on layer 5, the one listed last counts as
        // topmost.
        if (com->sortingOrder() >= topLayer) {
            top = v;
            topLayer = com->sortingOrder();
        }
    }
    if (!top)
        return;
    // The stage returns here even when the level is over, so a back press then does nothing.
    if (top == ui.GetShowingUI<GameStage_UIView>()) {
        if (!GameManager::Instance().IsOver)
            ModelViews::Get().OpenPause();
        return;
    }
    if (uikit::GObject* close = CloseButtonIn(*top->MainCom()); close && close->onStage()) {
        pressing = true;
        uikit::GRoot::Instance().SimulateClick(close->LocalToRoot({close->width() * 0.5f, close->height() * 0.5f}));
        pressing = false;
    }
}

void Install(engine::World& world)
{
    world.AddFrameHook(engine::FramePhase::EarlyUpdate, [&world] {
        if (world.input().BackPressed())
            Press();
    });
}

}  // namespace backbutton
