// A progress bar: min, max and value shown by its "bar" child (its width, or its fill amount
// when the bar is a filled image or loader) and an optional "title" text; the value can be
// tweened.
#pragma once

#include "uikit/GComponent.h"
#include "uikit/Relations.h"

namespace uikit {

enum class ProgressTitleType : int { Percent = 0, ValueAndMax = 1, Value = 2, Max = 3 };

class GProgressBar : public GComponent {
public:
    ObjectKind Kind() const override { return ObjectKind::ProgressBar; }
    double min() const { return minValue; }
    double max() const { return maxValue; }
    double value() const { return current; }
    void SetMin(double v);
    void SetMax(double v);
    void SetValue(double v);
    // Tweens from the shown value to v; a running value tween is replaced.
    GTweener& TweenValue(double v, float duration);
    ProgressTitleType titleType = ProgressTitleType::Percent;
    bool reverse = false;

    void ConstructExtension() override;
    // Shows a value without changing value() (tweens call it).
    void Update(double shown);

protected:
    void HandleSizeChanged() override;

private:
    double minValue = 0, maxValue = 100, current = 50, lastShown = 50;
    float barMaxWidth = 0, barStartX = 0;
    float barMaxHeight = 0;
};

}  // namespace uikit
