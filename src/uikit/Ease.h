// The standard easing curves, mapping progress 0..1 to eased progress.
#pragma once

#include <string>

namespace uikit {

enum class EaseType : int {
    Linear = 0,
    SineIn = 1, SineOut = 2, SineInOut = 3,
    QuadIn = 4, QuadOut = 5, QuadInOut = 6,
    CubicIn = 7, CubicOut = 8, CubicInOut = 9,
    QuartIn = 10, QuartOut = 11, QuartInOut = 12,
    QuintIn = 13, QuintOut = 14, QuintInOut = 15,
    ExpoIn = 16, ExpoOut = 17, ExpoInOut = 18,
    BackIn = 19, BackOut = 20, BackInOut = 21,
    ElasticIn = 22, ElasticOut = 23, ElasticInOut = 24,
    BounceIn = 25, BounceOut = 26, BounceInOut = 27,
};

float Evaluate(EaseType ease, float t);
// "Quad.Out", "Linear", "Back.InOut"; false when the name is unknown.
bool ParseEase(const std::string& name, EaseType& out);

}  // namespace uikit
