// Fonts and canvases: the font model of a canvas and a canvas that measures
// text in its current font through a metrics backend, with a deterministic
// backend for tests. The canvas hands its drawing operations (text out, fill,
// ellipsis text) with the current font, brush, text alignment and background
// mode to a painter; a recording painter logs them for tests. A painter with
// real pixels comes with the results grid.
//
// A canvas gives itself a device-context handle for as long as it lives
// (TextMeasure.h), so code that only holds the handle measures in the
// canvas's current font with GetTextExtentPoint32W and
// GetTextExtentExPointW.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/vcl/Sets.h"
#include "platform/vcl/TextMeasure.h"
#include "platform/win/WinTypes.h"

namespace cv {

enum TFontStyle : uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSetOf<TFontStyle, 1>;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;

enum TBrushStyle : uint8_t { bsSolid, bsClear };

// Text alignment of a device (SetTextAlign): x is where the text starts
// (TA_LEFT) or ends (TA_RIGHT).
enum : uint32_t { TA_LEFT = 0, TA_RIGHT = 2 };
// Background modes (SetBkMode).
enum : int32_t { TRANSPARENT = 1, OPAQUE = 2 };
// Text-out options (ExtTextOutW).
enum : uint32_t { ETO_OPAQUE = 2, ETO_CLIPPED = 4, ETO_RTLREADING = 128 };
// DrawTextW formats.
enum : uint32_t {
    DT_LEFT = 0x0,
    DT_CENTER = 0x1,
    DT_RIGHT = 0x2,
    DT_SINGLELINE = 0x20,
    DT_NOCLIP = 0x100,
    DT_NOPREFIX = 0x800,
    DT_PATH_ELLIPSIS = 0x4000,
    DT_END_ELLIPSIS = 0x8000,
    DT_RTLREADING = 0x20000,
};

// A font: typeface name, size, style and colour. Size is in points and
// Height in pixels at PixelsPerInch (96); a negative Height is the character
// height without internal leading, as the platform keeps it, and the two
// follow each other: Height = -round(Size * 96 / 72), Size =
// -round(Height * 72 / 96).
class TFont {
public:
    static constexpr int32_t PixelsPerInch = 96;

    const std::u16string& Name() const { return name_; }
    void SetName(std::u16string name) { name_ = std::move(name); }
    int32_t Size() const;
    void SetSize(int32_t points);
    int32_t Height() const { return height_; }
    void SetHeight(int32_t pixels) { height_ = pixels; }
    // The height in pixels, whatever its sign.
    int32_t PixelHeight() const;
    TFontStyles Style() const { return style_; }
    void SetStyle(TFontStyles style) { style_ = style; }
    TColor Color() const { return color_; }
    void SetColor(TColor color) { color_ = color; }

    friend bool operator==(const TFont&, const TFont&) = default;

private:
    std::u16string name_ = u"Tahoma";
    int32_t height_ = -11;  // 8 points
    TFontStyles style_;
    TColor color_ = clBlack;
};

// What a canvas measures with: widths and heights of text in a font.
class TCanvasMetrics {
public:
    virtual ~TCanvasMetrics() = default;
    // Width of the count units at text (count >= 0; 0 for none).
    virtual int32_t TextWidth(const TFont& font, const char16_t* text, int32_t count) = 0;
    // Height of one line of text in the font.
    virtual int32_t TextHeight(const TFont& font) = 0;
    // extents[i] := width of the first i + 1 units, i in 0 .. count - 1; the
    // values never decrease.
    virtual void PartialExtents(const TFont& font, const char16_t* text, int32_t count,
                                int32_t* extents) = 0;
};

// Deterministic metrics: a line is PixelHeight() high and every unit is
// max(1, PixelHeight() / 2) wide, one pixel more in bold; a unit given a width
// of its own (SetWidthOf) has that width in every font. The default font
// (8 points, 11 pixels) gives units 5 pixels wide and lines 11 high.
class TFixedCanvasMetrics : public TCanvasMetrics {
public:
    void SetWidthOf(char16_t unit, int32_t width) { measurer_.SetWidthOf(unit, width); }
    // The width of one unit in the font.
    int32_t UnitWidth(const TFont& font) const;

    int32_t TextWidth(const TFont& font, const char16_t* text, int32_t count) override;
    int32_t TextHeight(const TFont& font) override;
    void PartialExtents(const TFont& font, const char16_t* text, int32_t count,
                        int32_t* extents) override;

private:
    TFixedTextMeasurer& For(const TFont& font);
    TFixedTextMeasurer measurer_;
};

// True when a shown character may begin at pos of text: never inside a
// surrogate pair, before a combining mark (gc Mn, Mc, Me), or next to a zero
// width joiner. The text's two ends are boundaries.
bool IsCharacterBoundary(std::u16string_view text, size_t pos);

// The brush a canvas fills with.
struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
    friend bool operator==(const TBrush&, const TBrush&) = default;
};

