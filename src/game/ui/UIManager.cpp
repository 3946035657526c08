/*
 * Runs the game's UI: it loads and binds the UI packages, creates each view with its main
 * component, and drives the views every frame. Init has to come first, because InitManagerCom sets
 * the scale, the picture sources and the packages that later steps rely on. OpenView is the way in
 * for views: it finds or makes the view, gives it a component from BuildMainCom if it needs one,
 * then calls OnOpen and OnDisplay. The views map owns the views, while order keeps plain pointers
 * to them in order of creation. Loops over the views work on a copy of order, since a callback may
 * open more.
 */
#include "game/ui/UIManager.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/Paths.h"
#include "engine/Time.h"
#include "engine/pack/AssetPack.h"
#include "engine/pack/PackFormat.h"
#include "engine/resources/ResourceStore.h"
#include "game/infra/Dbg.h"
#include "game/localisation/LanguageData.h"
#include "game/platform/PlatformController.h"
#include "game/playerdata/PlayerSettingComponent.h"
#include "game/playerdata/SoundController.h"
#include "game/ui/UIBindingRegistry.h"
#include "uikit/GRoot.h"
#include "uikit/Relations.h"
#include "uikit/UIPackage.h"
#include "uikit/UIRenderer.h"

namespace {
// The asset packs whose UI packages are loaded, for their pictures.
std::map<std::string, std::shared_ptr<engine::AssetPack>>& Packs()
{
    static std::map<std::string, std::shared_ptr<engine::AssetPack>> packs;
    return packs;
}

// A picture of a UI package: "res:<path>" from the resource store, "pack:<pack>/<path>" from a
// loaded asset pack; as a T (engine::Texture, or engine::GrayTexture for greyed objects).
template <class T>
std::shared_ptr<T> PackagePicture(const std::string& key)
{
    // Asking rfind to look only at position 0 makes it a prefix test.
    if (key.rfind("res:", 0) == 0) {
        const std::string file = key.substr(4) + ".png";
        return engine::ResourceStore::Contains(file) ? engine::ResourceStore::Load<T>(file) : nullptr;
    }
    if (key.rfind("pack:", 0) == 0) {
        // For "pack:menu/Menu_atlas0" the slash is at 9, so the pack is "menu" and the file
        // "Menu_atlas0.png". The search starts at 5, just behind the prefix.
        const auto slash = key.find('/', 5);
        if (slash == std::string::npos)
            return nullptr;
        auto it = Packs().find(key.substr(5, slash - 5));
        const std::string file = key.substr(slash + 1) + ".png";
        if (it != Packs().end() && it->second->Contains(file))
            return it->second->Load<T>(file);
    }
    return nullptr;
}

engine::TextureRef PictureOf(const std::string& key) { return PackagePicture<engine::Texture>(key); }

engine::TextureRef GrayPictureOf(const std::string& key)
{
    auto gray = PackagePicture<engine::GrayTexture>(key);
    return gray ? gray->texture : nullptr;
}
}  // namespace

std::map<std::type_index, UIManager::Factory>& UIManager::Factories()
{
    static std::map<std::type_index, Factory> f;
    return f;
}

void UIManager::Init()
{
    SingletonManager<UIManager>::Init();
    // Only the registered instance goes on, and only once; a duplicate manager or a repeated Init
    // stops here.
    if (_instance.Get() != this || initialised)
        return;
    InitManagerCom();
}

