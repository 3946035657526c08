// The error a table raises when it cannot be read: missing, undecipherable, malformed, a field
// of the wrong type or a repeated id. The message names the table (and record and field).
#pragma once

#include <stdexcept>
#include <string>

class ConfigError : public std::runtime_error {
public:
    explicit ConfigError(const std::string& message) : std::runtime_error(message) {}
};