// What a drawing operation is done with: the canvas state at the time.
struct TDrawState {
    TColor font_color = clBlack;
    TFontStyles font_style;
    TBrush brush;
    uint32_t text_align = TA_LEFT;
    int32_t bk_mode = OPAQUE;
};

enum TCanvasOpKind : uint8_t { cop_fill_rect, cop_text_out, cop_draw_text };

// One drawing operation as a painter receives it. For text out, x and y are
// the reference point and clip the clipping rect (all zero without
// ETO_CLIPPED); for drawn text, clip is the formatting rect and text the text
// as shown (shortened when an ellipsis format asked for it); for a fill, clip
// is the rect.
struct TCanvasOp {
    TCanvasOpKind kind = cop_fill_rect;
    int32_t x = 0;
    int32_t y = 0;
    TRect clip;
    uint32_t options = 0;  // ETO_ options or DT_ formats
    std::u16string text;
    TDrawState state;
};

// Receives a canvas's drawing operations.
class TCanvasPainter {
public:
    virtual ~TCanvasPainter() = default;
    virtual void Paint(const TCanvasOp& op) = 0;
};

// Keeps every operation, in order.
class TRecordingPainter : public TCanvasPainter {
public:
    void Paint(const TCanvasOp& op) override { ops.push_back(op); }
    std::vector<TCanvasOp> ops;
};

// A surface that text is measured and drawn on, in its Font. The metrics
// backend and the painter are not owned and must outlive the canvas; without a
// painter drawing operations are dropped.
class TCanvas {
public:
    explicit TCanvas(TCanvasMetrics& metrics, TCanvasPainter* painter = nullptr);
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TFont& Font() { return font_; }
    const TFont& Font() const { return font_; }
    TBrush& Brush() { return brush_; }
    const TBrush& Brush() const { return brush_; }
    // This canvas's device context: it measures in the current Font.
    HDC Handle() const { return registration_.Handle(); }
    void SetPainter(TCanvasPainter* painter) { painter_ = painter; }

    TSize TextExtent(std::u16string_view text);
    int32_t TextWidth(std::u16string_view text);
    int32_t TextHeight(std::u16string_view text);

    // The device's text alignment and background mode; each setter answers
    // the previous value.
    uint32_t SetTextAlign(uint32_t align);
    uint32_t TextAlign() const { return text_align_; }
    int32_t SetBkMode(int32_t mode);
    int32_t BkMode() const { return bk_mode_; }

    // Fills the rect with the brush; nothing with a clear brush.
    void FillRect(const TRect& rect);
    // Writes text at (x, y) in the font colour; the background behind it is
    // the brush's unless the brush is clear.
    void TextOut(int32_t x, int32_t y, std::u16string_view text);
    // ExtTextOutW: text at (x, y) with the device's alignment and background
    // mode, clipped to *clip with ETO_CLIPPED.
    void ExtTextOut(int32_t x, int32_t y, uint32_t options, const TRect* clip,
                    std::u16string_view text);
    // DrawTextW on one line: the text placed in rect as format says (DT_LEFT,
    // DT_CENTER, DT_RIGHT), shortened to the rect's width with "..." at its
    // end (DT_END_ELLIPSIS) or before its last path part (DT_PATH_ELLIPSIS).
    // The text itself is never changed. Answers the line height.
    int32_t DrawText(std::u16string_view text, const TRect& rect, uint32_t format);
    // The form DrawText shows for the width and format: whole characters
    // (never half a surrogate pair or a mark without its base) give way to
    // "...".
    std::u16string EllipsisForm(std::u16string_view text, int32_t width, uint32_t format);

private:
    void Emit(TCanvasOp op);

    // Measures in the canvas's current font for the device context.
    class Measurer : public TTextMeasurer {
    public:
        explicit Measurer(TCanvas& canvas) : canvas_(canvas) {}
        int32_t TextWidth(const char16_t* text, int32_t count) override;
        int32_t TextHeight(const char16_t* text, int32_t count) override;
        void PartialExtents(const char16_t* text, int32_t count, int32_t* extents) override;

    private:
        TCanvas& canvas_;
    };

    TCanvasMetrics& metrics_;
    TCanvasPainter* painter_;
    TFont font_;
    TBrush brush_;
    uint32_t text_align_ = TA_LEFT;
    int32_t bk_mode_ = OPAQUE;
    Measurer measurer_{*this};
    TTextMeasurerRegistration registration_{measurer_};
};

}  // namespace cv
