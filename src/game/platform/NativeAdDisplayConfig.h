// Where a native advert is laid out, in screen pixels.
#pragma once

#include <cstdint>
#include <string>

struct NativeAdDisplayConfig {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t adViewType = 1;

    // "x is: {0},y is: {1},width is: {2},height is: {3}"
    std::string ToString() const;
    // {"x":…,"y":…,"width":…,"height":…,"adViewType":…} in that order.
    std::string ToJson() const;
};
