/*
 * Holds the colour style, the word-handling colours and typefaces, the percentage colours and the
 * menu state in the Settings reached through S(). A default record comes from DefaultOf: the
 * style's standard colours and typeface, with the element's own text and background colours laid
 * over them where kElementColours has a function. ApplyColourDefaults fills every style and
 * element this way, and ResetToDefaultColours redoes one style. Setters check the style, element,
 * position or tag and do nothing when it is out of range. Getters given an out-of-range style or
 * element answer DefaultOf rather than reading storage.
 */
#include "suite/tokenpool/TOKENPOOL7_colours.h"

#include "platform/vcl/WebColors.h"
#include "runtime/styles/TMS_utils.h"
#include "suite/tokenpool/TOKENPOOL7_state.h"

namespace cv {

using tokenpool_detail::MenuTagInRange;
using tokenpool_detail::S;
using tokenpool_detail::StyleInRange;

namespace {

using StyleColour = TColor (*)(TTMSStyle);

// The style's own colours of an element: text, and background where the
// style has one for it.
struct ElementColours {
    // A null pointer leaves that colour slot at the style's standard colour.
    StyleColour text = nullptr;
    StyleColour background = nullptr;
};

// Indexed by TWordHandlingColours, so the rows must keep the enum's order. A row with one function
// sets only the text slot, so the timeline, sort-triangle and wont-fit elements keep the standard
// background. Empty rows (normal text, spare) are the plain standard colours.
constexpr ElementColours kElementColours[kWordHandlingColoursCount] = {
    {},  // wh_normal_text: the standard colours
    {GetABaseTMSTextColour_TAGS, GetABaseTMSBackgroundColour_TAGS},
    {GetABaseTMSTextColour_SEARCHWORD, GetABaseTMSBackgroundColour_SEARCHWORD},
    {GetABaseTMSTextColour_MAINSORT, GetABaseTMSBackgroundColour_MAINSORT},
    {GetABaseTMSTextColour_SECONDSORT, GetABaseTMSBackgroundColour_SECONDSORT},
    {GetABaseTMSTextColour_THIRDSORT, GetABaseTMSBackgroundColour_THIRDSORT},
    {GetABaseTMSTextColour_CONTEXTWORD, GetABaseTMSBackgroundColour_CONTEXTWORD},
    {GetABaseTMSTextColour_DELETED, GetABaseTMSBackgroundColour_DELETED},
    {GetABaseTMSTextColour_MOSTFREQUENT, GetABaseTMSBackgroundColour_MOSTFREQUENT},
    {GetABaseTMSTextColour_VIEWTEXT_KWS, GetABaseTMSBackgroundColour_VIEWTEXT_KWS},
    {GetABaseTMSTextColour_VIEWTEXT, GetABaseTMSBackgroundColour_VIEWTEXT},
    {GetABaseTMSColour_TIMELINE_HITS_LINE},
    {GetABaseTMSColour_TIMELINE_HITS_BLOB},
    {GetABaseTMSColour_TIMELINE_QUANTITY_LINE},
    {GetABaseTMSColour_TIMELINE_QUANTITY_BLOB},
    {GetABaseTMSColour_TIMELINE_QUANTITY_FILL},
    {GetABaseTMSColour_TIMELINE_YEAR_DIVIDER},
    {GetABaseTMSColour_TIMELINE_HORIZ_DIVIDER},
    {GetABaseTMSColour_SORT_TRIANGLE},
    {GetABaseTMSColour_WONT_FIT},
    {},  // wh_spare
};

// The enum is unsigned, so only the upper bound needs checking; 0 to 20 pass.
bool ElementInRange(TWordHandlingColours element) { return element < kWordHandlingColoursCount; }

// Example: wh_tags gives the standard record with text and background taken from the TAGS
// functions, and wh_sort_triangle changes only the text colour. An element of 21 or more gets the
// standard record unchanged.
TMyCanvasColourRecAndTypeface DefaultOf(TTMSStyle style, TWordHandlingColours element) {
    TMyCanvasColourRecAndTypeface rec = StyleStandardColoursAndTypeface(style);
    if (!ElementInRange(element)) return rec;
    const ElementColours& own = kElementColours[element];
    if (own.text) rec.colourset.colours[tct_text] = own.text(style);
    if (own.background) rec.colourset.colours[tct_background] = own.background(style);
    return rec;
}

}  // namespace

// Overwrites every stored record of every style, so any colours or typefaces set earlier are lost.
void tokenpool_detail::ApplyColourDefaults(Settings& s) {
    for (int style = 0; style < kStyleCount; ++style)
        for (int e = 0; e < kWordHandlingColoursCount; ++e)
            s.word_handling[style][e] =
                DefaultOf(static_cast<TTMSStyle>(style), static_cast<TWordHandlingColours>(e));
}

// ---- colour style and word-handling colours ----
TTMSStyle GetTMSOfficeStyle() { return S().office_style; }
// An out-of-range style leaves the previous style in place.
void SetTMSOfficeStyle(TTMSStyle style) {
    if (StyleInRange(style)) S().office_style = style;
}
// Only this style's 21 records are overwritten; other styles keep their changes.
void ResetToDefaultColours(TTMSStyle style) {
    if (!StyleInRange(style)) return;
    for (int e = 0; e < kWordHandlingColoursCount; ++e)
        S().word_handling[style][e] = DefaultOf(style, static_cast<TWordHandlingColours>(e));
}
// The fallback record is computed on each call and never stored.
void GetWordHandlingColourRecAndTypeface(TTMSStyle style, TWordHandlingColours element,
                                         TMyCanvasColourRecAndTypeface& rec) {
    rec = StyleInRange(style) && ElementInRange(element) ? S().word_handling[style][element]
                                                         : DefaultOf(style, element);
}
void GetWordHandlingColourRecAndTypefaceDEFAULT(TTMSStyle style, TWordHandlingColours element,
                                                TMyCanvasColourRecAndTypeface& rec) {
    rec = DefaultOf(style, element);
}
// Fills all 21 entries in order, each by the same rule as the single getter.
void GetAllWordHandlingColourRecsOfStyle(TTMSStyle style, TWordHandlingColourRecsArray& recs) {
    for (int e = 0; e < kWordHandlingColoursCount; ++e)
        GetWordHandlingColourRecAndTypeface(style, static_cast<TWordHandlingColours>(e), recs[e]);
}
// position indexes colourset.colours; a value of 4 or more is ignored.
void SetWordHandlingColour(TTMSStyle style, TWordHandlingColours element, uint8_t position, TColor colour) {
    if (StyleInRange(style) && ElementInRange(element) && position < 4)
        S().word_handling[style][element].colourset.colours[position] = colour;
}
// which values other than 0 and 1 change nothing.
void SetWordHandlingTypeface(TTMSStyle style, TWordHandlingColours element, uint8_t which,
                             Ttypeface_Set typeface) {
    if (!StyleInRange(style) || !ElementInRange(element)) return;
    TMyCanvasColourRecAndTypeface& rec = S().word_handling[style][element];
    if (which == 0) rec.default_typeface = typeface;
    if (which == 1) rec.highlight_typeface = typeface;
}

// ---- percentage colours ----
void GetPercentColourRanges(TPercentColourRanges& ranges) { ranges = S().percent_colours; }
// Copied whole, with no check of the four colours.
void SetPercentColourRanges(const TPercentColourRanges& ranges) { S().percent_colours = ranges; }
// Example: 50 picks range 1, 70 range 2, 90 range 3; negatives fall in range 0 and values above
// 100 in range 3. The colour_percentages flag is not consulted here.
TColor GetAPercentageColour(int32_t percent) {
    const int range = percent <= 33 ? 0 : percent <= 67 ? 1 : percent <= 85 ? 2 : 3;
    const TColor colour = S().percent_colours.colours[range];
    return colour == 0 ? clNone : colour;
}
bool GetShouldColourPercentages() { return S().colour_percentages; }
void SetShouldColourPercentages(bool on) { S().colour_percentages = on; }

// ---- menus ----
bool GetMenuItemChecked(int32_t tag) { return MenuTagInRange(tag) && S().menu_checked[tag]; }
// Tags outside MenuTagInRange are ignored.
void SetMenuItemChecked(int32_t tag, bool checked) {
    if (MenuTagInRange(tag)) S().menu_checked[tag] = checked;
}
// The set is cleared first, so tags included by the caller before the call do not survive.
void GetAllMenuCheckStates(TSetOf<int32_t, 29>& states) {
    states.Clear();
    for (int32_t tag = 0; tag < kMenuTagCount; ++tag)
        if (S().menu_checked[tag]) states.Include(tag);
}
// An out-of-range tag answers 0, the same as no shortcut.
TMenuShortCut GetMenuShortcut(int32_t tag) { return MenuTagInRange(tag) ? S().menu_shortcuts[tag] : 0; }
void SetMenuShortcut(int32_t tag, TMenuShortCut shortcut) {
    if (MenuTagInRange(tag)) S().menu_shortcuts[tag] = shortcut;
}
// Copies all kMenuTagCount entries.
void GetMenuCurrentShortcuts(TMenuShortcutArray& shortcuts) {
    for (int32_t tag = 0; tag < kMenuTagCount; ++tag) shortcuts[tag] = S().menu_shortcuts[tag];
}
// Puts 0, meaning no shortcut, in every tag.
void SetMenuCurrentShortcutsToDefaultValues() { S().menu_shortcuts.fill(0); }
bool GetPopupMenuTagInUse(int32_t tag) { return MenuTagInRange(tag) && S().popup_in_use[tag]; }
// Tags outside MenuTagInRange are ignored.
void SetPopupMenuTagInUse(int32_t tag, bool in_use) {
    if (MenuTagInRange(tag)) S().popup_in_use[tag] = in_use;
}
// Marks every tag as not in use.
void ClearPopupMenuTagsInUse() { S().popup_in_use.fill(false); }

}  // namespace cv
