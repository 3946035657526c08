/*
 * Builds the hidden stage pictures and runs the life of a three-line group. Use hides the lines
 * and starts the countdown, the caller then places and shows those it needs, and UpdateLife ends
 * the countdown, after which the group can be taken again.
 */
#include "game/stage/LineGroup.h"

#include "game/core/GameConfig.h"
#include "game/infra/Dbg.h"
#include "uikit/GComponent.h"
#include "uikit/UIPackage.h"

engine::Handle<uikit::GObject> MakeStagePicture(uikit::GComponent& parent, const std::string& itemName,
                                                const char* who)
{
    auto obj = uikit::UIPackage::CreateObjectFromURL(uikit::UIPackage::GetItemURL("GameStage", itemName));
    if (!obj) {
        Dbg::LogError(std::string(who) + ": no picture " + itemName + " in GameStage");
        return {};
    }
    // The centre serves as the anchor, so SetPosition places the picture's middle; LineDrawer
    // computes segment midpoints and cell centres on that basis.
    obj->SetPivot(0.5f, 0.5f, true);
    obj->SetVisible(false);
    obj->SetTouchable(false);
    return engine::Handle<uikit::GObject>(&parent.AddChild(std::move(obj)));
}

LineGroup::LineGroup(uikit::GComponent& tileCom)
    : line1(MakeStagePicture(tileCom, "连接线", "LineGroup")),
      line2(MakeStagePicture(tileCom, "连接线", "LineGroup")),
      line3(MakeStagePicture(tileCom, "连接线", "LineGroup"))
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
    // Clears what the last user left: a straight link must not show the second and third lines of
    // an earlier two-corner one.
    HideLines();
    lifeTime = GameConfig::LineLifeTime;
    keepVisible = tip;
}

void LineGroup::UpdateLife(float dt)
{
    if (lifeTime <= 0)
        return;
    lifeTime -= dt;
    // A life of 0.01 with dt 0.016 ends at -0.006, which counts as free. A hint's group becomes
    // free in the same way but keeps its lines on show.
    if (lifeTime <= 0 && !keepVisible)
        HideLines();
}

void LineGroup::Reset()
{
    HideLines();
    lifeTime = 0;
}
