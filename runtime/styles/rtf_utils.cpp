/*
 * Drives a rich-edit control through messages and its selection. Colouring a range always selects
 * it first and then styles that selection, so the caller's selection is lost.
 * RichEdit_ColourAllTheseWords finds hits through NextAccepted, records each in the found list and
 * colours those after the start text, with redraw switched off meanwhile.
 */
#include "runtime/styles/rtf_utils.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/win/CharTypes.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/lists/Useful_Classes.h"

namespace cv {

namespace {

bool IsLetter(char16_t c) { return (CharType1(c) & C1_ALPHA) != 0; }

// Under the default rounding mode, halves go to the even neighbour: 12.5 gives 12 and 13.5 gives
// 14.
int32_t RoundHalfEven(double x) { return static_cast<int32_t>(std::nearbyint(x)); }

// The next occurrence of seek at or after from that the item's one-sided
// bounds accept; -1 when there is none.
int32_t NextAccepted(const TRichEdit& edit, const std::u16string& text, const std::u16string& seek,
                     int32_t from, TMySearchFlags flags) {
    const bool whole_word = flags.Contains(myLeftBounded) && flags.Contains(myRightBounded);
    const auto length = static_cast<int32_t>(text.size());
    const auto seek_length = static_cast<int32_t>(seek.size());
    TSearchTypes options;
    if (whole_word) options.Include(stWholeWord);
    while (from <= length) {
        const int32_t p = edit.FindText(seek, from, length - from, options);
        // A whole-word search is left to the control, so its first hit is final.
        if (p < 0 || whole_word) return p;
        const int32_t after = p + seek_length;
        const bool rejected = (flags.Contains(myRightBounded) && after < length && IsLetter(text[after])) ||
                              (flags.Contains(myLeftBounded) && p > 0 && IsLetter(text[p - 1]));
        if (!rejected) return p;
        // For seek cat in concat bounded on the left, the hit at 3 follows the letter n and is
        // rejected; the search from 4 finds nothing, so the result is -1.
        from = p + 1;
    }
    return -1;
}

std::u16string WithoutCR(std::u16string s) {
    s.erase(std::remove(s.begin(), s.end(), u'\r'), s.end());
    return s;
}

}  // namespace

void SetRicheditMargins(TRichEdit& edit, int32_t left, int32_t right) {
    const auto margins = static_cast<LPARAM>((static_cast<uint32_t>(right) & 0xFFFF) << 16 |
                                             (static_cast<uint32_t>(left) & 0xFFFF));
    edit.Perform(EM_SETMARGINS, EC_USEFONTINFO, margins);
}

void RichEdit_SetSelBgColor(TRichEdit& edit, TColor colour) {
    CHARFORMAT2W format{};
    format.cbSize = sizeof format;
    // Only the background attribute is in the mask, so the selection's other character attributes
    // are left as they are.
    format.dwMask = CFM_BACKCOLOR;
    format.crBackColor = static_cast<uint32_t>(colour);
    edit.Perform(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
}

void RichEdit_ColourASection(TRichEdit& edit, TColor colour, TColor background, const T3_longint_rec& range,
                             TFontStyles styles) {
    edit.SetSelStart(range.long0);
    edit.SetSelLength(range.long1);
    edit.SetSelStyle(styles);
    edit.SetSelColor(colour);
    RichEdit_SetSelBgColor(edit, background);
}

void CentreLineVerticallyInEdit(TRichEdit& edit, int32_t line) {
    const auto first = static_cast<int32_t>(edit.Perform(EM_GETFIRSTVISIBLELINE, 0, 0));
    const int32_t h = std::abs(edit.Font.Height());
    const int32_t visible = h == 0 ? 0 : RoundHalfEven(static_cast<double>(edit.ClientHeight) / h);
    const int32_t target = visible > 1 ? std::max(0, line - RoundHalfEven(visible / 2.0) + 1) : line;
    if (target != first) edit.Perform(EM_LINESCROLL, 0, target - first);
}

void RichEdit_ScrollToPOsition(TRichEdit& edit, int32_t position) {
    if (position < 0 || !edit.ParentShowing) return;
    edit.SetFocus();
    edit.SetSelStart(position);
    edit.Perform(EM_SCROLLCARET, 0, 0);
}

void RichEdit_ColourAllTheseWords(TRichEdit* edit, const std::u16string& start_text, TColor colour,
                                  TColor background, TColor avoid_colour, TColor avoid_background,
                                  TFontStyles styles, TFontStyles avoid_styles,
                                  const TSimpleSearchlist* search_list, T3LongintList* found,
                                  const TColourWordsProgress& progress, bool& running) {
    if (edit == nullptr || search_list == nullptr || search_list->Count() == 0 || found == nullptr) return;
    running = true;
    found->Clear();
    const std::u16string text = WithoutCR(edit->Text());
    edit->Perform(WM_SETREDRAW, 0, 0);
    TSearchTypes whole_word;
    whole_word.Include(stWholeWord);
    // start is -1 when there is no start text or it is not found, and every hit has p > -1, so all
    // hits are coloured.
    const int32_t start = start_text.empty()
                              ? -1
                              : edit->FindText(start_text, 0, static_cast<int32_t>(text.size()), whole_word);
    int32_t first_found = -1;
    const int32_t count = search_list->Count();
    for (int32_t i = 0; i < count; ++i) {
        // Widened to 64 bits so that i * 100 cannot overflow; item 3 of 8 reports 37.
        if (progress) progress(static_cast<int32_t>(static_cast<int64_t>(i) * 100 / count));
        MyYieldProcess();
        // Once running is cleared, the remaining items still report progress and yield, but they
        // are not searched.
        if (!running) continue;
        const TSimpleSearch_rec item = search_list->GetAValue(i);
        const std::u16string seek = WithoutCR(item.seek);
        const bool avoid = item.flags.Contains(mySW_To_Avoid);
        const auto length = static_cast<int32_t>(seek.size());
        for (int32_t p = NextAccepted(*edit, text, seek, 0, item.flags); p >= 0 && running;
             p = NextAccepted(*edit, text, seek, p + length, item.flags)) {
            const T3_longint_rec range{p, length, i};
            found->AddOne(range);
            MyYieldProcess();
            // A hit that starts exactly at the start text's position is recorded but not coloured.
            if (p > start) {
                if (avoid) RichEdit_ColourASection(*edit, avoid_colour, avoid_background, range, avoid_styles);
                else RichEdit_ColourASection(*edit, colour, background, range, styles);
            }
        }
        // Entry 0 is the first hit recorded, that is, the first occurrence of the earliest item
        // that has any, which is not necessarily the lowest position.
        if (found->Count() > 0) first_found = found->GetATriple(0).long0;
    }
    running = false;
    edit->Perform(WM_SETREDRAW, 1, 0);
    if (first_found >= 0) RichEdit_ScrollToPOsition(*edit, first_found);
}

}  // namespace cv
