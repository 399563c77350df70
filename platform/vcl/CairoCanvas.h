// The canvas with real pixels, through cairo: text is shaped and measured by
// pango with fonts from fontconfig. Image surfaces are saved as PNG, PDF
// documents get one page per sheet, metafiles are written as SVG. Every file
// is saved through a temporary file beside it, so a failed save leaves the
// previous file as it was.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/vcl/Graphics.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace cv {

// Widths and heights of text as pango lays it out (whole pixels, rounded up).
// Cairo is opened at the first measurement, so that a control may hold these
// metrics in a run that never measures or paints.
class TCairoMetrics : public TCanvasMetrics {
public:
    TCairoMetrics();
    ~TCairoMetrics() override;
    TCairoMetrics(const TCairoMetrics&) = delete;
    TCairoMetrics& operator=(const TCairoMetrics&) = delete;

    int32_t TextWidth(const TFont& font, const char16_t* text, int32_t count) override;
    int32_t TextHeight(const TFont& font) override;
    void PartialExtents(const TFont& font, const char16_t* text, int32_t count,
                        int32_t* extents) override;

private:
    // Measured sizes by font and text: a grid repaint measures the same few
    // texts again and again. Cleared when it grows past kCacheLimit.
    static constexpr size_t kCacheLimit = 16384;
    TSize Measured(const TFont& font, std::u16string_view text);
    cairo_t* Context();

    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    std::unordered_map<std::u16string, TSize> sizes_;
};

// Paints canvas operations on a cairo context (not owned). Pixel coordinates
// are device units of the context's surface.
class TCairoPainter : public TCanvasPainter {
public:
    explicit TCairoPainter(cairo_t* cr) : cr_(cr) {}
    void Paint(const TCanvasOp& op) override;
    // Reads back when the context draws on an image surface.
    bool ReadPixels(const TRect& rect, TBitmap& into) override;

private:
    cairo_t* cr_;
};

// An image of width x height pixels, first filled with the background
// colour, with a canvas drawing on it.
class TCairoImage {
public:
    // EInvalidGraphic for a size a bitmap could not have.
    TCairoImage(int32_t width, int32_t height, TColor background = clWhite);
    ~TCairoImage();
    TCairoImage(const TCairoImage&) = delete;
    TCairoImage& operator=(const TCairoImage&) = delete;

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    TCanvas& Canvas() { return *canvas_; }
    TBitmap ToBitmap() const;
    // False when cairo could not encode the image; file errors throw as
    // SaveThroughTemporaryFile does.
    bool SaveToPNG(const std::u16string& file_name) const;

private:
    int32_t width_;
    int32_t height_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
    TCairoMetrics metrics_;
    std::unique_ptr<TCairoPainter> painter_;
    std::unique_ptr<TCanvas> canvas_;
};

// A bitmap written as PNG, and a PNG file or PNG bytes read into a bitmap
// (false, the bitmap left empty, for a file that is missing or no PNG).
bool SaveBitmapAsPNG(const TBitmap& bitmap, const std::u16string& file_name);
bool LoadBitmapFromPNG(const std::u16string& file_name, TBitmap& bitmap);
bool LoadBitmapFromPNGBytes(const uint8_t* data, size_t size, TBitmap& bitmap);

// A PDF document of page_count sheets, each width x height points (a pixel
// of the canvas is one point); draw_page paints sheet i (0-based) on a fresh
// canvas. False when cairo reported an error or page_count < 1.
bool SavePDF(const std::u16string& file_name, int32_t width, int32_t height, int32_t page_count,
             const std::function<void(TCanvas& canvas, int32_t page)>& draw_page);

// The metafile as an SVG picture of its own size; false for an empty size or
// a cairo error.
bool SaveMetafileAsSVG(const TMetafile& metafile, const std::u16string& file_name);

}  // namespace cv
