// The visual styles of the component pack. The system uses them by ordinal
// only (stored settings hold the ordinal), so the members are named by it.
#pragma once

#include <cstdint>

namespace cv {

enum TTMSStyle : uint8_t {
    tmsStyle0,
    tmsStyle1,
    tmsStyle2,
    tmsStyle3,
    tmsStyle4,
    tmsStyle5,
    tmsStyle6,
    tmsStyle7,
    tmsStyle8,
    tmsStyle9,
    tmsStyle10,
    tmsStyle11,
    tmsStyle12,
};
// The number of styles; ordinals from this one on are no style of the pack.
inline constexpr int32_t TMSStyleCount = 13;

}  // namespace cv
