/*
 * Fills the currency and energy widgets and runs the small animations around them. SetCoinCom and
 * SetFrquencyCom read the player data, write it into the widget's named children and replace its
 * click handlers. RollNumber and FlyFrquency only start coroutines on UIManager; these hold their
 * UI objects through handles and test them again after waiting, because the objects may be gone by
 * then. LoadModel_Effect makes a particle model, through ModelLoader if one is set, and hands it
 * to a graph in the UI.
 */
#include "game/ui/UIHelper.h"

#include <climits>
#include <cstdlib>

#include "engine/Time.h"
#include "engine/World.h"
#include "engine/particles/Particles.h"
#include "game/core/GameConfig.h"
#include "game/core/ModelViews.h"
#include "game/infra/ResourceManager.h"
#include "game/infra/Dbg.h"
#include "game/localisation/LanguageData.h"
#include "game/net/UserInfo.h"
#include "game/platform/AnalysisController.h"
#include "game/playerdata/CashInfo.h"
#include "game/playerdata/CoinInfo.h"
#include "game/playerdata/FreaquencyInfo.h"
#include "game/playerdata/PlayerDataManager.h"
#include "game/ui/UIExtension.h"
#include "game/ui/UIManager.h"
#include "uikit/GButton.h"
#include "uikit/GImage.h"
#include "uikit/GLoader.h"
#include "uikit/GRoot.h"
#include "uikit/UIPackage.h"

namespace {
// The default model maker: the model of that name in the folder "effects" (the built-in store,
// then the effects pack; not cached), playing at once.
engine::GameObject* LoadEffectsPackModel(const std::string& modelName)
{
    auto model = ResourceManager::LoadResource<engine::EffectModel>(GameConfig::AB_effects, modelName);
    if (!model)
        return nullptr;
    engine::GameObject& obj = engine::World::Current().CreateObject(modelName);
    obj.AddComponent<engine::ParticleEffect>().SetModel(model);
    return &obj;
}

double ParseNumber(const std::string& s)
{
    // strtod reads the leading number and ignores the rest, so "12abc" gives 12. If it can read
    // nothing, as with an empty text or "Max", end stays at the start and the result is 0.
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    return end && end != s.c_str() ? v : 0.0;
}
}  // namespace

std::string UIHelper::RussianCashFormat(int64_t e)
{
    // Picks the fewest decimals that still show the amount exactly. A balance of 4 cents gives 300
    // and no decimals, 2 cents give 150 and one decimal, and 1 cent gives 75 and two.
    return e % 100 == 0 ? "{0:f0}" : e % 10 == 0 ? "{0:f1}" : "{0:f2}";
}

std::string UIHelper::CashFormat(int32_t cents)
{
    switch (LanguageData::CurLanguage()) {
    // Widened before the multiplication, since a large balance times 75 would overflow 32 bits.
    case Language::Russian: return RussianCashFormat(static_cast<int64_t>(cents) * 75);
    case Language::Indonesia:
    case Language::Japanese:
    case Language::Korean: return "{0:f0}";
    default: return "{0:f2}";
    }
}

void UIHelper::SetCoinCom(uikit::GComponent* widget, int32_t mode)
{
    if (!widget)
        return;
    auto& pd = PlayerDataManager::Instance();
    // Mode 0 forces cash and -1 leaves the choice to the player type; every other value shows
    // coins.
    const bool cash = mode == 0 || (mode == -1 && pd.PlayerType());
    auto* gameMode = widget->GetController("GameMode");
    auto* addBtn = widget->GetChild("AddBtn");
    if (cash) {
        if (gameMode)
            gameMode->SetSelectedIndex(0);
        // The cash page uses the child "Num" and the coin page "Number". A child that is absent or
        // not a text field becomes null, which RollNumber ignores.
        RollNumber(dynamic_cast<uikit::GTextField*>(widget->GetChild("Num")), ParseNumber(pd.cashInfo().GetCashNum()),
                   CashFormat(UserInfo::Usd));
        // This also leaves "Menu" as the shared language package, which later ApplyText calls use
        // for loaders.
        UIExtension::SetLang(widget->GetChild("icon"), "Menu");
        widget->onClick.Set([] { ModelViews::Get().OpenWallet(); });
        // A widget that showed coins before still has the shop handler on this button, so it is
        // removed here.
        if (addBtn)
            addBtn->onClick.Clear();
    } else {
        RollNumber(dynamic_cast<uikit::GTextField*>(widget->GetChild("Number")), pd.coinInfo().CoinsNum(), "{0:f0}");
        // The one picture loader shows either currency: a widget that showed cash gets its coin back.
        if (auto* icon = dynamic_cast<uikit::GLoader*>(widget->GetChild("icon")))
            icon->SetURL(uikit::UIPackage::GetItemURL("GameStage", "CoinIcon"));
        if (gameMode)
            gameMode->SetSelectedIndex(1);
        auto openShop = [] { ModelViews::Get().OpenShop(); };
        widget->onClick.Set(openShop);
        if (addBtn)
            addBtn->onClick.Set([openShop](uikit::EventContext& c) {
                c.StopPropagation();  // one open, not a second from the widget
                openShop();
            });
    }
}

