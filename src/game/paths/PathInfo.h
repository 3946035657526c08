// Baked routes: progress-stamped points relative to the route's first point, as the route
// baking tool writes them (UTF-8 JSON, one route per file, resource "Jsons/<name>") and
// PathLoader reads them. Plain records; the sampling and baking rules are here too, shared by
// the tool and the tests. No state.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace PathMaker {

struct Waypoint {
    float progress = 0;  // cumulative distance ÷ totalDist: 0 first, 1 last
    engine::Vec3 pos;    // relative to the first sampled point
};

struct PathInfo {
    std::string name;
    float totalDist = 0;
    std::vector<Waypoint> waypoints;
    engine::Vec3 endpoint;
    engine::Vec3 targetPoint;
};

// JSON text of a route and back; nullopt (with error) for a malformed text.
std::string ToJson(const PathInfo& info);
std::optional<PathInfo> FromJson(const std::string& text, std::string& error);

// --- sampling (authoring) ---
// Lerp(from, to, g ÷ n) for g = 0 … n, n = multiplier × detail.
std::vector<engine::Vec3> SampleStraight(engine::Vec3 from, engine::Vec3 to, float detail, int multiplier = 1);
// de Casteljau over [from, controls…, to] at t = i ÷ n, i = 0 … n.
std::vector<engine::Vec3> SampleBezier(engine::Vec3 from, const std::vector<engine::Vec3>& controls, engine::Vec3 to,
                                       float detail, int multiplier = 1);
// The point of the de Casteljau curve of the whole list at t.
engine::Vec3 DeCasteljau(std::vector<engine::Vec3> points, float t);
float GetPathLength(const std::vector<engine::Vec3>& points);
// The route of sampled points: progress by cumulative distance, positions relative to the first.
// target: the world position of the route's target when baking had one, else the endpoint.
PathInfo SpawnWayPoints(const std::string& name, const std::vector<engine::Vec3>& points,
                        std::optional<engine::Vec3> target = std::nullopt);
// A uniform Catmull-Rom spline through p at t (p needs at least four points).
engine::Vec3 GetPoint(const std::vector<engine::Vec3>& p, float t);
// The padded spline through points, (length + 2) × 10 + 1 samples (for drawing).
std::vector<engine::Vec3> GetCurved(const std::vector<engine::Vec3>& points);
// max(factor, 1 when factor < 2) × count points of the curve of the whole list, t from 0 to 1.
std::vector<engine::Vec3> SmoothCurve(const std::vector<engine::Vec3>& points, float factor);

// The path helpers under the name the authoring side knows them by (PathMaker::Utils::…).
namespace Utils {
using PathMaker::GetCurved;
using PathMaker::GetPathLength;
using PathMaker::GetPoint;
using PathMaker::SmoothCurve;
using PathMaker::SpawnWayPoints;
}  // namespace Utils

}  // namespace PathMaker
