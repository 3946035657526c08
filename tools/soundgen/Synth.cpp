/*
 * Renders JSON recipes to float samples by adding voices into one shared buffer that grows as
 * needed. A voice is either filtered noise or a sum of sine partials, shaped by a common envelope.
 * One-shot sounds and the music loop both mix their voices first, then add reverb, bring the
 * buffer to its final length and scale it to the peak. That order matters, since reverb lengthens
 * the buffer and the peak must be measured on what is kept. Noise seeds are counted up from a
 * fixed start, so a recipe renders the same way again.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace soundgen {

namespace {

constexpr float TwoPi = 2.0f * static_cast<float>(M_PI);

// A xorshift generator giving values from -1 to 1. A state of zero would stay zero, so it must
// start from something else.
struct Noise {
    uint32_t state;
    float Next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state) / 2147483648.0f - 1.0f;
    }
};

// Attack (linear), then exponential decay towards `sustain`, and a linear release over the last
// `release` seconds of the voice.
float Envelope(float t, float length, float attack, float decay, float sustain, float release)
{
    if (t < 0 || t >= length) return 0;
    // Both branches meet at 1 when t equals attack, so there is no click. An attack of 0 never
    // takes the dividing branch. With sustain 0, the level falls to about 0.37 one `decay` after
    // the attack.
    float e = t < attack ? t / attack : sustain + (1 - sustain) * std::exp(-(t - attack) / std::max(decay, 1e-4f));
    float tail = length - t;
    // The release scales whatever level the decay has reached, and a release of 0 skips the
    // division because tail is above 0 here.
    if (tail < release) e *= tail / release;
    return e;
}

// Lets a recipe give a pitch as a note name or as plain hertz.
float Freq(const nlohmann::json& v, const char* key, float fallback)
{
    if (!v.contains(key)) return fallback;
    const auto& f = v.at(key);
    return f.is_string() ? NoteFrequency(f.get<std::string>()) : f.get<float>();
}

}  // namespace

float NoteFrequency(const std::string& name)
{
    static const int semis[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') throw std::invalid_argument("bad note name \"" + name + "\"");
    int semi = semis[name[0] - 'A'];
    size_t i = 1;
    if (name[i] == '#') { ++semi; ++i; }
    else if (name[i] == 'b') { --semi; ++i; }
    // "C#" passes the length test above but has nothing left for the octave, so it is refused
    // here.
    if (i >= name.size()) throw std::invalid_argument("note name without octave \"" + name + "\"");
    int octave = std::stoi(name.substr(i));
    // Note numbers put A4 at 69. "Bb3" gives semi 10 and (3 + 1) * 12 + 10 = 58, which is 11
    // semitones below A4, about 233.1 Hz.
    int midi = (octave + 1) * 12 + semi;
    return 440.0f * std::pow(2.0f, (midi - 69) / 12.0f);
}

// Adds to what `out` already holds and lengthens it with silence if the voice runs past the end,
// so voices may overlap freely. Only noise uses the seed.
void RenderVoice(const nlohmann::json& v, Buffer& out, float offset, uint32_t seed)
{
    std::string type = v.value("type", std::string("tone"));
    float start = offset + v.value("start", 0.0f);
    float length = v.at("length").get<float>();
    float attack = v.value("attack", 0.005f), decay = v.value("decay", 0.3f), sustain = v.value("sustain", 0.0f);
    float release = v.value("release", 0.02f);
    float amp = v.value("amp", 0.5f);
    // A negative start is raised to 0 before the cast, since converting a negative float to size_t
    // is undefined.
    size_t first = static_cast<size_t>(std::max(0.0f, start) * SampleRate);
    size_t count = static_cast<size_t>(length * SampleRate);
    if (out.size() < first + count) out.resize(first + count, 0.0f);

    if (type == "noise") {
        // The odd multiplier spreads neighbouring seeds far apart, so voices rendered one after
        // another do not share the same hiss.
        Noise noise{seed * 2654435761u + 12345u};
        // A biquad (low-, band- or high-pass) whose cutoff may sweep over the voice.
        float cutoff = v.value("cutoff", 4000.0f), cutoffEnd = v.value("cutoffEnd", cutoff), q = v.value("q", 0.7f);
        std::string mode = v.value("filter", std::string("lowpass"));
        if (mode != "lowpass" && mode != "bandpass" && mode != "highpass") throw std::runtime_error("unknown filter \"" + mode + "\"");
        float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (size_t i = 0; i < count; ++i) {
            float t = static_cast<float>(i) / SampleRate;
            // The cutoff moves linearly over the voice and is held below half the sample rate, at
            // 9922.5 Hz at most, where the filter formulas still hold.
            float fc = std::clamp(cutoff + (cutoffEnd - cutoff) * (t / length), 20.0f, SampleRate * 0.45f);
            // The coefficients are worked out again for each sample because the cutoff may be
            // moving. A larger q gives a smaller alpha and a sharper resonance.
            float w0 = TwoPi * fc / SampleRate, cw = std::cos(w0), alpha = std::sin(w0) / (2 * q);
            float b0, b1, b2;
            if (mode == "lowpass") { b0 = (1 - cw) / 2; b1 = 1 - cw; b2 = b0; }
            else if (mode == "highpass") { b0 = (1 + cw) / 2; b1 = -(1 + cw); b2 = b0; }
            else { b0 = alpha; b1 = 0; b2 = -alpha; }
            float a0 = 1 + alpha, a1 = -2 * cw, a2 = 1 - alpha;
            float in = noise.Next();
            float y = (b0 * in + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2) / a0;
            // The older values must be shifted before the newer ones are overwritten, or the
            // filter would lose its two-sample memory.
            x2 = x1; x1 = in; y2 = y1; y1 = y;
            out[first + i] += y * amp * Envelope(t, length, attack, decay, sustain, release);
        }
        return;
    }
    if (type != "tone") throw std::runtime_error("unknown voice type \"" + type + "\"");

    // Without freqEnd both ends are equal, the ratio f1 / f0 is 1 and the pitch stays put.
    float f0 = Freq(v, "freq", 440.0f), f1 = Freq(v, "freqEnd", f0);
    float glide = v.value("glide", length);  // seconds to reach freqEnd (exponential glide)
    std::vector<std::pair<float, float>> partials;
    if (v.contains("partials"))
        for (const auto& p : v.at("partials")) partials.emplace_back(p.at(0).get<float>(), p.at(1).get<float>());
    else
        partials.emplace_back(1.0f, 1.0f);
    float partialDecay = v.value("partialDecay", 0.0f);  // higher partials fade faster (bell, mallet)
    float fmRatio = v.value("fmRatio", 0.0f), fmIndex = v.value("fmIndex", 0.0f), fmDecay = v.value("fmDecay", 1.0f);
    float vibRate = v.value("vibrato", 0.0f), vibDepth = v.value("vibratoDepth", 0.0f);
    float detune = v.value("detune", 0.0f);  // cents; a second copy slightly off thickens pads
    // Two running phases per partial: the even slot for the main sine, the odd one for its detuned
    // copy.
    std::vector<float> phase(partials.size() * 2, 0.0f);
    float modPhase = 0;
    for (size_t i = 0; i < count; ++i) {
        float t = static_cast<float>(i) / SampleRate;
        float k = std::min(1.0f, t / std::max(glide, 1e-4f));
        // Equal times cover equal musical intervals: halfway from 440 to 880 Hz the pitch is about
        // 622 Hz, not 660. Once k reaches 1 it stays at f1.
        float f = f0 * std::pow(f1 / f0, k);
        if (vibRate > 0) f *= 1.0f + vibDepth * std::sin(TwoPi * vibRate * t);
        float mod = 0;
        if (fmRatio > 0) {
            // Phases are summed step by step rather than computed as frequency times t, so a glide
            // or vibrato bends the pitch without jumps in the wave.
            modPhase += TwoPi * f * fmRatio / SampleRate;
            mod = fmIndex * std::exp(-t / fmDecay) * std::sin(modPhase);
        }
        float s = 0;
        for (size_t p = 0; p < partials.size(); ++p) {
            float pf = f * partials[p].first;
            // Partials close to or above half the sample rate would fold back as false tones, so
            // they are left out: with f at 4000 Hz, a multiple of 3 is silent.
            if (pf >= SampleRate * 0.45f) continue;
            // A partial at multiple 1 keeps its level, as its exponent is 0. With partialDecay 2,
            // a multiple of 3 is down to about 0.14 after half a second.
            float pa = partials[p].second * (partialDecay > 0 ? std::exp(-t * partialDecay * (partials[p].first - 1)) : 1.0f);
            phase[p * 2] += TwoPi * pf / SampleRate;
            s += pa * std::sin(phase[p * 2] + mod);
            if (detune != 0) {
                // 1200 cents make an octave, so a detune of 7 puts the copy of a 440 Hz partial at
                // about 441.8 Hz, and the two beat slowly.
                phase[p * 2 + 1] += TwoPi * pf * std::pow(2.0f, detune / 1200.0f) / SampleRate;
                s += pa * std::sin(phase[p * 2 + 1] + mod);
            }
        }
        // Large floats lose the precision a phase needs. Taking off whole turns leaves the sine
        // unchanged.
        for (float& ph : phase) if (ph > TwoPi * 64) ph = std::fmod(ph, TwoPi);
        out[first + i] += s * amp * Envelope(t, length, attack, decay, sustain, release);
    }
}

// Feeds the dry signal to four parallel combs, then passes their sum through two all-pass stages
// in series. The buffer comes back longer by the tail; a mix of 0 or less leaves it untouched.
void Reverb(Buffer& buf, float mix, float room)
{
    if (mix <= 0) return;
    // Comb and all-pass lengths (in samples at 22.05 kHz) chosen mutually prime.
    const int combLen[4] = {743, 839, 947, 1051};
    const int apLen[2] = {241, 83};
    // Feedback runs from 0.70 to 0.95. It must stay below 1 or the echoes would never die away.
    float fb = 0.70f + 0.25f * std::clamp(room, 0.0f, 1.0f);
    size_t tail = static_cast<size_t>(SampleRate * (0.4f + 1.6f * room));
    Buffer in = buf;
    in.resize(buf.size() + tail, 0.0f);
    Buffer wet(in.size(), 0.0f);
    for (int c = 0; c < 4; ++c) {
        std::vector<float> line(combLen[c], 0.0f);
        float damp = 0;
        size_t pos = 0;
        for (size_t i = 0; i < in.size(); ++i) {
            // Reading the slot before refilling it gives a delay of the whole line, about 34 ms
            // for 743 samples.
            float y = line[pos];
            damp = y * 0.6f + damp * 0.4f;  // darker tail, like a real room
            line[pos] = in[i] + damp * fb;
            pos = (pos + 1) % line.size();
            wet[i] += y * 0.25f;
        }
    }
    for (int a = 0; a < 2; ++a) {
        std::vector<float> line(apLen[a], 0.0f);
        size_t pos = 0;
        for (float& s : wet) {
            float d = line[pos];
            // An all-pass step with gain 0.5: it smears the echoes in time without favouring any
            // frequency. It works in place, so the second stage takes the first one's output.
            float y = d - 0.5f * s;
            line[pos] = s + 0.5f * y;
            pos = (pos + 1) % line.size();
            s = y;
        }
    }
    buf.resize(in.size(), 0.0f);
    // The dry part gives way at half the rate: a mix of 0.2 keeps 0.9 of the dry signal and adds
    // 0.2 of the wet.
    for (size_t i = 0; i < buf.size(); ++i) buf[i] = in[i] * (1 - mix * 0.5f) + wet[i] * mix;
}

void Normalize(Buffer& buf, float peak)
{
    float m = 0;
    for (float s : buf) {
        // std::max would pass over a NaN here, so invalid samples need their own test.
        if (!std::isfinite(s)) throw std::runtime_error("the recipe renders to invalid samples");
        m = std::max(m, std::fabs(s));
    }
    // Silence has no peak to scale by, and dividing by it would fill the buffer with NaNs.
    if (m <= 0) return;
    float g = peak / m;
    for (float& s : buf) s *= g;
}

namespace {

void FadeOut(Buffer& buf, float seconds)
{
    size_t n = std::min(buf.size(), static_cast<size_t>(seconds * SampleRate));
    // On the last sample i + 1 equals n, so the factor is exactly 0 and the clip ends in silence.
    for (size_t i = 0; i < n; ++i) buf[buf.size() - n + i] *= 1.0f - static_cast<float>(i + 1) / n;
}

// Trims or pads to exactly `seconds`, so clip lengths are what the recipe says.
void FitLength(Buffer& buf, float seconds)
{
    buf.resize(static_cast<size_t>(std::lround(seconds * SampleRate)), 0.0f);
}

}  // namespace

Buffer RenderSound(const nlohmann::json& recipe)
{
    Buffer buf;
    uint32_t seed = 1;
    for (const auto& v : recipe.at("voices")) {
        if (v.contains("notes")) {
            // A run of notes sharing one voice: "notes" are [start, note] pairs.
            for (const auto& n : v.at("notes")) {
                nlohmann::json one = v;
                one.erase("notes");
                // The note's start is passed as the offset, so a "start" in the shared voice still
                // shifts the whole run.
                one["freq"] = n.at(1);
                if (n.size() > 2) one["amp"] = v.value("amp", 0.5f) * n.at(2).get<float>();
                RenderVoice(one, buf, n.at(0).get<float>(), seed++);
            }
        } else {
            RenderVoice(v, buf, 0.0f, seed++);
        }
    }
    if (recipe.contains("reverb")) Reverb(buf, recipe.at("reverb").value("mix", 0.2f), recipe.at("reverb").value("room", 0.4f));
    float duration = recipe.at("duration").get<float>();
    FitLength(buf, duration);
    Normalize(buf, recipe.value("peak", 0.7f));
    // For clips under 40 ms the fade shrinks to a quarter of the length, so 20 ms of sound gets a
    // 5 ms fade.
    FadeOut(buf, std::min(0.01f, duration / 4));
    return buf;
}

Buffer RenderMusic(const nlohmann::json& recipe)
{
    float tempo = recipe.at("tempo").get<float>();
    int beatsPerBar = recipe.value("beatsPerBar", 4);
    // At tempo 120 with 4 beats a bar lasts 2 s, and 8 chords make a loop of 16 s, or 352800
    // samples.
    float beat = 60.0f / tempo, bar = beat * beatsPerBar;
    const auto& chords = recipe.at("chords");
    int bars = static_cast<int>(chords.size());
    float loop = bar * bars;
    size_t loopSamples = static_cast<size_t>(std::lround(loop * SampleRate));
    Buffer buf(loopSamples, 0.0f);
    uint32_t seed = 7;
    const auto& inst = recipe.at("instruments");

    for (int b = 0; b < bars; ++b) {
        float t0 = b * bar;
        const auto& chord = chords.at(b);
        // Pad: the whole chord held across the bar.
        for (const auto& n : chord) {
            // Works on a copy, so the pitch and length set for this note do not leak into the
            // next.
            nlohmann::json v = inst.at("pad");
            v["freq"] = n;
            v["length"] = bar + v.value("overlap", 0.3f);
            RenderVoice(v, buf, t0, seed++);
        }
        // Bass: the chord's root an octave or two down, on the beats the pattern names.
        for (const auto& hit : recipe.at("bassPattern")) {
            nlohmann::json v = inst.at("bass");
            // With the default divide of 4, a root of A4 becomes 110 Hz; a pattern factor of 1.5
            // then raises it a fifth to 165 Hz.
            float f = NoteFrequency(chord.at(0).get<std::string>()) / v.value("divide", 4.0f);
            v["freq"] = f * hit.at(1).get<float>();
            RenderVoice(v, buf, t0 + hit.at(0).get<float>() * beat, seed++);
        }
        // Percussion: a soft kick and a shaker, same every bar.
        for (const auto& hit : recipe.at("drums")) {
            nlohmann::json v = inst.at(hit.at(1).get<std::string>());
            if (hit.size() > 2) v["amp"] = v.value("amp", 0.5f) * hit.at(2).get<float>();
            RenderVoice(v, buf, t0 + hit.at(0).get<float>() * beat, seed++);
        }
    }
    // Melody: [beat, note] pairs over the whole loop.
    for (const auto& n : recipe.at("melody")) {
        nlohmann::json v = inst.at("lead");
        v["freq"] = n.at(1);
        // An optional third value is the note's length in beats; without it the lead instrument's
        // own length applies.
        if (n.size() > 2) v["length"] = n.at(2).get<float>() * beat;
        RenderVoice(v, buf, n.at(0).get<float>() * beat, seed++);
    }
    if (recipe.contains("reverb")) Reverb(buf, recipe.at("reverb").value("mix", 0.2f), recipe.at("reverb").value("room", 0.4f));
    // Fold everything that rang past the loop's end back onto its start: the loop then sounds as
    // if it had always been playing, with no seam at the wrap.
    for (size_t i = loopSamples; i < buf.size(); ++i) buf[i % loopSamples] += buf[i];
    buf.resize(loopSamples);
    // Scaling waits until the tails are folded in, as they can raise the peak. There is no fade,
    // which would leave a dip at the wrap.
    Normalize(buf, recipe.value("peak", 0.7f));
    return buf;
}

}  // namespace soundgen
