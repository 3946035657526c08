// A 2-D affine map, the placement every draw call takes. Coordinates are y-down (screen
// convention); a positive rotation turns clockwise as seen on the screen.
#pragma once

#include <cmath>

#include "engine/Math.h"

namespace engine {

struct Affine2D {
    // x' = a·x + c·y + tx,  y' = b·x + d·y + ty
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, tx = 0.0f, ty = 0.0f;

    static constexpr Affine2D Identity() { return {}; }
    static constexpr Affine2D Translate(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
    static constexpr Affine2D Scale(Vec2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
    static Affine2D Rotate(float degrees)
    {
        const float r = degrees * 3.14159265358979f / 180.0f;
        const float cs = std::cos(r), sn = std::sin(r);
        return {cs, sn, -sn, cs, 0, 0};
    }
    // Placement of a box in its parent: the local point `pivot` lands on `position`; the box is
    // scaled and then rotated about that point. Equivalent to T(position)·R·S·T(−pivot).
    static Affine2D FromPlacement(Vec2 position, Vec2 pivot, Vec2 scale, float rotationDegrees)
    {
        return Translate(position) * Rotate(rotationDegrees) * Scale(scale) * Translate({-pivot.x, -pivot.y});
    }

    // (this · o) maps a point by o first, then by this.
    constexpr Affine2D operator*(const Affine2D& o) const
    {
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    constexpr Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // Maps a direction (no translation).
    constexpr Vec2 ApplyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    constexpr float Determinant() const { return a * d - b * c; }
    // The inverse map; the identity when this map is singular.
    Affine2D Inverse() const
    {
        const float det = Determinant();
        if (std::fabs(det) < 1e-12f)
            return {};
        const float id = 1.0f / det;
        return {d * id, -b * id, -c * id, a * id, (c * ty - d * tx) * id, (b * tx - a * ty) * id};
    }
    // The average length a unit is stretched to (for choosing a text's raster size).
    float UniformScale() const { return std::sqrt(std::fabs(Determinant())); }
    bool IsAxisAligned() const { return std::fabs(b) < 1e-6f && std::fabs(c) < 1e-6f; }
};

}  // namespace engine
