// What a copy from the results grid includes, the pages and cells chosen for
// printing, and the numbers of menu items.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/vcl/StoredFields.h"
#include "platform/win/WinTypes.h"

namespace cv {

// A menu item's tag: 0 to 224, the numbers the settings buffer keeps
// shortcuts, checks and pop-up use for.
using TMenuTags = uint8_t;
inline constexpr TMenuTags kMenuTagsLow = 0;
inline constexpr TMenuTags kMenuTagsHigh = 224;

// A range of grid cells: left and right columns, top and bottom rows.
struct TGridRect {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    friend bool operator==(const TGridRect&, const TGridRect&) = default;
};

#pragma pack(push, 1)

// The parts a copy to the clipboard includes; a grid sets every byte to 1
// when it is created (everything included).
struct TCVClipboardSettings {
    TStoredBoolean include_text;
    TStoredBoolean include_picture;
    TStoredBoolean include_heading_row;
    TStoredBoolean include_number_column;
    uint8_t spare[20] = {};
};

#pragma pack(pop)

static_assert(sizeof(TCVClipboardSettings) == 24);
static_assert(offsetof(TCVClipboardSettings, include_number_column) == 3);
static_assert(offsetof(TCVClipboardSettings, spare) == 4);

// Pages (indexes from 0) and cells chosen for printing.
struct TCVPrintChoice {
    int32_t first_page = 0;
    int32_t last_page = 0;
    int32_t desired_start_page = 0;
    int32_t desired_end_page = 0;
    TGridRect Selection;
};

static_assert(sizeof(TCVPrintChoice) == 32);
static_assert(offsetof(TCVPrintChoice, Selection) == 16);

}  // namespace cv
