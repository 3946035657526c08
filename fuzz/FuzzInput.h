// The input of a fuzz target as text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzzing {

inline std::string Text(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

}  // namespace fuzzing