void UIHelper::SetFrquencyCom(uikit::GComponent* widget)
{
    if (!widget)
        return;
    auto& f = PlayerDataManager::Instance().freaquencyInfo();
    if (auto* n = widget->GetChild("FrequencyNum"))
        n->SetText(std::to_string(f.GetPlayerFrequency()));
    if (auto* t = widget->GetChild("CountTime"))
        t->SetText(f.TimerText());
    widget->onClick.Set([] {
        AnalysisController::TraceEvent("click_theme_video", "");
        // Tested at the time of the click, not when the handler is set; the click is traced in
        // either case.
        if (!ModelViews::Get().IsPropOfferShowing())
            ModelViews::Get().OpenEnergyScreen();
    });
}

engine::RoutineHandle UIHelper::RollNumber(uikit::GTextField* field, double target, const std::string& format)
{
    if (!field)
        return {};
    return UIManager::Instance().StartUIRoutine(RollNumberRoutine(engine::Handle<uikit::GObject>(field), target, format));
}

// The handle and the format are taken by value so that the coroutine keeps its own copies:
// RollNumber's reference parameter may no longer be valid when the routine resumes.
engine::Routine UIHelper::RollNumberRoutine(engine::Handle<uikit::GObject> field, double target, std::string format)
{
    if (!field)
        co_return;
    // The roll starts from what the field displays, so a new roll continues from the number on
    // screen. Going from 100 to 200, the text stands at 150 after 0.1 s.
    const double start = ParseNumber(field->text());
    constexpr double duration = 0.2;
    double elapsed = 0;
    while (elapsed < duration) {
        if (!field)
            co_return;
        field->SetText(fmtx::Format(format, start + (target - start) * elapsed / duration));
        co_await engine::WaitFrames(1);
        elapsed += engine::Time::unscaledDeltaTime();
    }
    // The loop stops short of the end value, so the exact target is written here.
    if (field)
        field->SetText(fmtx::Format(format, target));
}

void UIHelper::FlyFrquency(uikit::GComponent* widget, uikit::GObject* target, std::function<void()> endCall, bool fade)
{
    UIManager::Instance().StartUIRoutine(FlyRoutine(engine::Handle<uikit::GComponent>(widget),
                                                    engine::Handle<uikit::GObject>(target), std::move(endCall), fade));
}

engine::Routine UIHelper::FlyRoutine(engine::Handle<uikit::GComponent> widget, engine::Handle<uikit::GObject> target,
                                     std::function<void()> endCall, bool fade)
{
    // Nothing is looked up until this wait is over, so the handles are tested for the first time
    // afterwards.
    co_await engine::WaitForSeconds(0.1f);
    auto obj = uikit::UIPackage::CreateObject("Menu", "体力");
    uikit::GObject* icon = widget ? widget->GetChild("icon") : nullptr;
    if (obj && icon && target) {
        auto& root = uikit::GRoot::Instance();
        obj->SetSortingOrder(INT_MAX);
        // Read before SetSize below, because the scale tween divides by the size the object was
        // created with.
        const engine::Vec2 imageSize = obj->size();
        uikit::GObject& img = root.AddChildAt(std::move(obj), std::max(0, root.numChildren() - 1));
        img.SetVisible(true);
        // Both ends of the flight are converted to root coordinates, since the icon and the target
        // may sit under different parents.
        img.SetPosition(icon->LocalToRoot({0, 0}));
        img.SetSize(icon->size());
        const engine::Vec2 to = target->LocalToRoot({0, 0});
        img.TweenMove(to, 0.5f);
        img.TweenScale({target->width() / imageSize.x + 0.1f, target->height() / imageSize.y + 0.1f}, 0.5f);
        // The fade starts when the move ends at 0.5 s and is over at 0.7 s, just as the wait below
        // runs out and the icon is disposed.
        if (fade)
            img.TweenFade(0, 0.2f).SetDelay(0.5f);
        engine::Handle<uikit::GObject> h(&img);
        co_await engine::WaitForSeconds(0.7f);
        if (h)
            h->Dispose();
    } else {
        // Without an icon to fly, the wait is the same, so endCall comes after the same delay
        // either way.
        co_await engine::WaitForSeconds(0.7f);
    }
    if (endCall)
        endCall();
}

engine::GameObject* UIHelper::LoadModel_Effect(uikit::GComponent* com, const std::string& modelName, engine::Vec3 offset,
                                               float depth)
{
    if (!com)
        return nullptr;
    com->SetVisible(true);
    // The component's first child has to be a GGraph; any other kind is logged and no model is
    // made.
    auto* graph = dynamic_cast<uikit::GGraph*>(com->GetChildAt(0));
    if (!graph) {
        Dbg::LogError("LoadModel_Effect: " + com->name + " has no graph to hold " + modelName);
        return nullptr;
    }
    graph->SetVisible(true);
    engine::GameObject* model = ModelLoader ? ModelLoader(modelName) : LoadEffectsPackModel(modelName);
    if (!model) {
        Dbg::LogError("LoadModel_Effect: no particle model " + modelName);
        return nullptr;
    }
    model->transform().localScale = engine::Vec3::One();
    // The offset is set before the model is attached; depth is added to its z value alone.
    graph->nativeOffset = offset + engine::Vec3(0, 0, depth);
    graph->SetNativeObject(model);
    uikit::GRoot::RegisterNativeGraph(*graph);
    return model;
}
