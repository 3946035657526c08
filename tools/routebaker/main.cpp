// vossik-routebaker: bakes routes for the motion paths. It reads a route description (JSON):
//   {"name": "Arc", "target": [x, y, z],            (target optional)
//    "units": [{"kind": "straight" | "bezier", "invert": false, "detail": 1, "multiplier": 1,
//               "segmentDetail": [2, 4],             (optional, one per segment)
//               "waypoints": [{"pos": [x, y, z], "controls": [[x, y, z], ...]}, ...]}]}
// samples every unit's waypoint path (a unit ends with "_invert" semantics through "invert"),
// joins the units in order and writes <out-dir>/<name>.txt, the file PathLoader reads from
// "Jsons/<name>". A unit with fewer than two waypoints is refused, as in the editor.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "game/paths/PathInfo.h"

using nlohmann::json;
using engine::Vec3;

namespace {

Vec3 P(const json& a) { return {a.at(0).get<float>(), a.at(1).get<float>(), a.size() > 2 ? a.at(2).get<float>() : 0.0f}; }

std::vector<Vec3> SampleUnit(const json& u)
{
    const auto& wps = u.at("waypoints");
    if (wps.size() < 2)
        throw std::runtime_error("Not enough waypoints placed - minimum is 2. Cancelling.");
    const bool bezier = u.value("kind", "straight") == "bezier";
    const float detail = u.value("detail", 1.0f);
    const int multiplier = u.value("multiplier", 1);
    const json segmentDetail = u.value("segmentDetail", json::array());
    std::vector<Vec3> out;
    for (size_t i = 1; i < wps.size(); ++i) {
        const float d = i - 1 < segmentDetail.size() ? segmentDetail[i - 1].get<float>() : detail;
        const Vec3 from = P(wps[i - 1].at("pos")), to = P(wps[i].at("pos"));
        std::vector<Vec3> seg;
        if (bezier) {
            std::vector<Vec3> controls;
            for (const json& c : wps[i - 1].value("controls", json::array()))
                controls.push_back(P(c));
            seg = PathMaker::SampleBezier(from, controls, to, d, multiplier);
        } else {
            seg = PathMaker::SampleStraight(from, to, d, multiplier);
        }
        out.insert(out.end(), seg.begin(), seg.end());
    }
    out.push_back(P(wps.back().at("pos")));
    if (u.value("invert", false))
        std::reverse(out.begin(), out.end());
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: vossik-routebaker ROUTE.json OUT-DIR\n");
        return 2;
    }
    try {
        std::ifstream in(argv[1]);
        if (!in)
            throw std::runtime_error(std::string("cannot read ") + argv[1]);
        std::stringstream ss;
        ss << in.rdbuf();
        const json j = json::parse(ss.str());
        const std::string name = j.at("name").get<std::string>();
        if (name.empty() || name.find_first_of("/\\") != std::string::npos || name.find("..") != std::string::npos)
            throw std::runtime_error("a route name is a plain file name, not '" + name + "'");
        std::vector<Vec3> points;
        for (const json& u : j.at("units")) {
            auto unit = SampleUnit(u);
            points.insert(points.end(), unit.begin(), unit.end());
        }
        std::optional<Vec3> target;
        if (j.contains("target"))
            target = P(j.at("target"));
        const PathMaker::PathInfo info = PathMaker::SpawnWayPoints(name, points, target);
        std::filesystem::create_directories(argv[2]);
        const auto file = std::filesystem::path(argv[2]) / (name + ".txt");
        std::ofstream out(file, std::ios::binary);
        out << PathMaker::ToJson(info);
        if (!out)
            throw std::runtime_error("cannot write " + file.string());
        std::printf("%s: %zu points, length %.3f\n", file.c_str(), info.waypoints.size(), info.totalDist);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vossik-routebaker: %s\n", e.what());
        return 1;
    }
}
