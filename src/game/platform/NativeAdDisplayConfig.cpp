/*
 * Formats an advert's layout as log text and as the JSON sent to the host.
 */
#include "game/platform/NativeAdDisplayConfig.h"

#include "game/infra/Format.h"

std::string NativeAdDisplayConfig::ToString() const
{
    return fmtx::Format("x is: {0},y is: {1},width is: {2},height is: {3}", x, y, width, height);
}

std::string NativeAdDisplayConfig::ToJson() const
{
    // Doubled braces produce literal ones.
    return fmtx::Format("{{\"x\":{0},\"y\":{1},\"width\":{2},\"height\":{3},\"adViewType\":{4}}}", x, y, width, height,
                        adViewType);
}
