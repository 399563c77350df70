// The suite's main image lists, one per image dimension, and the routines
// that hand the list fitting the image height in force (GlobalImageHeight) to
// menus, tool bars, status bars, pagers and buttons with the index of a tool
// image in it.
//
// Image-list files: "ImageListMain%d.res" (%d the dimension's pixel size) in
// the program's folder, each one PNG strip of size x size images side by
// side, as SaveImageListFromListOfIconFiles writes it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/AdvImageControls.h"
#include "platform/controls/AdvOfficeStatusBar.h"
#include "platform/vcl/ImageControls.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StringLists.h"

namespace cv {

// The list of an image dimension (0 to 8); nullptr for another index or
// while the unit is stopped.
TCustomImageList* ImageLists(int32_t dimension);

// GlobalImageDimension := the dimension of GlobalImageHeight; its list.
TCustomImageList* ImageListMain();
// The list of the nearest dimension of GlobalImageHeight x factor, rounded.
TCustomImageList* ImageListMain_Times(float factor);
// 0 to 17 -> 0, 18 to 21 -> 1, 22 to 26 -> 2, 27 to 35 -> 3, 36 to 43 -> 4,
// 44 to 55 -> 5, 56 to 79 -> 6, 80 to 111 -> 7; negative values and 112 or
// more -> 1.
int32_t IntegerToNearestImageDimension(int32_t value);
// The pixel height of that dimension.
int32_t IntegerToNearestImageHeight(int32_t value);

// "ImageListMain<size>.res" in the program's folder.
std::u16string ImageListFileName(int32_t dimension);
// Reads a strip of square images of height size into the list (its old
// images replaced). False, the list unchanged, for a file that is missing,
// no PNG, not size high or not a whole number of images wide.
bool LoadImageListFromStrip(const std::u16string& fname, int32_t size, TCustomImageList& list);
// Reads each dimension's list from its file where the program's folder holds
// one; a list whose file is missing or unreadable stays as it was (an
// unreadable file is logged). Answers how many lists were read.
int32_t LoadupAllTheImageLists();

// Copies image image_number of ImageListMain into bitmap.
bool GetABitmap(int32_t image_number, TBitmap& bitmap);

// Every item of the menu's tree, depth first, each parent before its
// children, separators left out, none twice.
std::vector<TMenuItem*> AllMenuItemsAsList(const TMenu& menu);
// Menu images := ImageListMain; each item of AllMenuItemsAsList gets the
// index of tool image |Tag|. Answers that list.
std::vector<TMenuItem*> GetImagesListOfMenuItems(TMenu& menu);
void SetImagesForListOfMenuItems(TMenu& menu);

// Only for a TToolButton: the bar's images := ImageListMain and the button's
// image index := that of the tool image.
void SetImagesAndNumberForToolbarButton(TToolBar& bar, TControl* control, int32_t tool_image);
// The bar's images := ImageListMain; the panel's image index too when the
// panel index is below the panel count.
void SetImagesAndNumberForStatusBarPanel(TAdvOfficeStatusBar& bar, int32_t panel,
                                         int32_t tool_image);
void SetImagesAndNumberForAdvOfficePager(TAdvOfficePager& pager, TAdvOfficePage& page,
                                         int32_t tool_image);
// For a TCustomButton, a TAdvCustomGlowButton or a TAdvToolButton; other
// controls are left alone.
void SetImagesAndNumberForButton(TControl* control, int32_t tool_image);

// The command names ("cm_...") declared in the source text with their image
// numbers (the item's integer object), in the order found. A line whose text
// after its first ":" is not a whole number records nothing. Errors of
// reading the file pass on.
std::unique_ptr<TStringList> ComputeMASTER_16_ConstsForIcons(const std::u16string& fname);

// Unit start: nine empty lists; finish: frees them.
void tool_imagelist_master_initialization();
void tool_imagelist_master_finalization();

}  // namespace cv
