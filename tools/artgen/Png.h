// PNG encoding for generated art: true colour (RGB when opaque, RGBA otherwise) or a 256-colour
// palette chosen by median cut and refined by k-means, which keeps flat-shaded art a few times
// smaller with no visible change. Pure functions; safe to call from several threads at once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Raster.h"

namespace artgen {

enum class PngMode : int32_t { Truecolor = 0, Indexed = 1 };

std::vector<uint8_t> EncodePng(const Image& img, PngMode mode);
// Writes bytes to a file (creating parent folders); throws std::runtime_error naming the path.
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

// Palette reduction used by the indexed mode, exposed for tests: returns one palette index per
// pixel and fills `palette` with straight RGBA entries (at most 256).
std::vector<uint8_t> Quantize(const std::vector<uint8_t>& rgba, std::vector<uint8_t>& palette);

}  // namespace artgen
