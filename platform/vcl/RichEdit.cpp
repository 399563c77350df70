/*
 * Holds a rich edit's text in memory, with each line break stored as a single '\r'. line_starts_
 * holds the offset of every line, and formats_ holds one character format per character. SetText
 * rebuilds all three, so they stay the same length and in step. The selection (sel_start_,
 * sel_length_) bounds every format change. FindText searches either the text itself or a cached
 * uppercase copy that SetText invalidates. Perform maps the supported edit-control messages onto
 * these methods.
 */
#include "platform/vcl/RichEdit.h"

#include <algorithm>
#include <cstring>

#include "platform/win/CaseMapping.h"
#include "platform/win/CharTypes.h"
#include "platform/win/Locale.h"

namespace cv {

namespace {

// A word unit is any character classed as a letter or a digit.
bool IsWordUnit(char16_t c) { return (CharType1(c) & (C1_ALPHA | C1_DIGIT)) != 0; }

std::u16string Upcased(std::u16string_view s) {
    std::u16string u(s);
    // The case mapping works in place, so the uppercase copy has the same length and offsets as
    // the text it came from.
    CharUpperBuffW(u.data(), static_cast<uint32_t>(u.size()), LOCALE_USER_DEFAULT);
    return u;
}

}  // namespace

TRichEdit::TRichEdit(TComponent* owner) : TComponent(owner) {}

std::u16string TRichEdit::Text() const {
    std::u16string text;
    // Each stored '\r' gains a '\n', and line_starts_ has one entry per break plus one, so this
    // reserve covers the result.
    text.reserve(content_.size() + line_starts_.size());
    for (const char16_t c : content_) {
        text += c;
        if (c == u'\r') text += u'\n';
    }
    return text;
}

void TRichEdit::SetText(std::u16string_view text) {
    content_.clear();
    line_starts_.assign(1, 0);
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        // "\r\n" is read as one break, and a lone '\n' becomes '\r'. For example, "a\r\nb\nc" is
        // stored as "a\rb\rc" with line starts {0, 2, 4}.
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        if (c == u'\n') c = u'\r';
        content_ += c;
        if (c == u'\r') line_starts_.push_back(static_cast<int32_t>(content_.size()));
    }
    upcased_valid_ = false;
    // Every character takes the control font's colour and style, with background -1 for the
    // default.
    formats_.assign(content_.size(), TRichCharFormat{Font.Color(), -1, Font.Style()});
    sel_start_ = sel_length_ = 0;
    first_visible_ = 0;
}

void TRichEdit::SetSelStart(int32_t position) {
    // Moving the caret collapses the selection.
    sel_start_ = std::clamp<int32_t>(position, 0, static_cast<int32_t>(content_.size()));
    sel_length_ = 0;
}

void TRichEdit::SetSelLength(int32_t length) {
    // The length is limited to what remains after the start. With 10 characters and the start at
    // 8, a requested length of 5 becomes 2.
    sel_length_ = std::clamp<int32_t>(length, 0, static_cast<int32_t>(content_.size()) - sel_start_);
}

TRichCharFormat TRichEdit::CharFormat(int32_t position) const {
    if (position < 0 || static_cast<size_t>(position) >= formats_.size())
        return TRichCharFormat{Font.Color(), -1, Font.Style()};
    return formats_[static_cast<size_t>(position)];
}

TRichCharFormat TRichEdit::SelAttributes() const { return CharFormat(sel_start_); }

void TRichEdit::SetSelColor(TColor color) {
    // SelStart and SelLength clamp the selection, so sel_start_ + i stays inside formats_.
    for (int32_t i = 0; i < sel_length_; ++i) formats_[static_cast<size_t>(sel_start_ + i)].color = color;
}

void TRichEdit::SetSelStyle(TFontStyles style) {
    for (int32_t i = 0; i < sel_length_; ++i) formats_[static_cast<size_t>(sel_start_ + i)].style = style;
}

