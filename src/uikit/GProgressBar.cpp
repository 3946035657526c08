/*
 * Turns a number between a minimum and a maximum into a visible fill and an optional title. The
 * setters, the construction step and the resize handler all end in Update, which writes the title
 * and then either fills the bar child or resizes it. The full width that Update scales is measured
 * in ConstructExtension, so that has to run before a plain bar can show a length.
 */
#include "uikit/GProgressBar.h"

#include <algorithm>
#include <cmath>

#include "uikit/GImage.h"
#include "uikit/GLoader.h"
#include "uikit/GRoot.h"
#include "uikit/UIPackage.h"

namespace uikit {

void GProgressBar::SetMin(double v)
{
    minValue = v;
    Update(current);
}

void GProgressBar::SetMax(double v)
{
    maxValue = v;
    Update(current);
}

void GProgressBar::SetValue(double v)
{
    // A value tween still running would overwrite this value on its next step, so it is stopped
    // first.
    GTween::Kill(this, false, TweenProp::ProgressValue);
    current = v;
    Update(v);
}

GTweener& GProgressBar::TweenValue(double v, float duration)
{
    double shown = current;
    if (auto* running = GTween::IsTweening(this, TweenProp::ProgressValue) ? this : nullptr) {
        (void)running;
        GTween::Kill(this, false, TweenProp::ProgressValue);
    }
    // value() reports the target at once; only the shown value travels. It starts from lastShown,
    // so a tween replaced midway goes on from where the bar stands.
    current = v;
    return GTween::To(static_cast<float>(lastShown), static_cast<float>(v), duration)
        .SetTarget(this, TweenProp::ProgressValue)
        .SetEase(EaseType::Linear)
        .SetUserData(static_cast<int64_t>(shown));
}

void GProgressBar::Update(double shown)
{
    lastShown = shown;
    double range = maxValue - minValue;
    // An empty or inverted range shows as 0 instead of dividing by zero. With min 0, max 200 and
    // 50 shown, the share is 0.25.
    float pct = range > 0 ? static_cast<float>(std::clamp((shown - minValue) / range, 0.0, 1.0)) : 0.0f;
    if (GObject* t = GetChild("title")) {
        char buf[64];
        switch (titleType) {
        case ProgressTitleType::Percent: std::snprintf(buf, sizeof buf, "%d%%", static_cast<int>(std::floor(pct * 100))); break;
        case ProgressTitleType::ValueAndMax:
            std::snprintf(buf, sizeof buf, "%d/%d", static_cast<int>(std::round(shown)), static_cast<int>(std::round(maxValue)));
            break;
        case ProgressTitleType::Value: std::snprintf(buf, sizeof buf, "%d", static_cast<int>(std::round(shown))); break;
        case ProgressTitleType::Max: std::snprintf(buf, sizeof buf, "%d", static_cast<int>(std::round(maxValue))); break;
        }
        t->SetText(buf);
    }
    GObject* bar = GetChild("bar");
    if (!bar)
        return;
    // A filled image shows the share through its fill and keeps its size, so the width code below
    // is skipped.
    if (auto* img = dynamic_cast<GImage*>(bar); img && img->fillMethod() != FillMethod::None) {
        img->SetFillAmount(pct);
        return;
    }
    if (auto* ld = dynamic_cast<GLoader*>(bar); ld && ld->image.fillMethod != FillMethod::None) {
        ld->SetFillAmount(pct);
        return;
    }
    float bw = barMaxWidth * pct;
    // A reversed bar keeps its right edge: with start 10, full width 200 and a share of 0.25, the
    // width is 50 and x becomes 160.
    if (reverse)
        bar->SetPosition(barStartX + barMaxWidth - bw, bar->y());
    bar->SetSize(bw, bar->height());
    bar->SetVisible(bw > 0.5f);
}

void GProgressBar::ConstructExtension()
{
    // Measured before the Update below shrinks the bar, while it still has its designed width.
    if (GObject* bar = GetChild("bar")) {
        barMaxWidth = bar->width();
        barMaxHeight = bar->height();
        barStartX = bar->x();
    }
    if (packageItem && packageItem->desc) {
        const auto& a = packageItem->desc->extAttrs;
        minValue = a.Float("min", 0);
        maxValue = a.Float("max", 100);
        current = a.Float("value", 50);
        reverse = a.Bool("reverse");
        auto t = a.Get("titleType", "percent");
        titleType = t == "valueAndMax" ? ProgressTitleType::ValueAndMax
                    : t == "value"     ? ProgressTitleType::Value
                    : t == "max"       ? ProgressTitleType::Max
                                       : ProgressTitleType::Percent;
    }
    Update(current);
}

void GProgressBar::HandleSizeChanged()
{
    float before = w - lastW;
    GComponent::HandleSizeChanged();
    // The bar's full width follows the bar's own relations.
    if (GObject* bar = GetChild("bar"); bar && before != 0 && bar->relations().Has(RelationType::Width))
        barMaxWidth += before;
    // Shows lastShown, not current, so a resize in the middle of a tween does not jump to the
    // target.
    Update(lastShown);
}

}  // namespace uikit
