// Screen scale and tool image sizes shared by every form of the process.
//
// Tool images come in nine sizes, the image dimensions 0 to 8, with the
// pixel heights of ImageDimensionSizes. Every size's image list holds the
// tool images in the same order, so a tool image number is its index in the
// list of any size.
#pragma once

#include <array>
#include <cstdint>

namespace cv {

inline constexpr int kImageDimensionCount = 9;
// Pixel height of each image dimension.
inline constexpr std::array<int32_t, kImageDimensionCount> ImageDimensionSizes = {
    16, 20, 24, 32, 40, 48, 64, 96, 128};

// The font scale of the monitor (1.0 at 96 dots per inch); set by the forms.
extern float GlobalMonitorFontScale;
// The pixel height of tool images in force; set by the forms.
extern int32_t GlobalImageHeight;
// The image dimension last handed out for GlobalImageHeight.
extern int32_t GlobalImageDimension;

// The image dimension of a pixel height: the largest dimension whose height
// is not above it; 0 for heights below the smallest.
int32_t IntegerToImageDimension(int32_t height);
// The pixel height of an image dimension; dimensions outside 0 to 8 give
// the height of dimension 1.
int32_t ImageDimensionToInteger(int32_t dimension);
// The index of a tool image in the main image list of the given height: the
// tool image number itself (every size holds the same images in the same
// order); -1 for a negative number.
int32_t ImageListMainNum(int32_t tool_image_number, int32_t height);

// Start-up values: font scale 1.0, image height and dimension of dimension 1.
void Tool_image_basics_initialization();

}  // namespace cv
