// Fonts and canvases: the font model of a canvas and a canvas that measures
// text in its current font through a metrics backend, with a deterministic
// backend for tests. The canvas hands its drawing operations (text, fills,
// frames, rectangles, ellipses, polygons, lines, clipping, bitmaps) with the
// current font, pen, brush, text alignment and background mode to a painter;
// a recording painter logs them for tests, a metafile keeps them to replay at
// any scale, and the cairo painter (CairoCanvas.h) gives real pixels.
//
// A canvas gives itself a device-context handle for as long as it lives
// (TextMeasure.h), so code that only holds the handle measures in the
// canvas's current font with GetTextExtentPoint32W and
// GetTextExtentExPointW.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/vcl/Sets.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/TextMeasure.h"
#include "platform/win/WinTypes.h"

namespace cv {

enum TFontStyle : uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSetOf<TFontStyle, 1>;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;

enum TBrushStyle : uint8_t {
    bsSolid,
    bsClear,
    bsHorizontal,
    bsVertical,
    bsFDiagonal,  // lines from top left to bottom right
    bsBDiagonal,  // lines from bottom left to top right
    bsCross,
    bsDiagCross,
};
enum TPenStyle : uint8_t { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear };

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

// The brush a canvas fills with: a hatched brush draws its lines in its
// colour and leaves the background between them as it was.
struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
    friend bool operator==(const TBrush&, const TBrush&) = default;
};

// The pen a canvas draws lines and outlines with.
struct TPen {
    TColor Color = clBlack;
    int32_t Width = 1;
    TPenStyle Style = psSolid;
    friend bool operator==(const TPen&, const TPen&) = default;
};

// A picture that cannot be made or read (a bad size, a damaged file).
class EInvalidGraphic : public Exception { using Exception::Exception; };

// A bitmap of width x height pixels, each 0xAARRGGBB (straight alpha), rows
// from the top. Sizes are checked: at most kMaxSide pixels a side.
class TBitmap {
public:
    static constexpr int32_t kMaxSide = 32768;
    TBitmap() = default;
    TBitmap(int32_t width, int32_t height) { SetSize(width, height); }

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    // Every pixel transparent black afterwards; EInvalidGraphic for a
    // negative size or a side above kMaxSide.
    void SetSize(int32_t width, int32_t height);
    // Outside the bitmap: 0, and setting does nothing.
    uint32_t Pixel(int32_t x, int32_t y) const;
    void SetPixel(int32_t x, int32_t y, uint32_t argb);
    const std::vector<uint32_t>& Pixels() const { return pixels_; }
    std::vector<uint32_t>& Pixels() { return pixels_; }

    friend bool operator==(const TBitmap&, const TBitmap&) = default;

private:
    int32_t width_ = 0;
    int32_t height_ = 0;
    std::vector<uint32_t> pixels_;
};

