/*
 * Supplies the colours each visual style uses, a set of colour roles built on them, and ready
 * colour-and-typeface records for drawing. Nine per-style colours come from one constant table
 * with a row per colour and a column per style ordinal plus a fallback column, read only through
 * StyleColour. Role and single colours are either fixed constants that ignore their style argument
 * or forward to the per-style getters, so editing one table row can recolour several roles. The
 * record builders gather four getters into a TMyCanvasColourRec, and the search variants exchange
 * each plain/selected pair and choose typefaces.
 */
#include "runtime/styles/TMS_utils.h"

#include <cstddef>

#include "platform/vcl/WebColors.h"

namespace cv {

namespace {

// Row order must match the order of kStyleColours' rows; style_row_count sizes the table.
enum StyleRow : uint8_t {
    row_background,
    row_highlighted_text,
    row_highlight_background,
    row_gradient_light,
    row_gradient_dark,
    row_button,
    row_scroll_text,
    row_scroll_light_background,
    row_scroll_dark_background,
    style_row_count,
};

// F marks cells that take the platform's button-face colour rather than a fixed value.
constexpr TColor F = clBtnFace;

// By style ordinal 0 to 12, then the column of any other ordinal.
constexpr TColor kStyleColours[style_row_count][TMSStyleCount + 1] = {
    // GetABaseTMSBackgroundColour
    {0xFDEADA, 0xCBC0FF, 0xCFF0EA, 0xFFF8F0, 0xFCEBDC, F, 0xFFF8F0,
     0xFFFFFF, 0xBFBFBF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xD3D3D3, 0xFDEADA},
    // GetABaseTMSHighlightedTextColour
    {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0x000000, 0x000000, 0xFFFFFF, 0x000000,
     0x000000, 0x000000, 0x000000, 0x000000, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF},
    // GetABaseTMSHighlightBackgroundColour
    {0xFADAC4, 0xCBC0FF, 0x8CC0B1, 0xFFF8F0, 0xFFF8F8, 0xFADAC4, 0x7BEEFF,
     0x7BEEFF, 0x7BEEFF, 0x7BEEFF, 0x7BEEFF, 0xA9A9A9, 0xA9A9A9, 0xE0A57D},
    // GetABaseTMSGradientBackgroundLightColour
    {0xFDEADA, 0xE1E4FF, 0xE4F0F2, 0xFFFFF0, 0xFDEADA, 0xFFFFFF, 0xFDEADA,
     0xFFFFFF, 0xBFBFBF, 0xF6F6F6, 0xF6F6F6, 0xF6F6F6, 0xC0C0C0, F},
    // GetABaseTMSGradientBackgroundDarkColour
    {0xFADAC4, 0xB469FF, 0x8CC0B1, 0xFDF0D7, 0xFCDBC1, 0xC0C0C0, 0xFADAC4,
     0xEDE5E0, 0x919191, 0xDEDEDE, 0xDEDEDE, 0xDEDEDE, 0x908070, F},
    // GetABaseTMSButtonColour
    {0xE3B28D, 0xCBC0FF, 0x447A63, 0xFFF8F0, 0xFCEBDC, F, 0xF0DAC7,
     0xEDE5E0, 0x919191, 0xE5E5E5, 0xF7F6F5, 0xB2B2B2, 0x363636, F},
    // GetABaseTMSScrollTextColour
    {0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x73391F,
     0x000000, 0xFFFFFF, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000},
    // GetABaseTMSScrollLightBackgroundColour
    {0xFADDC6, 0xC1B6FF, 0xCFF0EA, 0xFFFFFF, 0xFFF8F0, F, 0xFFF8F0,
     0xFFFFFF, 0xC0C0C0, 0xF3F3F3, 0xF3F3F3, 0xF3F3F3, 0xF3F3F3, F},
    // GetABaseTMSScrollDarkBackgroundColour
    {0xDEC4B0, 0xCBC0FF, 0x81BFAE, 0xFBEDD3, 0xED9564, 0xC0C0C0, 0xF6E8DC,
     0xEEEAE6, 0x4B4B4B, 0xD4D4D4, 0xD4D4D4, 0xD4D4D4, 0xD4D4D4, F},
};

TColor StyleColour(StyleRow row, TTMSStyle style) {
    // Ordinals below TMSStyleCount read their own column; any ordinal not below it reads the
    // fallback column at TMSStyleCount.
    const size_t column = style < TMSStyleCount ? style : TMSStyleCount;
    return kStyleColours[row][column];
}

// Text colour is the same for every style; GetABaseTMSTextColour ignores its argument.
constexpr TColor kBaseText = 0x000000;

}  // namespace

// ---- per-style colours ----

TColor GetABaseTMSTextColour(TTMSStyle) { return kBaseText; }
// Example: style ordinal 5 reads row_background, column 5, which is F.
TColor GetABaseTMSBackgroundColour(TTMSStyle style) { return StyleColour(row_background, style); }
TColor GetABaseTMSHighlightedTextColour(TTMSStyle style) {
    return StyleColour(row_highlighted_text, style);
}
TColor GetABaseTMSHighlightBackgroundColour(TTMSStyle style) {
    return StyleColour(row_highlight_background, style);
}
TColor GetABaseTMSGradientBackgroundLightColour(TTMSStyle style) {
    return StyleColour(row_gradient_light, style);
}
TColor GetABaseTMSGradientBackgroundDarkColour(TTMSStyle style) {
    return StyleColour(row_gradient_dark, style);
}
TColor GetABaseTMSButtonColour(TTMSStyle style) { return StyleColour(row_button, style); }
TColor GetABaseTMSScrollTextColour(TTMSStyle style) { return StyleColour(row_scroll_text, style); }
TColor GetABaseTMSScrollLightBackgroundColour(TTMSStyle style) {
    return StyleColour(row_scroll_light_background, style);
}
TColor GetABaseTMSScrollDarkBackgroundColour(TTMSStyle style) {
    return StyleColour(row_scroll_dark_background, style);
}

// ---- colour roles ----

TColor GetABaseTMSTextColour_TAGS(TTMSStyle) { return 0x808080; }
// The TAGS to MOSTFREQUENT roles all take the style background and a fixed text colour, so a style
// changes only their background; TAGS and DELETED share a text colour.
TColor GetABaseTMSBackgroundColour_TAGS(TTMSStyle style) { return GetABaseTMSBackgroundColour(style); }
TColor GetABaseTMSTextColour_SEARCHWORD(TTMSStyle) { return 0xFF0000; }
TColor GetABaseTMSBackgroundColour_SEARCHWORD(TTMSStyle style) {
    return GetABaseTMSBackgroundColour(style);
}
TColor GetABaseTMSTextColour_MAINSORT(TTMSStyle) { return 0x000080; }
TColor GetABaseTMSBackgroundColour_MAINSORT(TTMSStyle style) {
    return GetABaseTMSBackgroundColour(style);
}
TColor GetABaseTMSTextColour_SECONDSORT(TTMSStyle) { return 0x006400; }
TColor GetABaseTMSBackgroundColour_SECONDSORT(TTMSStyle style) {
    return GetABaseTMSBackgroundColour(style);
}
TColor GetABaseTMSTextColour_THIRDSORT(TTMSStyle) { return 0xD30094; }
TColor GetABaseTMSBackgroundColour_THIRDSORT(TTMSStyle style) {
    return GetABaseTMSBackgroundColour(style);
}
TColor GetABaseTMSTextColour_CONTEXTWORD(TTMSStyle) { return 0x8B3D48; }
TColor GetABaseTMSBackgroundColour_CONTEXTWORD(TTMSStyle style) {
    return GetABaseTMSBackgroundColour(style);
}
TColor GetABaseTMSTextColour_DELETED(TTMSStyle) { return 0x808080; }
TColor GetABaseTMSBackgroundColour_DELETED(TTMSStyle style) {
    return GetABaseTMSBackgroundColour(style);
}
TColor GetABaseTMSTextColour_MOSTFREQUENT(TTMSStyle) { return 0x0000FF; }
TColor GetABaseTMSBackgroundColour_MOSTFREQUENT(TTMSStyle style) {
    return GetABaseTMSBackgroundColour(style);
}
// VIEWTEXT returns exactly the base text and background, so StyleStandardColoursViewtext yields
// the same record as StyleStandardColours.
TColor GetABaseTMSTextColour_VIEWTEXT(TTMSStyle style) { return GetABaseTMSTextColour(style); }
TColor GetABaseTMSBackgroundColour_VIEWTEXT(TTMSStyle style) {
    return GetABaseTMSBackgroundColour(style);
}
TColor GetABaseTMSTextColour_VIEWTEXT_KWS(TTMSStyle) { return 0x000080; }
// Unlike the other VIEWTEXT pair, the _KWS background is fixed for all styles.
TColor GetABaseTMSBackgroundColour_VIEWTEXT_KWS(TTMSStyle) { return 0xCDFAFF; }
// The unwanted pair ignores the style entirely.
TColor GetABaseTMSUNwantedTextColour(TTMSStyle) { return 0x00D7FF; }
TColor GetABaseTMSUNWantedBackgroundColour(TTMSStyle) { return 0x006400; }

// ---- single colours ----

TColor GetABaseTMSColour_CLOUD_WORD(TTMSStyle style) { return GetABaseTMSTextColour(style); }
TColor GetABaseTMSColour_CLOUD_WORD_BACKGROUND(TTMSStyle style) {
    return GetABaseTMSBackgroundColour(style);
}
// The cloud shape follows the MOSTFREQUENT text colour, so changing that role recolours the shape
// too.
TColor GetABaseTMSColour_CLOUD_SHAPE(TTMSStyle style) {
    return GetABaseTMSTextColour_MOSTFREQUENT(style);
}
TColor GetABaseTMSColour_CLOUD_BACKGROUND(TTMSStyle style) {
    return GetABaseTMSBackgroundColour(style);
}
// Timeline, sort-triangle and won't-fit colours are fixed for all styles.
TColor GetABaseTMSColour_TIMELINE_HITS_LINE(TTMSStyle) { return 0x008000; }
TColor GetABaseTMSColour_TIMELINE_HITS_BLOB(TTMSStyle) { return 0x000000; }
TColor GetABaseTMSColour_TIMELINE_QUANTITY_LINE(TTMSStyle) { return 0x0000FF; }
TColor GetABaseTMSColour_TIMELINE_QUANTITY_BLOB(TTMSStyle) { return 0x000000; }
TColor GetABaseTMSColour_TIMELINE_QUANTITY_FILL(TTMSStyle) { return 0x808080; }
TColor GetABaseTMSColour_TIMELINE_YEAR_DIVIDER(TTMSStyle) { return 0x000080; }
TColor GetABaseTMSColour_TIMELINE_HORIZ_DIVIDER(TTMSStyle) { return 0xC0C0C0; }
TColor GetABaseTMSColour_SORT_TRIANGLE(TTMSStyle) { return 0x0000FF; }
TColor GetABaseTMSColour_WONT_FIT(TTMSStyle) { return 0x800080; }

// ---- standard colour records ----

namespace {

// Sets only the four tct_ slots; anything else in r stays as default-constructed.
TMyCanvasColourRec ColourRec(TColor text, TColor selected_text, TColor background,
                             TColor selected_background) {
    TMyCanvasColourRec r;
    r.colours[tct_text] = text;
    r.colours[tct_selected_text] = selected_text;
    r.colours[tct_background] = background;
    r.colours[tct_selected_background] = selected_background;
    return r;
}

TMyCanvasColourRecAndTypeface WithTypefaces(const TMyCanvasColourRec& colours,
                                            Ttypeface_Set default_typeface,
                                            Ttypeface_Set highlight_typeface) {
    TMyCanvasColourRecAndTypeface r;
    r.colourset = colours;
    r.default_typeface = default_typeface;
    r.highlight_typeface = highlight_typeface;
    return r;
}

// Found words: each pair of the standard colours exchanged.
TMyCanvasColourRec Exchanged(const TMyCanvasColourRec& c) {
    // With text T, selected text S, background B and selected background H, the result is S, T, H,
    // B; exchanging twice gives the original back.
    return ColourRec(c.colours[tct_selected_text], c.colours[tct_text],
                     c.colours[tct_selected_background], c.colours[tct_background]);
}

}  // namespace

// Text is the style-independent constant; the other three come from the style's table column.
TMyCanvasColourRec StyleStandardColours(TTMSStyle style) {
    return ColourRec(GetABaseTMSTextColour(style), GetABaseTMSHighlightedTextColour(style),
                     GetABaseTMSBackgroundColour(style),
                     GetABaseTMSHighlightBackgroundColour(style));
}

TMyCanvasColourRec StyleStandardColoursViewtext(TTMSStyle style) {
    return ColourRec(GetABaseTMSTextColour_VIEWTEXT(style),
                     GetABaseTMSHighlightedTextColour(style),
                     GetABaseTMSBackgroundColour_VIEWTEXT(style),
                     GetABaseTMSHighlightBackgroundColour(style));
}

TMyCanvasColourRecAndTypeface StyleStandardColoursAndTypeface(TTMSStyle style) {
    // The standard records set strikeout as the default typeface and an empty highlight set; the
    // search records below set bold in both.
    return WithTypefaces(StyleStandardColours(style), {tf_strikeout}, {});
}

TMyCanvasColourRecAndTypeface StyleStandardColoursAndTypefaceViewtext(TTMSStyle style) {
    return WithTypefaces(StyleStandardColoursViewtext(style), {tf_strikeout}, {});
}

TMyCanvasColourRecAndTypeface SearchStandardColoursAndTypeface(TTMSStyle style) {
    // Search colours are the standard ones exchanged, so unselected found text uses the style's
    // highlight pair and selected found text the plain pair.
    return WithTypefaces(Exchanged(StyleStandardColours(style)), {tf_bold}, {tf_bold});
}

TMyCanvasColourRecAndTypeface SearchStandardColoursAndTypefaceViewText(TTMSStyle style) {
    return WithTypefaces(Exchanged(StyleStandardColoursViewtext(style)), {tf_bold}, {tf_bold});
}

}  // namespace cv
