// A small offline synthesiser for the game's sounds: additive and FM tones with envelopes and
// pitch glides, filtered noise, a plate-like reverb, and a music sequencer whose loop wraps its
// tails round to the start so it repeats without a seam. Pure functions on float buffers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace soundgen {

constexpr int SampleRate = 22050;

using Buffer = std::vector<float>;

// Frequency of a note name such as "C4", "F#5", "Bb3" (A4 = 440 Hz); throws on a bad name.
float NoteFrequency(const std::string& name);

// One voice of a sound recipe (see content/sounds/README.md for the fields), mixed into `out`
// starting at `offset` seconds.
void RenderVoice(const nlohmann::json& voice, Buffer& out, float offset, uint32_t seed);

// Schroeder-style reverb: `mix` of wet signal, `room` 0..1 for the tail length.
void Reverb(Buffer& buf, float mix, float room);

// Scales to the given peak (linear, < 1) and fades the last milliseconds to silence.
void Normalize(Buffer& buf, float peak);

// A whole one-shot sound from its recipe.
Buffer RenderSound(const nlohmann::json& recipe);

// The music loop: exactly `bars` bars at `tempo`, its reverb and release tails folded back into
// the start so the last sample runs on into the first.
Buffer RenderMusic(const nlohmann::json& recipe);

}  // namespace soundgen