// The opaque pixel of a colour given as TColor (0x00BBGGRR).
constexpr uint32_t PixelOfColor(TColor color) {
    const auto c = static_cast<uint32_t>(color);
    return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// What a drawing operation is done with: the canvas state at the time.
struct TDrawState {
    TColor font_color = clBlack;
    TFontStyles font_style;
    TBrush brush;
    uint32_t text_align = TA_LEFT;
    int32_t bk_mode = OPAQUE;
    TPen pen;
    std::u16string font_name = u"Tahoma";
    int32_t font_height = -11;  // as TFont::Height
};

enum TCanvasOpKind : uint8_t {
    cop_fill_rect,
    cop_text_out,
    cop_draw_text,
    cop_frame_rect,
    cop_rectangle,
    cop_ellipse,
    cop_polygon,
    cop_line,
    cop_clip_rect,
    cop_draw_bitmap,
};

// One drawing operation as a painter receives it. For text out, x and y are
// the reference point and clip the clipping rect (all zero without
// ETO_CLIPPED); for drawn text, clip is the formatting rect and text the text
// as shown (shortened when an ellipsis format asked for it). For a fill, a
// frame (one pixel in the brush colour), a rectangle and an ellipse (outlined
// with the pen, filled with the brush), clip is the rect, right and bottom
// excluded. A polygon has its corners in points (outlined and filled), a line
// its two ends (the last pixel not drawn). A clip rect limits every later
// operation to clip; options 0 there removes the limit. A bitmap is drawn
// stretched into clip.
struct TCanvasOp {
    TCanvasOpKind kind = cop_fill_rect;
    int32_t x = 0;
    int32_t y = 0;
    TRect clip;
    uint32_t options = 0;  // ETO_ options or DT_ formats; 1 for a clip rect that limits
    std::u16string text;
    TDrawState state;
    std::vector<TPoint> points;
    std::shared_ptr<const TBitmap> bitmap;
};

// Receives a canvas's drawing operations.
class TCanvasPainter {
public:
    virtual ~TCanvasPainter() = default;
    virtual void Paint(const TCanvasOp& op) = 0;
    // Copies the pixels of rect (rect's size, bitmap already sized) into the
    // bitmap; false when the painter keeps no pixels (the bitmap unchanged).
    virtual bool ReadPixels(const TRect& rect, TBitmap& into) {
        (void)rect;
        (void)into;
        return false;
    }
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
    TPen& Pen() { return pen_; }
    const TPen& Pen() const { return pen_; }
    TCanvasPainter* Painter() const { return painter_; }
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
    // A one-pixel frame just inside the rect in the brush colour; nothing
    // with a clear brush.
    void FrameRect(const TRect& rect);
    // Outlined with the pen, filled with the brush (either may be clear).
    void Rectangle(const TRect& rect);
    void Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { Rectangle(TRect{x1, y1, x2, y2}); }
    void Ellipse(const TRect& rect);
    void Polygon(const std::vector<TPoint>& points);
    // The pen position; LineTo draws from it to (x, y) and moves it there.
    void MoveTo(int32_t x, int32_t y) { pen_pos_ = {x, y}; }
    void LineTo(int32_t x, int32_t y);
    TPoint PenPos() const { return pen_pos_; }
    // Limits later drawing to the rect; RemoveClipRect lifts the limit.
    void SetClipRect(const TRect& rect);
    void RemoveClipRect();
    bool HasClipRect() const { return has_clip_; }
    TRect ClipRect() const { return clip_; }
    // The bitmap at (x, y) in its own size, or stretched into the rect.
    void Draw(int32_t x, int32_t y, const TBitmap& bitmap);
    void StretchDraw(const TRect& rect, const TBitmap& bitmap);
    // The canvas pixels of rect into the bitmap, sized to the rect; false,
    // the bitmap sized and transparent, when the painter keeps no pixels.
    bool CopyToBitmap(const TRect& rect, TBitmap& bitmap);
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
    TPen pen_;
    TPoint pen_pos_;
    TRect clip_;
    bool has_clip_ = false;
    uint32_t text_align_ = TA_LEFT;
    int32_t bk_mode_ = OPAQUE;
    Measurer measurer_{*this};
    TTextMeasurerRegistration registration_{measurer_};
};

// A metafile: drawing operations kept at the size they were drawn in, played
// back at any scale onto any canvas. Draw on it through a canvas whose
// painter it is.
class TMetafile : public TCanvasPainter {
public:
    TMetafile() = default;
    TMetafile(int32_t width, int32_t height) : width_(width), height_(height) {}

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    void SetSize(int32_t width, int32_t height) {
        width_ = width;
        height_ = height;
    }
    const std::vector<TCanvasOp>& Ops() const { return ops_; }
    void Clear() { ops_.clear(); }

    void Paint(const TCanvasOp& op) override { ops_.push_back(op); }
    // Every operation onto the painter, scaled from (0, 0, Width, Height) to
    // dest: coordinates, pen widths and font heights (rounded; a pen at least
    // one pixel wide). Nothing for an empty metafile size.
    void PlayOn(TCanvasPainter& painter, const TRect& dest) const;
    // Onto the canvas's painter (nothing without one).
    void PlayOn(TCanvas& canvas, const TRect& dest) const;

private:
    int32_t width_ = 0;
    int32_t height_ = 0;
    std::vector<TCanvasOp> ops_;
};

}  // namespace cv
