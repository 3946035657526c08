/*
 * Maps linear progress to eased progress and turns dotted names such as "Cubic.Out" into ease
 * values. Evaluate settles both ends itself and then picks a formula, using the power and bounce
 * helpers for those families. ParseEase computes the enum value from positions, so its family
 * table and the order of EaseType must change together.
 */
#include "uikit/Ease.h"

#include <cmath>
#include <numbers>

namespace uikit {
namespace {
constexpr float Pi = std::numbers::pi_v<float>;

// Four parabolas, each shifted to the middle of its arc and raised so that neighbours meet. For t
// = 0.5 the second applies: t becomes about -0.045 and the result is 0.015625 + 0.75 = 0.765625.
float BounceOut(float t)
{
    if (t < 1 / 2.75f)
        return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

float PowIn(float t, int p) { return std::pow(t, static_cast<float>(p)); }
float PowOut(float t, int p) { return 1 - std::pow(1 - t, static_cast<float>(p)); }
// Two half-size curves that meet at 0.5: with p = 2, t = 0.25 gives 0.125 and t = 0.75 gives
// 0.875.
float PowInOut(float t, int p)
{
    return t < 0.5f ? std::pow(2 * t, static_cast<float>(p)) / 2 : 1 - std::pow(-2 * t + 2, static_cast<float>(p)) / 2;
}
}  // namespace

float Evaluate(EaseType ease, float t)
{
    // Returning exact ends matters because some formulas miss them: ExpoIn at 0 would give 2^-10,
    // about 0.001. Between the ends the result may leave 0..1, as BackIn does at t = 0.5 with
    // about -0.088.
    if (t <= 0)
        return 0;
    if (t >= 1)
        return 1;
    constexpr float c1 = 1.70158f;
    constexpr float c2 = c1 * 1.525f;
    constexpr float c3 = c1 + 1;
    // Sets the elastic wave's period: the angle uses t * 10, so one swing takes 0.3 of the run.
    // With c5 and t * 20 it takes 0.225.
    constexpr float c4 = 2 * Pi / 3;
    constexpr float c5 = 2 * Pi / 4.5f;
    switch (ease) {
    case EaseType::Linear: return t;
    case EaseType::SineIn: return 1 - std::cos(t * Pi / 2);
    case EaseType::SineOut: return std::sin(t * Pi / 2);
    case EaseType::SineInOut: return -(std::cos(Pi * t) - 1) / 2;
    case EaseType::QuadIn: return PowIn(t, 2);
    case EaseType::QuadOut: return PowOut(t, 2);
    case EaseType::QuadInOut: return PowInOut(t, 2);
    case EaseType::CubicIn: return PowIn(t, 3);
    case EaseType::CubicOut: return PowOut(t, 3);
    case EaseType::CubicInOut: return PowInOut(t, 3);
    case EaseType::QuartIn: return PowIn(t, 4);
    case EaseType::QuartOut: return PowOut(t, 4);
    case EaseType::QuartInOut: return PowInOut(t, 4);
    case EaseType::QuintIn: return PowIn(t, 5);
    case EaseType::QuintOut: return PowOut(t, 5);
    case EaseType::QuintInOut: return PowInOut(t, 5);
    case EaseType::ExpoIn: return std::pow(2.0f, 10 * t - 10);
    case EaseType::ExpoOut: return 1 - std::pow(2.0f, -10 * t);
    case EaseType::ExpoInOut:
        return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
    case EaseType::BackIn: return c3 * t * t * t - c1 * t * t;
    case EaseType::BackOut: return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
    case EaseType::BackInOut:
        return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((c2 + 1) * 2 * t - c2)) / 2
                        : (std::pow(2 * t - 2, 2.0f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
    case EaseType::ElasticIn: return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * c4);
    case EaseType::ElasticOut: return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * c4) + 1;
    case EaseType::ElasticInOut:
        return t < 0.5f ? -(std::pow(2.0f, 20 * t - 10) * std::sin((20 * t - 11.125f) * c5)) / 2
                        : (std::pow(2.0f, -20 * t + 10) * std::sin((20 * t - 11.125f) * c5)) / 2 + 1;
    case EaseType::BounceIn: return 1 - BounceOut(1 - t);
    case EaseType::BounceOut: return BounceOut(t);
    case EaseType::BounceInOut: return t < 0.5f ? (1 - BounceOut(1 - 2 * t)) / 2 : (1 + BounceOut(2 * t - 1)) / 2;
    }
    // Reached when the value matches none of the cases, which then behaves as linear.
    return t;
}

bool ParseEase(const std::string& name, EaseType& out)
{
    static const char* const families[] = {"Sine", "Quad", "Cubic", "Quart", "Quint", "Expo", "Back", "Elastic", "Bounce"};
    if (name == "Linear") {
        out = EaseType::Linear;
        return true;
    }
    for (int f = 0; f < 9; ++f) {
        const std::string fam = families[f];
        // A test for the prefix including its dot, so a bare "Sine" matches no family.
        if (name.rfind(fam + ".", 0) != 0)
            continue;
        const std::string kind = name.substr(fam.size() + 1);
        int k = kind == "In" ? 0 : kind == "Out" ? 1 : kind == "InOut" ? 2 : -1;
        // The family is already settled, so an unknown kind ends the search; out keeps its old
        // value on failure.
        if (k < 0)
            return false;
        // Each family takes three consecutive values from 1 on: "Cubic.Out" has f = 2 and k = 1,
        // giving 1 + 6 + 1 = 8.
        out = static_cast<EaseType>(1 + f * 3 + k);
        return true;
    }
    return false;
}

}  // namespace uikit
