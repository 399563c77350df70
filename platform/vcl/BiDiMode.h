// The reading direction of a control or a text.
#pragma once

#include <cstdint>

namespace cv {

enum TBiDiMode : uint8_t {
    bdLeftToRight,
    bdRightToLeft,
    bdRightToLeftNoAlign,
    bdRightToLeftReadingOnly,
};

}  // namespace cv
