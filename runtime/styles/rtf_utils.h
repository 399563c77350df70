// Operations on a rich-edit control: margins, the selection's background,
// colouring a range, centring a line, scrolling to a position, and colouring
// every occurrence of a list of search words.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/vcl/Graphics.h"
#include "platform/vcl/RichEdit.h"
#include "runtime/identity/basic_types.h"

namespace cv {

class T3LongintList;
class TSimpleSearchlist;

// Both margins (left in the low, right in the high 16 bits).
void SetRicheditMargins(TRichEdit& edit, int32_t left, int32_t right);
// The background colour of the current selection.
void RichEdit_SetSelBgColor(TRichEdit& edit, TColor colour);
// Selects range.long0 for range.long1 characters and gives them the font
// style, colour and background.
void RichEdit_ColourASection(TRichEdit& edit, TColor colour, TColor background, const T3_longint_rec& range,
                             TFontStyles styles);
// Scrolls so that the line sits in the middle of the visible lines (at the
// top when there is room for one line only).
void CentreLineVerticallyInEdit(TRichEdit& edit, int32_t line);
// For a position of 0 or more in a control whose parent is showing: focuses
// it, puts the caret at the position and scrolls the caret into view.
void RichEdit_ScrollToPOsition(TRichEdit& edit, int32_t position);

// Progress of RichEdit_ColourAllTheseWords: the percentage of items begun.
using TColourWordsProgress = std::function<void(int32_t percent)>;

// Colours every occurrence of every search item after the first whole-word
// occurrence of start_text (everywhere when start_text is empty or not
// found), with the avoid colours and styles for items marked mySW_To_Avoid.
// Every occurrence found, coloured or not, is added to `found` as
// (position, length, item index); positions count in the text without CRs.
// An item bounded on both sides is searched for as a whole word; one bounded
// on one side only skips occurrences with a letter on that side (at the
// text's first and last positions too) and goes on to the next. Case is
// ignored. Between items and between occurrences the host is yielded to and
// `running` is looked at: clearing it stops the colouring. At the end
// `running` is cleared and the control is scrolled to the first occurrence
// found. Nothing happens (running untouched) without an edit, a non-empty
// search list or a found list.
void RichEdit_ColourAllTheseWords(TRichEdit* edit, const std::u16string& start_text, TColor colour,
                                  TColor background, TColor avoid_colour, TColor avoid_background,
                                  TFontStyles styles, TFontStyles avoid_styles,
                                  const TSimpleSearchlist* search_list, T3LongintList* found,
                                  const TColourWordsProgress& progress, bool& running);

}  // namespace cv
