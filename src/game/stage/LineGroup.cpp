#include "game/stage/LineGroup.h"

#include "game/core/GameConfig.h"
#include "game/infra/Dbg.h"
#include "uikit/GComponent.h"
#include "uikit/UIPackage.h"

namespace {

engine::Handle<uikit::GObject> MakeLine(uikit::GComponent& parent)
{
    auto obj = uikit::UIPackage::CreateObjectFromURL(uikit::UIPackage::GetItemURL("GameStage", "连接线"));
    if (!obj) {
        Dbg::LogError("LineGroup: no line image 连接线 in GameStage");
        return {};
    }
    obj->SetPivot(0.5f, 0.5f, true);
    obj->SetVisible(false);
    obj->SetTouchable(false);
    return engine::Handle<uikit::GObject>(&parent.AddChild(std::move(obj)));
}

}  // namespace

LineGroup::LineGroup(uikit::GComponent& tileCom)
    : line1(MakeLine(tileCom)), line2(MakeLine(tileCom)), line3(MakeLine(tileCom))
{
}

void LineGroup::HideLines()
{
    for (auto* l : {line1.Get(), line2.Get(), line3.Get()})
        if (l)
            l->SetVisible(false);
}

void LineGroup::Use(bool tip)
{
    HideLines();
    lifeTime = GameConfig::LineLifeTime;
    keepVisible = tip;
}

void LineGroup::UpdateLife(float dt)
{
    if (lifeTime <= 0)
        return;
    lifeTime -= dt;
    if (lifeTime <= 0 && !keepVisible)
        HideLines();
}

void LineGroup::Reset()
{
    HideLines();
    lifeTime = 0;
}
