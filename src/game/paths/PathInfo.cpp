/*
 * Turns sampled points into routes, and routes into JSON text and back. When authoring,
 * SampleStraight or SampleBezier produces points, SpawnWayPoints measures them and stamps their
 * progress, and ToJson writes the result, which FromJson reads again. GetPoint, GetCurved and
 * SmoothCurve are separate curve helpers on plain point lists.
 */
#include "game/paths/PathInfo.h"
#include "engine/JsonDepth.h"

#include <cmath>

#include <nlohmann/json.hpp>

namespace PathMaker {
namespace {

using nlohmann::json;
using engine::Vec3;

json V(Vec3 v) { return json{{"x", v.x}, {"y", v.y}, {"z", v.z}}; }
// A missing x or y throws, which FromJson turns into its error; a missing z reads as 0.
Vec3 V(const json& j) { return {j.at("x").get<float>(), j.at("y").get<float>(), j.value("z", 0.0f)}; }
Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }

}  // namespace

std::string ToJson(const PathInfo& info)
{
    json w = json::array();
    for (const Waypoint& p : info.waypoints)
        w.push_back({{"progress", p.progress}, {"pos", V(p.pos)}});
    return json{{"name", info.name},
                {"totalDist", info.totalDist},
                {"waypoints", w},
                {"endpoint", V(info.endpoint)},
                {"targetPoint", V(info.targetPoint)}}
        .dump(1);
}

std::optional<PathInfo> FromJson(const std::string& text, std::string& error)
{
    if (jsondepth::TooDeep(text)) {
        error = "nested too deeply";
        return std::nullopt;
    }
    try {
        const json j = json::parse(text);
        PathInfo info;
        info.name = j.at("name").get<std::string>();
        info.totalDist = j.at("totalDist").get<float>();
        for (const json& w : j.at("waypoints"))
            info.waypoints.push_back({w.at("progress").get<float>(), V(w.at("pos"))});
        info.endpoint = V(j.at("endpoint"));
        info.targetPoint = V(j.at("targetPoint"));
        // PathMove takes the first and last waypoint unchecked, so an empty list must be refused
        // here.
        if (info.waypoints.empty())
            throw std::runtime_error("a route needs at least one waypoint");
        return info;
    } catch (const std::exception& e) {
        error = e.what();
        return std::nullopt;
    }
}

// n may be fractional: detail 2.5 gives t = 0, 0.4 and 0.8, and t reaches 1 only when n is whole.
// An n of 0 or less returns from alone, which also avoids dividing by zero.
std::vector<Vec3> SampleStraight(Vec3 from, Vec3 to, float detail, int multiplier)
{
    std::vector<Vec3> out;
    const float n = static_cast<float>(multiplier) * detail;
    if (n <= 0)
        return {from};
    for (int g = 0; static_cast<float>(g) <= n; ++g)
        out.push_back(Lerp(from, to, static_cast<float>(g) / n));
    return out;
}

// pts is a copy used as work space. Each pass blends neighbours and drops the last point until one
// is left: x values 0, 10, 40 at t = 0.5 become 5, 25 and then 15.
Vec3 DeCasteljau(std::vector<Vec3> pts, float t)
{
    if (pts.empty())
        return {};
    while (pts.size() > 1) {
        for (size_t k = 0; k + 1 < pts.size(); ++k)
            pts[k] = pts[k] + (pts[k + 1] - pts[k]) * t;
        pts.pop_back();
    }
    return pts[0];
}

std::vector<Vec3> SampleBezier(Vec3 from, const std::vector<Vec3>& controls, Vec3 to, float detail, int multiplier)
{
    std::vector<Vec3> polygon{from};
    polygon.insert(polygon.end(), controls.begin(), controls.end());
    polygon.push_back(to);
    const float n = static_cast<float>(multiplier) * detail;
    if (n <= 0)
        return {from};
    std::vector<Vec3> out;
    for (int i = 0; static_cast<float>(i) <= n; ++i)
        out.push_back(DeCasteljau(polygon, static_cast<float>(i) / n));
    return out;
}

float GetPathLength(const std::vector<Vec3>& points)
{
    float d = 0;
    for (size_t i = 1; i < points.size(); ++i)
        d += (points[i] - points[i - 1]).Length();
    return d;
}

// Points at x = 2, 5 and 12 have length 10 and get progress 0, 0.3 and 1 at positions 0, 3 and 10.
// An empty list gives a route without waypoints, which FromJson would refuse.
PathInfo SpawnWayPoints(const std::string& name, const std::vector<Vec3>& points, std::optional<Vec3> target)
{
    PathInfo info;
    info.name = name;
    info.totalDist = GetPathLength(points);
    if (points.empty())
        return info;
    float d = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        if (i > 0)
            d += (points[i] - points[i - 1]).Length();
        // When all points coincide there is no length to divide by: the last gets 1, the others 0.
        const float progress = info.totalDist > 0 ? d / info.totalDist : (i + 1 == points.size() ? 1.0f : 0.0f);
        info.waypoints.push_back({progress, points[i] - points[0]});
    }
    info.endpoint = info.waypoints.back().pos;
    info.targetPoint = target ? *target : info.endpoint;
    return info;
}

// Four neighbouring points shape a segment, which runs between the middle two. With 6 points and t
// = 0.5, u = 1.5, so c = 1 and s = 0.5: the segment from p[2] to p[3]. t must not be negative, or
// c would index before the list; at t = 1 the cap on c keeps the last segment, with s = 1.
Vec3 GetPoint(const std::vector<Vec3>& p, float t)
{
    const int count = static_cast<int>(p.size());
    if (count < 4)
        return p.empty() ? Vec3{} : p.front();
    const float u = static_cast<float>(count - 3) * t;
    const int c = std::min(static_cast<int>(std::floor(u)), count - 4);
    const float s = u - static_cast<float>(c);
    const Vec3 P0 = p[static_cast<size_t>(c)], P1 = p[static_cast<size_t>(c + 1)], P2 = p[static_cast<size_t>(c + 2)],
               P3 = p[static_cast<size_t>(c + 3)];
    return ((P0 * -1 + P1 * 3 - P2 * 3 + P3) * (s * s * s) + (P0 * 2 - P1 * 5 + P2 * 4 - P3) * (s * s) +
            (P0 * -1 + P2) * s + P1 * 2) *
           0.5f;
}

std::vector<Vec3> GetCurved(const std::vector<Vec3>& points)
{
    if (points.size() < 2)
        return points;
    // The spline does not run through its outermost points, so one is added at either end to make
    // it span the whole list. 3 points become 5, giving 2 segments and 51 samples.
    std::vector<Vec3> padded{points[1]};
    padded.insert(padded.end(), points.begin(), points.end());
    padded.push_back(points.back());
    const int steps = static_cast<int>(points.size() + 2) * 10;
    std::vector<Vec3> out;
    for (int i = 0; i <= steps; ++i)
        out.push_back(GetPoint(padded, static_cast<float>(i) / static_cast<float>(steps)));
    return out;
}

// The count is truncated: factor 1.5 on 3 points gives 4 samples, at t = 0, 1/3, 2/3 and 1. A
// single sample is taken at t = 0, since n - 1 would be a zero divisor.
std::vector<Vec3> SmoothCurve(const std::vector<Vec3>& points, float factor)
{
    const float f = factor < 2 ? std::max(factor, 1.0f) : factor;
    const int n = static_cast<int>(f * static_cast<float>(points.size()));
    std::vector<Vec3> out;
    for (int i = 0; i < n; ++i)
        out.push_back(DeCasteljau(points, n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f));
    return out;
}

}  // namespace PathMaker