void UIManager::InitManagerCom()
{
    auto& root = uikit::GRoot::Instance();
    // This has to precede ComputeNotchOffset, which divides by the resulting scale factor.
    root.SetContentScaleFactor(designWidth, designHeight);
    uikit::GRoot::defaultFont = "FONT";
    LanguageData::ApplyFontFace();
    // The toolkit's click sound is the game's click effect.
    uikit::GRoot::buttonSound = "Click";
    uikit::GRoot::soundPlayer = [](const std::string& name, float) {
        if (name == "Click")
            SoundController::Instance().PlaySound(SoundType::Click);
    };
    SoundController::SoundSwitchChanged = [] {
        // The handler is static and may be called when no manager exists, so it checks before
        // asking for the instance.
        if (UIManager::HasInstance())
            UIManager::Instance().SetCommonSoundSwitch();
    };
    uikit::UIRenderer::pictureSource = PictureOf;
    uikit::UIRenderer::grayPictureSource = GrayPictureOf;
    // Drops the pictures cached so far, so that later lookups go through the sources just set.
    uikit::UIRenderer::ClearPictureCache();
    SetCommonSoundSwitch();
    LoadAllPackages();
    BindAllPackages();
    ComputeNotchOffset();
    views.clear();
    order.clear();
    // Set last, because Update does nothing until this is true.
    initialised = true;
}

void UIManager::LoadAllPackages()
{
    Dbg::Log("start load all package");
    packageNames.clear();
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(uikit::UIPackage::ResourceRoot()) / "UIPackage";
    std::vector<std::string> files;
    std::error_code ec;
    // With the error code overload, a directory that cannot be opened gives an empty loop instead
    // of an exception, and no package is loaded.
    for (auto& e : fs::directory_iterator(dir, ec))
        if (e.is_regular_file())
            files.push_back(e.path().filename().string());
    // Directory order is unspecified; sorting makes the order of packages, and so of loading and
    // binding, the same on every run.
    std::sort(files.begin(), files.end());
    for (auto& f : files) {
        if (f.find(PackageFileMark) == std::string::npos)
            continue;
        // Several files can share one package name, which is the part before the separator. A file
        // name without a separator is used whole.
        std::string pkgName = f.substr(0, f.find(PackageNameSeparator));
        if (std::find(packageNames.begin(), packageNames.end(), pkgName) == packageNames.end())
            packageNames.push_back(pkgName);
    }
    for (auto& n : packageNames)
        uikit::UIPackage::AddPackage("UIPackage/" + n);
    Dbg::Log("load all package end");
}

void UIManager::BindAllPackages()
{
    Dbg::Log("start bind all ui scripts");
    for (auto& p : packageNames) {
        const std::string cls = p + "Binder";
        auto& binders = uibind::BinderClasses();
        // The binder must carry the package's name: for "Menu" it is "MenuBinder". A package
        // without one is logged and the rest are still bound.
        auto it = std::find_if(binders.begin(), binders.end(),
                               [&](const uibind::BinderClass& b) { return b.package == p && b.className == cls; });
        if (it != binders.end())
            it->bindAll();
        else
            Dbg::LogError("error bind class : " + p + "." + cls);
    }
    Dbg::Log("bind all ui scripts end");
}

void UIManager::ComputeNotchOffset()
{
    notchHeight = NotchHeightSource ? NotchHeightSource() : PlatformController::GetNotchHeight();
    float scaleY = uikit::GRoot::Instance().contentScaleFactor();
    // Turns screen pixels into UI units: a notch of 90 pixels at a scale of 1.5 gives an offset of
    // 60. A scale of 0 gives no offset instead of a division by zero.
    adapterOffsetY = scaleY > 0 ? notchHeight / scaleY : 0;
}

