/*
 * Maps a search category number to one of five fixed colour sets or text colours, cycling by the
 * remainder modulo 5.
 */
#include "runtime/styles/language_utils.h"

#include "runtime/styles/MyTMSStyleBase.h"
#include "runtime/styles/TMS_utils.h"

namespace cv {

namespace {

// text, selected text, background, selected background by n mod 5.
constexpr TColor kCategoryColours[5][4] = {
    {0xFFFFFF, 0x006400, 0x006400, 0xFFFFFF},
    {0xF0FBFF, 0x8B0000, 0x8B0000, 0xF0FBFF},
    {0xFFFFFF, 0xFFFFFF, 0x800080, 0x800080},
    {0xF0FBFF, 0x000080, 0x000080, 0xF0FBFF},
    {0xFFFFFF, 0x800000, 0x800000, 0xFFFFFF},
};

}  // namespace

TMyCanvasColourRec SearchFoundColoursFromNumber(int32_t n) {
    // The C++ remainder keeps the sign of n: -3 % 5 is -3, which picks set 4, while -5 % 5 is 0
    // and picks set 0.
    const int32_t k = n % 5 < 0 ? 4 : n % 5;
    TMyCanvasColourRec r;
    for (int c = 0; c < 4; ++c) r.colours[c] = kCategoryColours[k][c];
    return r;
}

TMyCanvasColourRecAndTypeface SearchFoundColoursAndFontStyleFromNumber(int32_t n) {
    TMyCanvasColourRecAndTypeface r;
    r.colourset = SearchFoundColoursFromNumber(n);
    r.default_typeface = {tf_bold};
    r.highlight_typeface = {tf_bold};
    return r;
}

TColor TextColourFromNumber(int32_t n) {
    switch (n % 5) {
        case 1: return 0xFF0000;
        case 2: return 0x006400;
        case 3: return 0x8B0000;
        case 4: return 0xD30094;
        // Negative remainders also land here and get the base text colour of the global style.
        default: return GetABaseTMSTextColour(GlobalTMSStyle);
    }
}

}  // namespace cv
