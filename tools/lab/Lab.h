// The level lab's commands as functions from a JSON request to a JSON answer, over the same
// board rules the game runs (vossik_boardrules). vossik-lab reads the request on stdin and
// writes the answer on stdout; tests call these directly. A bad request throws LabError.
#pragma once

#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace lab {

using Json = nlohmann::json;

class LabError : public std::runtime_error {
public:
    explicit LabError(const std::string& m) : std::runtime_error(m) {}
};

Json Judge(const Json& request);
Json Check(const Json& request);
Json Shift(const Json& request);
Json Schedule(const Json& request);
Json Solve(const Json& request);
Json Validate(const Json& request);
// The table with each level's time, bomb time, stars and revive time set from the plays.
Json Tune(const Json& request);
// The designer's page: an SVG document, as a JSON string.
Json Report(const Json& request);

// The --help text: commands and the JSON shapes.
const char* HelpText();

}  // namespace lab
