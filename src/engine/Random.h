// Uniform random numbers; unseeded (from the OS) unless a seed is given (--seed).
#pragma once

#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    Random();
    void Seed(uint64_t seed);
    // Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    // Uniform float in [minInclusive, maxInclusive].
    float RangeFloat(float minInclusive, float maxInclusive);
    std::mt19937_64& Generator() { return gen; }

private:
    std::mt19937_64 gen;
};

// Uniform integer from the current world's generator.
int RandomRange(int minInclusive, int maxExclusive);

}  // namespace engine
