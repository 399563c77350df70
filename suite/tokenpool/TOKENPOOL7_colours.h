// The settings buffer: the colour style, the colours and typefaces of the
// word-handling elements per style, the percentage colours, and the menu
// check marks, shortcuts and right-click (popup) actions per menu tag.
#pragma once

#include <cstdint>

#include "platform/controls/TMSStyles.h"
#include "platform/vcl/Sets.h"
#include "platform/win/WinTypes.h"
#include "runtime/identity/my_types_mini.h"

namespace cv {

// The elements of a results grid that have colours and typefaces of their own.
enum TWordHandlingColours : uint8_t {
    wh_normal_text,
    wh_tags,
    wh_search_word,
    wh_main_sort,
    wh_second_sort,
    wh_third_sort,
    wh_context_word,
    wh_deleted,
    wh_mostfreqcolloc,
    wh_viewtext_keywords,
    wh_viewtext,
    wh_timeline_hits_line,
    wh_timeline_hits_blob,
    wh_timeline_quantity_line,
    wh_timeline_quantity_blob,
    wh_timeline_quantity_fill,
    wh_timeline_year_divider,
    wh_timeline_horiz_divider,
    wh_sort_triangle,
    wh_wont_fit,
    wh_spare,
};
inline constexpr int kWordHandlingColoursCount = 21;
static_assert(wh_spare == kWordHandlingColoursCount - 1);
static_assert(sizeof(TMyCanvasColourRecAndTypeface) == 20);

using TWordHandlingColourRecsArray = TMyCanvasColourRecAndTypeface[kWordHandlingColoursCount];
static_assert(sizeof(TWordHandlingColourRecsArray) == 420);

// ---- colour style and word-handling colours ----
// A style outside the component pack's styles is not stored; its getters
// answer that style's defaults.
TTMSStyle GetTMSOfficeStyle();  // tmsStyle7 by default
void SetTMSOfficeStyle(TTMSStyle style);
// Every element of the style back to the style's defaults.
void ResetToDefaultColours(TTMSStyle style);
void GetWordHandlingColourRecAndTypeface(TTMSStyle style, TWordHandlingColours element,
                                         TMyCanvasColourRecAndTypeface& rec);
// The style's default for the element: base colours of the style, the
// element's own text (and background) colour where the style has one.
void GetWordHandlingColourRecAndTypefaceDEFAULT(TTMSStyle style, TWordHandlingColours element,
                                                TMyCanvasColourRecAndTypeface& rec);
void GetAllWordHandlingColourRecsOfStyle(TTMSStyle style, TWordHandlingColourRecsArray& recs);
// position: TMyCanvasColourTypes 0 to 3.
void SetWordHandlingColour(TTMSStyle style, TWordHandlingColours element, uint8_t position, TColor colour);
// which: 0 the default typeface, 1 the highlight typeface.
void SetWordHandlingTypeface(TTMSStyle style, TWordHandlingColours element, uint8_t which,
                             Ttypeface_Set typeface);

// ---- percentage colours ----
// Ranges 0-33, 34-67, 68-85 and 86-100 per cent; a colour 0 switches its
// range off.
struct TPercentColourRanges {
    TColor colours[4] = {};
};
void GetPercentColourRanges(TPercentColourRanges& ranges);
void SetPercentColourRanges(const TPercentColourRanges& ranges);
// The colour of the range holding percent (below 0 counts as 0, above 100 as
// 100); clNone when that range is off.
TColor GetAPercentageColour(int32_t percent);
bool GetShouldColourPercentages();
void SetShouldColourPercentages(bool on);

// ---- menus: tags 0 to 224 ----
inline constexpr int32_t kMenuTagCount = 225;
// A keyboard shortcut as the menu library codes it; 0 for none.
using TMenuShortCut = uint16_t;
using TMenuShortcutArray = TMenuShortCut[kMenuTagCount];

bool GetMenuItemChecked(int32_t tag);
void SetMenuItemChecked(int32_t tag, bool checked);
// The checked tags as a menu-tag set (TMenuTagSet).
void GetAllMenuCheckStates(TSetOf<int32_t, 29>& states);
TMenuShortCut GetMenuShortcut(int32_t tag);
void SetMenuShortcut(int32_t tag, TMenuShortCut shortcut);
void GetMenuCurrentShortcuts(TMenuShortcutArray& shortcuts);
// No item has a shortcut of the user's own by default.
void SetMenuCurrentShortcutsToDefaultValues();
bool GetPopupMenuTagInUse(int32_t tag);
void SetPopupMenuTagInUse(int32_t tag, bool in_use = true);
void ClearPopupMenuTagsInUse();

}  // namespace cv
