/*
 * Holds the process-wide font scale and tool image size, and converts between pixel heights and
 * image dimensions through the ImageDimensionSizes table. The initialization routine resets the
 * globals to their defined start-up values.
 */
#include "suite/runtimepack2/Tool_image_basics.h"

namespace cv {

float GlobalMonitorFontScale = 1.0f;
int32_t GlobalImageHeight = ImageDimensionSizes[1];
int32_t GlobalImageDimension = 1;

int32_t IntegerToImageDimension(int32_t height) {
    int32_t dimension = 0;
    // Keeps the last entry not above the height, which relies on ascending sizes: 30 gives 2 (24
    // pixels) and 200 gives 8.
    for (int32_t i = 0; i < kImageDimensionCount; ++i) {
        if (ImageDimensionSizes[i] <= height) dimension = i;
    }
    return dimension;
}

int32_t ImageDimensionToInteger(int32_t dimension) {
    if (dimension < 0 || dimension >= kImageDimensionCount) dimension = 1;
    return ImageDimensionSizes[dimension];
}

int32_t ImageListMainNum(int32_t tool_image_number, int32_t) {
    return tool_image_number < 0 ? -1 : tool_image_number;
}

void Tool_image_basics_initialization() {
    GlobalMonitorFontScale = 1.0f;
    GlobalImageHeight = ImageDimensionSizes[1];
    GlobalImageDimension = 1;
}

}  // namespace cv