int32_t TRichEdit::FindText(std::u16string_view text, int32_t start, int32_t length,
                            TSearchTypes options) const {
    const auto size = static_cast<int64_t>(content_.size());
    if (text.empty() || start < 0 || length < 0 || start > size) return -1;
    // The sum is taken in 64 bits, so a large length cannot overflow. The result is capped at the
    // text's end.
    const int64_t end = std::min<int64_t>(size, static_cast<int64_t>(start) + length);
    const bool exact = options.Contains(stMatchCase);
    if (!exact && !upcased_valid_) {
        upcased_ = Upcased(content_);
        upcased_valid_ = true;
    }
    // The search is cut off at end, so a match must lie entirely inside [start, end).
    const std::u16string_view haystack = std::u16string_view(exact ? content_ : upcased_).substr(0, static_cast<size_t>(end));
    const std::u16string needle = exact ? std::u16string(text) : Upcased(text);
    for (size_t at = haystack.find(needle, static_cast<size_t>(start)); at != std::u16string_view::npos;
         at = haystack.find(needle, at + 1)) {
        if (options.Contains(stWholeWord)) {
            const size_t after = at + needle.size();
            // Word boundaries are checked in the text itself. In "scat cat", searching for "cat"
            // skips offset 1, which follows 's', and returns 5.
            if ((at > 0 && IsWordUnit(content_[at - 1])) || (after < content_.size() && IsWordUnit(content_[after])))
                continue;
        }
        return static_cast<int32_t>(at);
    }
    return -1;
}

int32_t TRichEdit::LineCount() const { return static_cast<int32_t>(line_starts_.size()); }

int32_t TRichEdit::LineFromChar(int32_t position) const {
    const auto it = std::upper_bound(line_starts_.begin(), line_starts_.end(), position);
    return std::max<int32_t>(0, static_cast<int32_t>(it - line_starts_.begin()) - 1);
}

int32_t TRichEdit::VisibleLineCount() const {
    const int32_t h = Font.PixelHeight();
    // Always at least 1. A client height of 100 with 16-pixel lines gives 6.
    return std::max<int32_t>(1, h > 0 ? ClientHeight / h : 1);
}

void TRichEdit::ScrollLines(int32_t lines) {
    // Scrolling past either end stops at the first or the last line.
    first_visible_ = std::clamp<int32_t>(first_visible_ + lines, 0, LineCount() - 1);
}

void TRichEdit::ScrollCaretIntoView() {
    const int32_t line = LineFromChar(sel_start_);
    if (line < first_visible_) first_visible_ = line;
    else if (line >= first_visible_ + VisibleLineCount()) first_visible_ = line - VisibleLineCount() + 1;
}

// Only the attributes whose mask bits are set change. Each style's bit in dwEffects then says
// whether it is turned on or off.
void TRichEdit::ApplyFormat(const CHARFORMAT2W& format) {
    const struct {
        uint32_t mask;
        TFontStyle style;
    } styles[] = {{CFM_BOLD, fsBold}, {CFM_ITALIC, fsItalic}, {CFM_UNDERLINE, fsUnderline}, {CFM_STRIKEOUT, fsStrikeOut}};
    for (int32_t i = 0; i < sel_length_; ++i) {
        TRichCharFormat& f = formats_[static_cast<size_t>(sel_start_ + i)];
        if (format.dwMask & CFM_COLOR) f.color = static_cast<TColor>(format.crTextColor);
        if (format.dwMask & CFM_BACKCOLOR)
            f.background = (format.dwEffects & CFE_AUTOBACKCOLOR) ? -1 : static_cast<TColor>(format.crBackColor);
        for (const auto& s : styles) {
            if (!(format.dwMask & s.mask)) continue;
            if (format.dwEffects & s.mask) f.style.Include(s.style);
            else f.style.Exclude(s.style);
        }
    }
}

LRESULT TRichEdit::Perform(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SETREDRAW: redraw_ = wParam != 0; return 0;
        // lParam carries the number of lines to scroll; 1 reports success.
        case EM_LINESCROLL: ScrollLines(static_cast<int32_t>(lParam)); return 1;
        case EM_SCROLLCARET: ScrollCaretIntoView(); return 0;
        case EM_GETFIRSTVISIBLELINE: return first_visible_;
        case EM_SETMARGINS:
            // The left margin is in the low word of lParam and the right margin in the high word.
            if (wParam & EC_LEFTMARGIN) left_margin_ = static_cast<int32_t>(lParam & 0xFFFF);
            if (wParam & EC_RIGHTMARGIN) right_margin_ = static_cast<int32_t>((lParam >> 16) & 0xFFFF);
            return 0;
        case EM_SETCHARFORMAT: {
            // Only selection formatting with a non-null structure is handled; anything else
            // returns 0 and changes nothing.
            if (lParam == 0 || !(wParam & SCF_SELECTION)) return 0;
            CHARFORMAT2W format;
            // Only cbSize is copied first. A structure of another size is refused before the full
            // copy, which would otherwise read past it.
            std::memcpy(&format, reinterpret_cast<const void*>(lParam), sizeof(uint32_t));
            if (format.cbSize != sizeof format) return 0;
            std::memcpy(&format, reinterpret_cast<const void*>(lParam), sizeof format);
            ApplyFormat(format);
            return 1;
        }
        default: return 0;
    }
}

}  // namespace cv
