// Writing synthesised sounds: 16-bit mono WAV, or Ogg Vorbis for the long music loop.
// Throws std::runtime_error naming the file on failure.
#pragma once

#include <string>

#include "Synth.h"

namespace soundgen {

void WriteWav(const std::string& path, const Buffer& buf);
// `quality` is the Vorbis VBR quality, -0.1 .. 1.0.
void WriteOgg(const std::string& path, const Buffer& buf, float quality);

}  // namespace soundgen
