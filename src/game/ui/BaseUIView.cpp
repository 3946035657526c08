/*
 * Carries a screen through its life around one main component: OnStage binds it, OnDisplay and
 * OnHide switch it, and OnExitStage hides and disposes it. Close, CloseNoAni and Hiding do none of
 * this themselves but ask UIManager, naming the view by its runtime type.
 */
#include "game/ui/BaseUIView.h"

#include "game/infra/Dbg.h"
#include "game/localisation/LanguageData.h"
#include "game/ui/UIManager.h"
#include "uikit/UIPackage.h"

void BaseUIView::OnStage(uikit::GComponent& com)
{
    mainCom = engine::Handle<uikit::GComponent>(&com);
}

void BaseUIView::OnDisplay()
{
    if (auto* c = mainCom.Get())
        c->SetVisible(true);
    // Set before the hooks, so OnShown already sees the view as showing; the texts are set last,
    // over whatever OnShown built.
    IsShowing = true;
    OnShown();
    OnLanguage();
}

void BaseUIView::OnHide()
{
    if (auto* c = mainCom.Get())
        c->SetVisible(false);
    IsShowing = false;
    // A standard exception from a view's hook is logged here, so that OnExitStage still goes on to
    // dispose the component.
    try {
        OnHidden();
    } catch (const std::exception& e) {
        Dbg::LogError(std::string(e.what()));
    }
}

void BaseUIView::OnExitStage()
{
    // Hiding comes first because OnHidden may still need the main component, which is gone after
    // Dispose.
    OnHide();
    if (auto* c = mainCom.Get())
        c->Dispose();
    mainCom.Reset();
    IsShowing = false;
}

void BaseUIView::Close()
{
    uikit::GComponent* c = mainCom.Get();
    uikit::Transition* open = c ? c->GetTransition("Open") : nullptr;
    if (!open) {
        CloseNoAni();
        return;
    }
    if (open->playing())
        return;
    // The callback runs when the transition ends, so it captures the type by value instead of the
    // view, and checks that the manager still exists.
    const std::type_index type = typeid(*this);
    open->PlayReverse([type] {
        if (UIManager::HasInstance())
            UIManager::Instance().CloseUI(type);
    });
}

void BaseUIView::CloseNoAni()
{
    UIManager::Instance().CloseUI(typeid(*this));
}

void BaseUIView::Hiding()
{
    UIManager::Instance().HideUI(typeid(*this));
}

std::string BaseUIView::GetLang(const std::string& key) const
{
    return LanguageData::GetLocalization(key);
}

std::string BaseUIView::GetItemUrl(const std::string& name) const
{
    return uikit::UIPackage::GetItemURL("Menu", name);
}

engine::RoutineHandle BaseUIView::StartRoutine(engine::Routine routine)
{
    return UIManager::Instance().StartUIRoutine(std::move(routine));
}

void BaseUIView::StopRoutine(const engine::RoutineHandle& routine)
{
    UIManager::Instance().StopUIRoutine(routine);
}
