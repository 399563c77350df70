// Drawing and geometry routines: the two-colour gradient and the small
// triangle of grid cells and headings, icon files and image-list files, font
// size conversions, metafiles of bitmaps, and rectangle and point helpers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"
#include "runtime/lists/Useful_Classes.h"

namespace cv {

// One entry of an icon file's directory, as stored (little-endian).
#pragma pack(push, 1)
struct TIconDirEntry {
    uint8_t w;  // 0 stands for 256
    uint8_t h;
    uint8_t colours;
    uint8_t reserved;
    uint16_t planes;
    uint16_t bitcount;
    uint32_t bytes;   // size of the image data
    uint32_t offset;  // its position in the file
};
#pragma pack(pop)
static_assert(sizeof(TIconDirEntry) == 16);
inline constexpr size_t kIconFileHeadSize = 6;

struct T2StringAndIntArray {
    std::u16string icon_fname;
    std::u16string description;
    std::vector<int32_t> valid_icon_sizes;
};

// Fills rect with steps + 1 bands from `from` to `to` (left to right when
// horizontal, else top to bottom), each drawn as a rectangle in pen and brush
// of its colour. A missing colour (clNone) fills the rect with the other
// one. Nothing when the rect has no height, or (horizontal) no width.
void MyDrawGradient(TCanvas& canvas, TColor from, TColor to, int32_t steps, TRect rect,
                    bool horizontal);
// A triangle with its base centred at pt (pointing down) or its tip at pt,
// outlined in colour and filled with the canvas's brush.
void DrawATriangle(TCanvas& canvas, TColor colour, TPoint pt, bool pointing_down, int32_t width,
                   int32_t height);

// The entries of the icon file as far as the file holds them; empty for a
// missing file, one that is no icon file, or a short head.
std::vector<TIconDirEntry> IconDirectoryOf(const std::u16string& fname);
// The sizes (in the order of the entries) of the images of bitcount whose
// width is one of sizes (256 matching a stored 0).
std::vector<int32_t> IconsizesInAnIconfile(const std::u16string& fname, uint16_t bitcount,
                                           const std::vector<int32_t>& sizes);
bool DimensionIsInArrayOfValidIconSizes(int32_t size, const std::vector<int32_t>& sizes);
// The icon of the file at size x size: the image of exactly that size with
// the most bits per pixel (PNG, or BMP at 1, 4, 8, 24 or 32 bits with its
// mask), or else the largest image scaled. False, the bitmap empty, when the
// file holds no image that decodes.
bool LoadIconFromFile(const std::u16string& fname, int32_t size, TBitmap& icon);
// Writes the icons of the items whose file exists and lists size as valid,
// in order, as this system's image-list file: one PNG strip of size x size
// images side by side. Answers the indices of the items taken; no file is
// written when none was.
std::vector<int32_t> SaveImageListFromListOfIconFiles(const std::vector<T2StringAndIntArray>& items,
                                                      int32_t size, const std::u16string& fname);

// The 16-bit character codes the canvas's font can show, ascending.
std::unique_ptr<TCardinalList> CharNums16BitViewableInFont(const TCanvas& canvas);

// Points to tenths of a millimetre (negative) and back.
int32_t MapFontHeight(int32_t size);
int32_t MapFontSize(int32_t height);

// A metafile of the bitmap's size with the bitmap drawn at (0, 0).
std::unique_ptr<TMetafile> ConvertBitmapToWindowsMetafile(const TBitmap& bitmap);
std::unique_ptr<TMetafile> ConvertBitmapToWindowsMetafile(const TImage& image);
// That metafile of the image's picture written to the file (SVG); false when
// it could not be written.
bool ConvertBitmapToWindowsMetafileAndSave(const TImage& image, const std::u16string& fname);

TRect RectCentredOnPoint(TPoint pt, float half_x, float half_y);
TRect ShrinkRect(const TRect& rect, int32_t n);
// The canvas region at (x, y), width x height, into the bitmap (sized to it).
void CopyARegionOfCanvasToABitmap(int32_t x, int32_t y, int32_t width, int32_t height,
                                  TBitmap& bitmap, TCanvas& canvas);
// The bitmap from (0, 0) into rect, at its own scale (cut to the rect).
void CopyABitmapToARegionOfCanvas(const TRect& rect, const TBitmap& bitmap, TCanvas& canvas);
// Point i of n evenly spaced on a circle of radius (6 / 5 of it for odd i)
// around centre: point 0 straight below it, point n / 4 to its right (y grows
// downward); the centre itself when n is 0.
TPoint CrownPos(int32_t i, int32_t n, int32_t radius, TPoint centre = {0, 0});

}  // namespace cv
