// The one place that loads the UI packages, creates a view's main component, stacks it by its
// layer, opens, hides and closes views, ticks them every frame and once a second, and runs
// their routines. A SingletonManager (on the persistent "GameController" root). Views are
// created once per type and kept for the run. Main thread only.
//
// Opening a view type that has no main component in any loaded package (a screen not built
// yet) logs "has empty type error : GUI_<Name>" and changes nothing else.
#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "game/core/FrameOrder.h"
#include "game/core/Singletons.h"
#include "game/ui/BaseUIView.h"
#include "game/ui/UISortingOrder.h"
#include "uikit/UIRenderer.h"

class UIManager : public SingletonManager<UIManager> {
    struct Factory {
        std::type_index type;
        const ViewInfo* info;
        std::function<std::unique_ptr<BaseUIView>()> make;
    };

public:
    static constexpr FrameOrder frameOrder = FrameOrder::UIManager;

    static constexpr int designWidth = 1080;
    static constexpr int designHeight = 1920;
    static constexpr const char* PackageFileMark = "_fui";
    static constexpr char PackageNameSeparator = '_';

    // --- opening and closing by type ---
    // T is a view class registered with VOSSIK_VIEW (its layer and package).
    template <class T>
    T* OpenUI(const std::any& data = {})
    {
        static_assert(std::is_base_of_v<BaseUIView, T>);
        const Factory& f = RegisterViewType<T>();
        return dynamic_cast<T*>(OpenView(f, data));
    }
    template <class T>
    T* GetUI() const
    {
        return dynamic_cast<T*>(Find(typeid(T)));
    }
    template <class T>
    T* GetShowingUI() const
    {
        T* v = GetUI<T>();
        return v && v->IsShowing ? v : nullptr;
    }
    template <class T>
    bool IsShowing() const
    {
        return GetShowingUI<T>() != nullptr;
    }
    template <class T>
    void CloseUI()
    {
        if (BaseUIView* v = Find(typeid(T)); v && !v->Disposed())
            v->OnExitStage();
    }
    // The registered view of that type (a view closing itself, ClearAll): OnExitStage.
    void CloseUI(std::type_index type);
    template <class T>
    void HideUI()
    {
        if (BaseUIView* v = Find(typeid(T)))
            v->OnHide();
    }
    // The registered view of that type: OnHide.
    void HideUI(std::type_index type);

    void OnChangeLanguage();
    // Closes every registered view that is not cached (hidden or showing alike).
    void ClearAll();

    engine::RoutineHandle StartUIRoutine(engine::Routine routine);
    void StopUIRoutine(const engine::RoutineHandle& routine);

    // The toolkit's click sounds follow the sound switch.
    void SetCommonSoundSwitch();
    void SetCommonSoundSwitch(bool on);

    // After the asset packs are loaded: adds the "menu" and "gamestage" packs' packages.
    void LoadABPackage();
    // What T's screen's first draw would make (pictures, texts), as its component is built and
    // before its own code changes it, for making ahead; null when no package has the component.
    template <class T>
    std::unique_ptr<uikit::DrawAhead> DrawAheadOf() const
    {
        return DrawAheadOf(T::Info());
    }
    std::unique_ptr<uikit::DrawAhead> DrawAheadOf(const ViewInfo& info) const;

    // --- state read by tests and screens ---
    const std::vector<std::string>& PackageNames() const { return packageNames; }
    float AdapterOffsetY() const { return adapterOffsetY; }
    int NotchHeight() const { return notchHeight; }
    float SecondTimer() const { return secondTimer; }
    void SetSecondTimerForTest(float v) { secondTimer = v; }
    size_t ViewCount() const { return order.size(); }
    // The views showing now, in first-open order.
    std::vector<BaseUIView*> ShowingViews() const
    {
        std::vector<BaseUIView*> out;
        for (BaseUIView* v : order)
            if (v->IsShowing)
                out.push_back(v);
        return out;
    }

    // Every open asked for, by view name, with its data, whether or not the view could be
    // built (a screen still missing from the packages is asked for too). Read by tests and the
    // development entry.
    struct Request {
        std::string View;
        std::any Data;
    };
    const std::vector<Request>& Requests() const { return requests; }
    int OpenCount(const std::string& viewName) const;

    // What the platform facade and the sound controller tell the UI; unset, the facade and the
    // stored sound setting are asked.
    static inline std::function<int()> NotchHeightSource;
    static inline std::function<bool()> SoundSwitchSource;
    // Reads a package text from an asset pack ("menu", "GameStage_fui.xml"); the default
    // reads the pack file from the streaming-assets folder.
    static inline std::function<std::optional<std::string>(const std::string& pack, const std::string& entry)> PackTextSource;

    void Update() override;

protected:
    void Init() override;

private:
    void InitManagerCom();
    void LoadAllPackages();
    void BindAllPackages();
    void ComputeNotchOffset();
    // The view's main component, fitted to the screen, not yet on the root.
    std::unique_ptr<uikit::GComponent> BuildMainCom(const ViewInfo& info) const;
    uikit::GComponent* CreateMainCom(const ViewInfo& info);
    BaseUIView* OpenView(const Factory& factory, const std::any& data);
    BaseUIView* Find(std::type_index type) const;

    // The factory of a view class, made by its first typed open.
    template <class T>
    static const Factory& RegisterViewType()
    {
        static_assert(std::is_base_of_v<BaseUIView, T>);
        auto& f = Factories();
        auto it = f.find(typeid(T));
        if (it == f.end()) {
            it = f.emplace(typeid(T), Factory{typeid(T), &T::Info(), [] {
                                                  return std::unique_ptr<BaseUIView>(std::make_unique<T>());
                                              }}).first;
        }
        return it->second;
    }
    static std::map<std::type_index, Factory>& Factories();

    bool initialised = false;
    std::map<std::type_index, std::unique_ptr<BaseUIView>> views;
    std::vector<BaseUIView*> order;  // first-open order
    std::vector<std::string> packageNames;
    float adapterOffsetY = 0;
    int notchHeight = 0;
    float secondTimer = 1;
    std::vector<Request> requests;
};
