// Fonts and canvases: the font model of a canvas and a canvas that measures
// text in its current font through a metrics backend, with a deterministic
// backend for tests. Drawing comes with a backend that has real pixels.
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

#include "platform/vcl/Sets.h"
#include "platform/vcl/TextMeasure.h"
#include "platform/win/WinTypes.h"

namespace cv {

enum TFontStyle : uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSetOf<TFontStyle, 1>;

inline constexpr TColor clBlack = 0x000000;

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

// A surface that text is measured (and later drawn) on, in its Font. The
// metrics backend is not owned and must outlive the canvas.
class TCanvas {
public:
    explicit TCanvas(TCanvasMetrics& metrics);
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TFont& Font() { return font_; }
    const TFont& Font() const { return font_; }
    // This canvas's device context: it measures in the current Font.
    HDC Handle() const { return registration_.Handle(); }

    TSize TextExtent(std::u16string_view text);
    int32_t TextWidth(std::u16string_view text);
    int32_t TextHeight(std::u16string_view text);

private:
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
    TFont font_;
    Measurer measurer_{*this};
    TTextMeasurerRegistration registration_{measurer_};
};

}  // namespace cv
