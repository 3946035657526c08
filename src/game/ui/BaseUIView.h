// The base of every screen: a plain object (not a scene object) that drives one main UI
// component. Created once per type by UIManager and kept for the run; only its main
// component is created and disposed. Main thread only.
#pragma once

#include <any>
#include <string>

#include "engine/Handle.h"
#include "engine/Routine.h"
#include "game/ui/UISortingOrder.h"
#include "uikit/GComponent.h"

class UIManager;

// What a view class is registered with: its class name, its layer and the UI package that
// holds its main component. Each view class declares `static const ViewInfo& Info();` and
// defines it with one VOSSIK_VIEW line in its own .cpp; UIManager reads it when the type is
// first opened.
struct ViewInfo {
    std::string name;      // "SettlementUI_UIView"
    UISortingOrder layer;  // the entry of the same name
    std::string package;   // "Menu"
};

// In the view's .cpp: VOSSIK_VIEW(SettlementUI_UIView, "Menu"). The layer is the UISortingOrder
// entry named like the class, so a view without a layer does not compile.
#define VOSSIK_VIEW(Class, Package)                                                     \
    const ViewInfo& Class::Info()                                                        \
    {                                                                                    \
        static const ViewInfo info{#Class, UISortingOrder::Class, Package};              \
        return info;                                                                     \
    }

class BaseUIView {
public:
    virtual ~BaseUIView() = default;

    // The view's class name ("MainMenu_UIView"), set when the manager creates it.
    const std::string& ViewName() const { return viewName; }

    bool IsShowing = false;
    bool CacheUI() const { return cacheUI; }
    // True when there is no main component or it has been disposed.
    bool Disposed() const { return !mainCom.Alive(); }
    uikit::GComponent* MainCom() const { return mainCom.Get(); }

    // --- overridable, in slot order ---
    virtual void OnLanguage() {}
    virtual void OnOpen(const std::any& data) = 0;
    virtual void OnShown() = 0;
    virtual void OnHidden() = 0;
    virtual void UpdateByFrame() {}
    virtual void UpdateBySecond() {}

    // --- lifecycle (the manager calls these) ---
    void OnStage(uikit::GComponent& com);
    void OnDisplay();
    void OnHide();
    void OnExitStage();

    // Closes with the "Open" transition played backwards (ignored while it plays).
    void Close();
    void CloseNoAni();
    void Hiding();

    std::string GetLang(const std::string& key) const;
    // The resource URL of item name in the "Menu" package.
    std::string GetItemUrl(const std::string& name) const;
    engine::RoutineHandle StartRoutine(engine::Routine routine);
    void StopRoutine(const engine::RoutineHandle& routine);

protected:
    void SetCacheUI(bool v) { cacheUI = v; }
    engine::Handle<uikit::GComponent> mainCom;

private:
    friend class UIManager;
    std::string viewName;
    bool cacheUI = false;
};