void UIManager::LoadABPackage()
{
    // PackTextSource replaces the file reading below when it is set. Only the default source
    // stores packs in Packs(), which is where "pack:" pictures are looked up.
    auto source = PackTextSource;
    if (!source) {
        source = [](const std::string& pack, const std::string& entry) -> std::optional<std::string> {
            std::ifstream in(engine::StreamingAssetsDir() + "/" + pack, std::ios::binary);
            if (!in)
                return std::nullopt;
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // Only the head of the file is unscrambled; the minimum keeps a shorter file from
            // being overrun. This has to happen before FromMemory parses the bytes.
            packformat::Unscramble(bytes.data(), std::min(bytes.size(), packformat::kScrambleLength));
            std::string error;
            auto p = engine::AssetPack::FromMemory(std::move(bytes), pack, error);
            if (!p) {
                Dbg::LogError(error);
                return std::nullopt;
            }
            auto text = p->Bytes(entry);
            if (!text)
                return std::nullopt;
            // Kept beyond this call because the package's pictures are loaded from the pack later,
            // on demand.
            Packs()[pack] = p;
            return text->text();
        };
    }
    for (auto [pack, pkgName] : {std::pair<std::string, std::string>{"menu", "Menu"}, {"gamestage", "GameStage"}}) {
        auto text = source(pack, pkgName + "_fui.xml");
        if (!text) {
            // A package that cannot be read is logged and skipped, so the other one still gets
            // loaded.
            Dbg::LogError("no UI package " + pkgName + " in the asset pack " + pack);
            continue;
        }
        // The last argument has the form that PackagePicture takes apart, such as "pack:menu".
        uikit::UIPackage::AddPackageFromText(*text, pack + "/" + pkgName + "_fui.xml", "pack:" + pack);
    }
    for (const char* n : {"GameStage", "Menu"})
        if (std::find(packageNames.begin(), packageNames.end(), n) == packageNames.end())
            packageNames.push_back(n);
    // Goes through all package names again, including those already bound by InitManagerCom.
    BindAllPackages();
}

std::unique_ptr<uikit::GComponent> UIManager::BuildMainCom(const ViewInfo& info) const
{
    const std::string& viewName = info.name;
    // Everything from the first underscore on is dropped: "GameBackUI_UIView" looks for the class
    // "GUI_GameBackUI".
    const std::string cls = "GUI_" + viewName.substr(0, viewName.find('_'));
    const uibind::ComponentClass* found = nullptr;
    for (auto& p : packageNames) {
        if (!uikit::UIPackage::GetByName(p))
            continue;
        for (auto& c : uibind::ComponentClasses())
            if (c.package == p && c.className == cls) {
                // The search goes on after a match so that a second class of the same name is
                // logged; the first one found is used.
                if (!found)
                    found = &c;
                else
                    Dbg::LogError("has same type error : " + cls + " in " + found->package + " and " + p);
            }
    }
    if (!found) {
        Dbg::LogError("has empty type error : " + cls);
        return nullptr;
    }
    // A wrong package in the view's registration is only logged; the class that was found is still
    // created.
    if (found->package != info.package)
        Dbg::LogError("the view " + viewName + " is registered in the package " + info.package + " but " + cls +
                      " is in " + found->package);
    auto com = found->createInstance();
    auto& root = uikit::GRoot::Instance();
    // FitToScreen: the whole root below the notch band.
    com->SetSize(root.width(), root.height() - adapterOffsetY);
    com->SetPosition(com->x(), com->y() + adapterOffsetY);
    com->relations().Add(uikit::RelationType::Size);
    com->fairyBatching = true;
    // The layer's numeric value becomes the sorting order, so changing the values of that enum
    // changes how the views stack.
    com->SetSortingOrder(static_cast<int>(info.layer));
    return com;
}

uikit::GComponent* UIManager::CreateMainCom(const ViewInfo& info)
{
    auto com = BuildMainCom(info);
    return com ? &uikit::GRoot::Instance().AddChild(std::move(com)) : nullptr;
}

std::unique_ptr<uikit::DrawAhead> UIManager::DrawAheadOf(const ViewInfo& info) const
{
    // This component is never added to the root and is destroyed on return, after the DrawAhead
    // has been built from it.
    const auto com = BuildMainCom(info);
    return com ? std::make_unique<uikit::DrawAhead>(*com, engine::Renderer::Current()) : nullptr;
}

BaseUIView* UIManager::Find(std::type_index type) const
{
    auto it = views.find(type);
    return it == views.end() ? nullptr : it->second.get();
}

int UIManager::OpenCount(const std::string& viewName) const
{
    return static_cast<int>(std::count_if(requests.begin(), requests.end(),
                                          [&](const Request& r) { return r.View == viewName; }));
}

