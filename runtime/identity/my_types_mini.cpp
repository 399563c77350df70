/*
 * Builds the two fixed canvas colour schemes and their typeface pairs, and turns a stored colour
 * that refers to a system colour into its current value. Each scheme fills all four slots indexed
 * by TMyCanvasColourTypes; the typeface variants wrap a scheme, bold in both sets for the search
 * style.
 */
#include "runtime/identity/my_types_mini.h"

#include "platform/win/SysColors.h"

namespace cv {

TMyCanvasColourRec StyleSearchColours() {
    TMyCanvasColourRec r;
    r.colours[tct_text] = 0xFFFFFF;
    r.colours[tct_selected_text] = 0x000080;
    r.colours[tct_background] = 0x000080;
    r.colours[tct_selected_background] = 0xFFFFFF;
    return r;
}

TMyCanvasColourRec BogStandardColours() {
    TMyCanvasColourRec r;
    r.colours[tct_text] = 0;
    r.colours[tct_selected_text] = 0xFFFFFF;
    r.colours[tct_background] = 0xFFFFFF;
    r.colours[tct_selected_background] = 0x660000;
    return r;
}

TMyCanvasColourRecAndTypeface BogStandardColoursAndTypeface() {
    TMyCanvasColourRecAndTypeface r;
    r.colourset = BogStandardColours();
    // Both typeface sets stay empty.
    return r;
}

TMyCanvasColourRecAndTypeface StyleSearchColoursAndTypeface() {
    TMyCanvasColourRecAndTypeface r;
    r.colourset = StyleSearchColours();
    r.default_typeface = {tf_bold};
    r.highlight_typeface = {tf_bold};
    return r;
}

int32_t MyColourToRGB(int32_t colour) {
    // Only the low byte is passed on; e.g. 0x80000005 is negative as an int32 and yields system
    // colour 5.
    if (colour < 0) return static_cast<int32_t>(GetSysColor(colour & 0xFF));
    return colour;
}

}  // namespace cv
