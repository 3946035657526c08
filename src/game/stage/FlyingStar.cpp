#include "game/stage/FlyingStar.h"

#include "engine/Random.h"
#include "game/core/GameConfig.h"
#include "game/infra/Dbg.h"
#include "game/level/GameManager.h"
#include "game/ui/bindings/GameStage/GameStageBinder.h"
#include "uikit/UIPackage.h"

using namespace GameStage;

FlyingStar::FlyingStar(uikit::GComponent& tileCom)
{
    auto obj = uikit::UIPackage::CreateObjectFromURL(uikit::UIPackage::GetItemURL("Menu", "星星"));
    if (!obj) {
        Dbg::LogError("FlyingStar: no star image 星星 in Menu");
        return;
    }
    obj->SetSize(60, 56);
    obj->SetPivot(0.5f, 0.5f, true);
    obj->SetVisible(false);
    obj->SetTouchable(false);
    StarImg = engine::Handle<uikit::GObject>(&tileCom.AddChild(std::move(obj)));
}

float FlyingStar::Fly(engine::Vec2 from, engine::Vec2 to, float duration, bool scores)
{
    uikit::GObject* img = StarImg.Get();
    if (!img) {
        flying = false;
        return 0;
    }
    // A star freed by Reset() may still be under way: that flight lands (and scores) first.
    uikit::GTween::Kill(img, true);
    flying = true;
    img->SetPosition(from);
    // A star from a cleared tile waits on its cell; the timer's stars come one after another
    // and would pile up over the time while they wait, so they show once they move.
    img->SetVisible(scores);
    // Reset() may have hidden and freed the star meanwhile: the arrival still scores.
    img->TweenMove(to, duration)
        .SetDelay(GameConfig::StarStayTime)
        .SetEase(uikit::EaseType::Linear)
        .OnUpdate([this, scores](uikit::GTweener&) {
            if (auto* i = StarImg.Get(); i && !scores && flying && !i->visible())
                i->SetVisible(true);
        })
        .OnComplete([this, scores] {
            if (auto* i = StarImg.Get())
                i->SetVisible(false);
            flying = false;
            if (scores)
                GameManager::Instance().OnGetScore(1, 0.1f);
        });
    return duration;
}

namespace {
engine::Vec2 BarTarget(GUI_StageTopCom& topCom, const uikit::GObject& space)
{
    return topCom.m_StarProgress->m_Star3->m_CenterPos->TransformPoint({0, 0}, &space);
}
}  // namespace

float FlyingStar::StartFly(GUI_StageTopCom& topCom, GUI_TileItemCom& item)
{
    uikit::GObject* img = StarImg.Get();
    if (!img || !img->parent())
        return 0;
    const engine::Vec2 from = item.m_Pos->TransformPoint({0, 0}, img->parent());
    const engine::Vec2 to = BarTarget(topCom, *img->parent());
    return Fly(from, to, (to - from).Length() / GameConfig::StarFlySpeed, true);
}

float FlyingStar::StartFly(GUI_TileItemCom& item)
{
    uikit::GObject* img = StarImg.Get();
    if (!img || !img->parent())
        return 0;
    const engine::Vec2 at = item.m_Pos->TransformPoint({0, 0}, img->parent());
    return Fly(at, at, 0.01f, true);
}

float FlyingStar::StartFly(GUI_StageTopCom& topCom, const uikit::GObject& source)
{
    uikit::GObject* img = StarImg.Get();
    if (!img || !img->parent())
        return GameConfig::StarStayTime;
    const engine::Vec2 offset{static_cast<float>(engine::RandomRange(-50, 50)),
                              static_cast<float>(engine::RandomRange(-20, 20))};
    const engine::Vec2 from = source.TransformPoint(offset, img->parent());
    const engine::Vec2 to = BarTarget(topCom, *img->parent());
    return Fly(from, to, (to - from).Length() / GameConfig::StarFlySpeed, false) + GameConfig::StarStayTime;
}

void FlyingStar::Reset()
{
    if (auto* i = StarImg.Get())
        i->SetVisible(false);
    flying = false;
}
