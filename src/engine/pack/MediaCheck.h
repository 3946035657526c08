// Checks that a picture or a sound is whole and well formed before anything decodes it: a
// truncated or damaged file is refused here with its reason, so no decoder ever sees it. Used by
// the engine before it decodes and by the pack tool's check. No SDL. Thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace mediacheck {

// The largest picture the game decodes, in pixels a side.
inline constexpr uint32_t kMaxPictureSide = 8192;

// A PNG: the signature, every chunk in bounds with its checksum, a sound header, the palette a
// palette picture needs, and image data that inflates to exactly the rows the header promises
// (each with a known filter) followed by the end chunk. False with the reason otherwise.
bool CheckPicture(const uint8_t* data, size_t size, std::string& error);

// A WAV (RIFF chunks in bounds, a PCM or float format chunk and a data chunk) or an Ogg stream
// (pages with their checksums, a Vorbis first packet, a last page that ends the stream).
bool CheckSound(const uint8_t* data, size_t size, std::string& error);

}  // namespace mediacheck
