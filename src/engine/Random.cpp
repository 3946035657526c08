/*
 * Draws uniform numbers from one generator per Random, seeded by the system until Seed is called.
 */
#include "engine/Random.h"

#include "engine/World.h"

namespace engine {

Random::Random() : gen(std::random_device{}()) {}

void Random::Seed(uint64_t seed) { gen.seed(seed); }

int Random::Range(int minInclusive, int maxExclusive)
{
    if (maxExclusive <= minInclusive)
        return minInclusive;
    // The distribution includes both ends, hence the -1: Range(0, 3) gives 0, 1 or 2. It needs min
    // <= max, which the check above ensures.
    std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
    return d(gen);
}

float Random::RangeFloat(float minInclusive, float maxInclusive)
{
    if (maxInclusive <= minInclusive)
        return minInclusive;
    std::uniform_real_distribution<float> d(minInclusive, maxInclusive);
    return d(gen);
}

int RandomRange(int minInclusive, int maxExclusive)
{
    return World::Current().random().Range(minInclusive, maxExclusive);
}

}  // namespace engine