BaseUIView* UIManager::OpenView(const Factory& factory, const std::any& data)
{
    const ViewInfo& info = *factory.info;
    // Recorded before anything can fail, so OpenCount also includes attempts that returned null.
    requests.push_back({info.name, data});
    BaseUIView* view = Find(factory.type);
    if (!view) {
        // A type whose component no package has is not registered: nothing changes.
        uikit::GComponent* com = CreateMainCom(info);
        if (!com)
            return nullptr;
        auto made = factory.make();
        made->viewName = info.name;
        // The plain pointer is taken before the move; it stays valid because moving a unique_ptr
        // does not move the view itself.
        view = made.get();
        views[factory.type] = std::move(made);
        order.push_back(view);
        view->OnStage(*com);
    } else if (view->Disposed()) {
        uikit::GComponent* com = CreateMainCom(info);
        if (!com)
            return nullptr;
        view->OnStage(*com);
    }
    try {
        view->OnOpen(data);
    } catch (const std::exception& e) {
        // A failure in OnOpen is logged and the view is still displayed, unlike a failure in
        // OnDisplay below.
        Dbg::LogError(std::string(e.what()));
    }
    try {
        view->OnDisplay();
    } catch (const std::exception& e) {
        Dbg::LogError(std::string(e.what()));
        throw;  // a screen that cannot show is the caller's to handle
    }
    return view;
}

void UIManager::CloseUI(std::type_index type)
{
    // Closing a type that was never opened does nothing. The view stays in the map, so OpenView
    // can use it again.
    if (BaseUIView* v = Find(type))
        v->OnExitStage();
}

void UIManager::HideUI(std::type_index type)
{
    if (BaseUIView* v = Find(type))
        v->OnHide();
}

void UIManager::OnChangeLanguage()
{
    for (BaseUIView* v : std::vector<BaseUIView*>(order))
        if (v->IsShowing)
            v->OnLanguage();
}

void UIManager::ClearAll()
{
    for (BaseUIView* v : std::vector<BaseUIView*>(order))
        if (!v->CacheUI())
            CloseUI(typeid(*v));
}

engine::RoutineHandle UIManager::StartUIRoutine(engine::Routine routine)
{
    return StartRoutine(std::move(routine));
}

void UIManager::StopUIRoutine(const engine::RoutineHandle& routine)
{
    StopRoutine(routine);
}

void UIManager::SetCommonSoundSwitch()
{
    // SoundSwitchSource takes precedence when it is set; otherwise the stored player setting
    // decides.
    SetCommonSoundSwitch(SoundSwitchSource ? SoundSwitchSource()
                                           : PlayerSettingComponent::ReadBool(PlayerSettingEnum::SoundSwitch));
}

void UIManager::SetCommonSoundSwitch(bool on)
{
    uikit::GRoot::soundEnabled = on;
}

void UIManager::Update()
{
    if (!initialised)
        return;
    // Views opened during this pass wait for the next one.
    const std::vector<BaseUIView*> pass(order);
    for (BaseUIView* v : pass) {
        // Tested at each view's turn, as an earlier view in the same pass may have hidden this
        // one.
        if (!v->IsShowing)
            continue;
        try {
            v->UpdateByFrame();
        } catch (const std::exception& e) {
            // An exception from one view is logged here, so the remaining views still get their
            // update.
            Dbg::LogError(std::string(e.what()));
        }
    }
    // A timer at 0 or below keeps the per-second calls off. It counts deltaTime, so it follows
    // game time and not the unscaled time.
    if (secondTimer > 0) {
        secondTimer -= engine::Time::deltaTime();
        if (secondTimer <= 0) {
            // Set back before the views are called, and to a full second whatever the overshoot,
            // so one long frame leads to a single UpdateBySecond per view.
            secondTimer = 1;
            for (BaseUIView* v : pass) {
                if (!v->IsShowing)
                    continue;
                try {
                    v->UpdateBySecond();
                } catch (const std::exception& e) {
                    Dbg::LogError(std::string(e.what()));
                }
            }
        }
    }
}
