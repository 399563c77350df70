// A headless rich-edit control: the text, the selection and each
// character's colour, background and font style, the visible lines, and the
// rich-edit messages the system sends to it.
//
// Positions count characters as the control keeps them: a line break is one
// unit (CR). Text() gives line breaks as CR LF, so removing every CR from
// Text() gives the control's positions.
//
// Lines scroll whole: FirstVisibleLine is the top line, and the control
// shows ClientHeight / line height lines (at least one). There is no screen:
// redrawing is a flag, focus a flag, and the parent is showing unless
// ParentShowing is cleared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vcl/Components.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/WinTypes.h"

namespace cv {

// The rich-edit messages the model answers.
inline constexpr UINT WM_SETREDRAW = 0x000B;
inline constexpr UINT EM_LINESCROLL = 0x00B6;
inline constexpr UINT EM_SCROLLCARET = 0x00B7;
inline constexpr UINT EM_GETFIRSTVISIBLELINE = 0x00CE;
inline constexpr UINT EM_SETMARGINS = 0x00D3;
inline constexpr UINT EM_SETCHARFORMAT = 0x0444;

inline constexpr WPARAM EC_LEFTMARGIN = 0x0001;
inline constexpr WPARAM EC_RIGHTMARGIN = 0x0002;
inline constexpr WPARAM EC_USEFONTINFO = 0xFFFF;
inline constexpr WPARAM SCF_SELECTION = 0x0001;

inline constexpr uint32_t CFM_BOLD = 0x00000001;
inline constexpr uint32_t CFM_ITALIC = 0x00000002;
inline constexpr uint32_t CFM_UNDERLINE = 0x00000004;
inline constexpr uint32_t CFM_STRIKEOUT = 0x00000008;
inline constexpr uint32_t CFM_BACKCOLOR = 0x04000000;
inline constexpr uint32_t CFM_COLOR = 0x40000000;
inline constexpr uint32_t CFE_AUTOBACKCOLOR = CFM_BACKCOLOR;

// The extended character format (116 bytes, the platform's layout).
#pragma pack(push, 1)
struct CHARFORMAT2W {
    uint32_t cbSize;
    uint32_t dwMask;
    uint32_t dwEffects;
    int32_t yHeight;
    int32_t yOffset;
    uint32_t crTextColor;
    uint8_t bCharSet;
    uint8_t bPitchAndFamily;
    char16_t szFaceName[32];
    uint16_t wWeight;
    int16_t sSpacing;
    uint8_t padding0[2];
    uint32_t crBackColor;
    uint32_t lcid;
    uint32_t dwCookie;
    int16_t sStyle;
    uint16_t wKerning;
    uint8_t bUnderlineType;
    uint8_t bAnimation;
    uint8_t bRevAuthor;
    uint8_t bUnderlineColor;
};
#pragma pack(pop)
static_assert(sizeof(CHARFORMAT2W) == 116);
static_assert(offsetof(CHARFORMAT2W, crBackColor) == 96);

// Options of FindText.
enum TSearchType : uint8_t { stWholeWord, stMatchCase };
using TSearchTypes = TSetOf<TSearchType, 1>;

// One character's look; a background of -1 is the control's own.
struct TRichCharFormat {
    TColor color = clBlack;
    TColor background = -1;
    TFontStyles style;
    friend bool operator==(const TRichCharFormat&, const TRichCharFormat&) = default;
};

class TRichEdit : public TComponent {
public:
    explicit TRichEdit(TComponent* owner = nullptr);

    // The text with CR LF line breaks; setting it takes CR LF, CR or LF as a
    // line break, clears the formats and the selection and scrolls to the top.
    std::u16string Text() const;
    void SetText(std::u16string_view text);
    // The text as the control keeps it (one CR per line break).
    const std::u16string& Content() const { return content_; }

    int32_t SelStart() const { return sel_start_; }
    int32_t SelLength() const { return sel_length_; }
    // Both are clamped to the text.
    void SetSelStart(int32_t position);
    void SetSelLength(int32_t length);

    // The selection's font colour and style (the format of its first
    // character when read); setting changes every selected character.
    TRichCharFormat SelAttributes() const;
    void SetSelColor(TColor color);
    void SetSelStyle(TFontStyles style);
    // The format of one character (a default format outside the text).
    TRichCharFormat CharFormat(int32_t position) const;

    // The position of the first match of text within [start, end) of the
    // control's positions, or -1. Without stMatchCase case is ignored (simple
    // upper-casing, unit for unit); with stWholeWord the match is neither
    // preceded nor followed by a letter or digit.
    int32_t FindText(std::u16string_view text, int32_t start, int32_t length, TSearchTypes options) const;

    // The number of lines (1 for an empty text) and the line a position is on.
    int32_t LineCount() const;
    int32_t LineFromChar(int32_t position) const;
    int32_t VisibleLineCount() const;

    // Handles the messages above; 0 for any other.
    LRESULT Perform(UINT message, WPARAM wParam, LPARAM lParam);

    bool Focused() const { return focused_; }
    void SetFocus() { focused_ = true; }
    bool Redrawing() const { return redraw_; }
    int32_t FirstVisibleLine() const { return first_visible_; }
    int32_t LeftMargin() const { return left_margin_; }
    int32_t RightMargin() const { return right_margin_; }

    TFont Font;
    int32_t ClientHeight = 200;
    bool ParentShowing = true;

private:
    void ScrollLines(int32_t lines);
    void ScrollCaretIntoView();
    void ApplyFormat(const CHARFORMAT2W& format);

    std::u16string content_;
    std::vector<TRichCharFormat> formats_;
    // The content upper-cased for searches that ignore case, made on demand.
    mutable std::u16string upcased_;
    mutable bool upcased_valid_ = false;
    std::vector<int32_t> line_starts_{0};
    int32_t sel_start_ = 0;
    int32_t sel_length_ = 0;
    int32_t first_visible_ = 0;
    int32_t left_margin_ = 0;
    int32_t right_margin_ = 0;
    bool focused_ = false;
    bool redraw_ = true;
};

}  // namespace cv
