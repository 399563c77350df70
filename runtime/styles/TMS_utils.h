// Colours of the visual styles: the per-style colour table, the colour roles
// of the suite (tags, search words, sort keys, timelines, word clouds) and
// the standard colour records of ordinary and found text.
//
// Every routine takes a style ordinal; an ordinal outside the component
// pack's styles (TMSStyleCount and above) takes a column of its own, the
// "other" column. Colours are 0x00BBGGRR; clBtnFace (a system colour) stands
// for the system's button face where a style leaves the colour to it.
#pragma once

#include "platform/controls/TMSStyles.h"
#include "platform/win/WinTypes.h"
#include "runtime/identity/my_types_mini.h"

namespace cv {

// ---- per-style colours ----
TColor GetABaseTMSTextColour(TTMSStyle style);  // black for every style
TColor GetABaseTMSBackgroundColour(TTMSStyle style);
TColor GetABaseTMSHighlightedTextColour(TTMSStyle style);
TColor GetABaseTMSHighlightBackgroundColour(TTMSStyle style);
TColor GetABaseTMSGradientBackgroundLightColour(TTMSStyle style);
TColor GetABaseTMSGradientBackgroundDarkColour(TTMSStyle style);
TColor GetABaseTMSButtonColour(TTMSStyle style);
TColor GetABaseTMSScrollTextColour(TTMSStyle style);
TColor GetABaseTMSScrollLightBackgroundColour(TTMSStyle style);
TColor GetABaseTMSScrollDarkBackgroundColour(TTMSStyle style);

// ---- colour roles: a text colour and a background colour each ----
// Backgrounds are the style's base background unless said otherwise.
TColor GetABaseTMSTextColour_TAGS(TTMSStyle style);          // 808080
TColor GetABaseTMSBackgroundColour_TAGS(TTMSStyle style);
TColor GetABaseTMSTextColour_SEARCHWORD(TTMSStyle style);    // FF0000
TColor GetABaseTMSBackgroundColour_SEARCHWORD(TTMSStyle style);
TColor GetABaseTMSTextColour_MAINSORT(TTMSStyle style);      // 000080
TColor GetABaseTMSBackgroundColour_MAINSORT(TTMSStyle style);
TColor GetABaseTMSTextColour_SECONDSORT(TTMSStyle style);    // 006400
TColor GetABaseTMSBackgroundColour_SECONDSORT(TTMSStyle style);
TColor GetABaseTMSTextColour_THIRDSORT(TTMSStyle style);     // D30094
TColor GetABaseTMSBackgroundColour_THIRDSORT(TTMSStyle style);
TColor GetABaseTMSTextColour_CONTEXTWORD(TTMSStyle style);   // 8B3D48
TColor GetABaseTMSBackgroundColour_CONTEXTWORD(TTMSStyle style);
TColor GetABaseTMSTextColour_DELETED(TTMSStyle style);       // 808080
TColor GetABaseTMSBackgroundColour_DELETED(TTMSStyle style);
TColor GetABaseTMSTextColour_MOSTFREQUENT(TTMSStyle style);  // 0000FF
TColor GetABaseTMSBackgroundColour_MOSTFREQUENT(TTMSStyle style);
TColor GetABaseTMSTextColour_VIEWTEXT(TTMSStyle style);      // the base text colour
TColor GetABaseTMSBackgroundColour_VIEWTEXT(TTMSStyle style);
TColor GetABaseTMSTextColour_VIEWTEXT_KWS(TTMSStyle style);  // 000080
TColor GetABaseTMSBackgroundColour_VIEWTEXT_KWS(TTMSStyle style);  // CDFAFF
TColor GetABaseTMSUNwantedTextColour(TTMSStyle style);       // 00D7FF
TColor GetABaseTMSUNWantedBackgroundColour(TTMSStyle style); // 006400

// ---- single colours ----
TColor GetABaseTMSColour_CLOUD_WORD(TTMSStyle style);             // base text
TColor GetABaseTMSColour_CLOUD_WORD_BACKGROUND(TTMSStyle style);  // base background
TColor GetABaseTMSColour_CLOUD_SHAPE(TTMSStyle style);            // the MOSTFREQUENT text colour
TColor GetABaseTMSColour_CLOUD_BACKGROUND(TTMSStyle style);       // base background
TColor GetABaseTMSColour_TIMELINE_HITS_LINE(TTMSStyle style);     // 008000
TColor GetABaseTMSColour_TIMELINE_HITS_BLOB(TTMSStyle style);     // 000000
TColor GetABaseTMSColour_TIMELINE_QUANTITY_LINE(TTMSStyle style); // 0000FF
TColor GetABaseTMSColour_TIMELINE_QUANTITY_BLOB(TTMSStyle style); // 000000
TColor GetABaseTMSColour_TIMELINE_QUANTITY_FILL(TTMSStyle style); // 808080
TColor GetABaseTMSColour_TIMELINE_YEAR_DIVIDER(TTMSStyle style);  // 000080
TColor GetABaseTMSColour_TIMELINE_HORIZ_DIVIDER(TTMSStyle style); // C0C0C0
TColor GetABaseTMSColour_SORT_TRIANGLE(TTMSStyle style);          // 0000FF
TColor GetABaseTMSColour_WONT_FIT(TTMSStyle style);               // 800080

// ---- standard colour records ----
// Text: base text; selected text: highlighted text; background: base
// background; selected background: highlight background.
TMyCanvasColourRec StyleStandardColours(TTMSStyle style);
// The same from the VIEWTEXT roles (the same values).
TMyCanvasColourRec StyleStandardColoursViewtext(TTMSStyle style);
// The standard colours with the default typeface {tf_strikeout} and no
// highlight typeface.
TMyCanvasColourRecAndTypeface StyleStandardColoursAndTypeface(TTMSStyle style);
TMyCanvasColourRecAndTypeface StyleStandardColoursAndTypefaceViewtext(TTMSStyle style);
// Found search words: the standard colours with each pair exchanged (text:
// highlighted text, selected text: base text, background: highlight
// background, selected background: base background), both typefaces bold.
TMyCanvasColourRecAndTypeface SearchStandardColoursAndTypeface(TTMSStyle style);
TMyCanvasColourRecAndTypeface SearchStandardColoursAndTypefaceViewText(TTMSStyle style);

}  // namespace cv
