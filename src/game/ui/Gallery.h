// The screen gallery: one PNG per component of the UI packages, made with its default pages,
// at 1080 × 1920 and at the 9:21 and 3:4 extremes, to check the look. Objects that reach out of
// the screen are reported. Runs headless in a world of its own.
#pragma once

#include <string>

namespace gallery {
// Writes DIR/<aspect>/<Package>_<Component>.png; returns the process exit code.
int Run(const std::string& dir);
}
