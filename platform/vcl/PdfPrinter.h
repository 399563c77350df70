// A printer that prints to PDF files through cairo: one printer named "PDF",
// 600 dots per inch, one PDF page per sheet. Each job writes one file, named
// by the host (FileName) or else a new "print <n>.pdf" in the output folder.
// The job draws into a temporary file beside the target that becomes the
// target only when the job ends well; a job that fails or is aborted leaves
// no file behind.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/vcl/CairoCanvas.h"
#include "platform/vcl/Printers.h"
#include "platform/vcl/SysUtils.h"

namespace cv {

class EPrinter : public Exception {
    using Exception::Exception;
};

// Pango metrics for fonts whose sizes are given for a 96-pixels-per-inch
// screen, measured in dots of a device of another resolution.
class TScaledCairoMetrics : public TCanvasMetrics {
public:
    explicit TScaledCairoMetrics(int32_t dots_per_inch) : ratio_(dots_per_inch / double(TFont::PixelsPerInch)) {}
    int32_t TextWidth(const TFont& font, const char16_t* text, int32_t count) override;
    int32_t TextHeight(const TFont& font) override;
    void PartialExtents(const TFont& font, const char16_t* text, int32_t count, int32_t* extents) override;
    // The font with its height in device dots.
    TFont Scaled(const TFont& font) const;
    double Ratio() const { return ratio_; }

private:
    double ratio_;
    TCairoMetrics base_;
};

class TPdfPrinter : public TPrinter {
public:
    static constexpr int32_t kDotsPerInch = 600;

    TPdfPrinter();
    ~TPdfPrinter() override;

    std::u16string Name() const override { return u"PDF"; }

    // Paper in millimetres as held in portrait (width below height) and the
    // orientation; A4 portrait until set. Applies to the next job.
    void SetPaper(int32_t width_mm, int32_t height_mm, bool landscape);
    // The file the next job writes; empty (the default) for a new file in
    // OutputFolder. Cleared when a job begins, so each job names its own.
    std::u16string FileName;
    // Where unnamed jobs go (the user's read/write folder, set by the host);
    // empty: the user's documents folder.
    std::u16string OutputFolder;
    // The file the last job wrote (empty when it failed or was aborted).
    const std::u16string& LastFile() const { return last_file_; }
    bool Printing() const { return cr_ != nullptr; }
    int32_t PageCount() const { return pages_; }

    // EPrinter when a job is already running or the file cannot be made.
    void BeginDoc() override;
    void NewPage() override;
    // EPrinter, the partial file removed, when cairo reports an error.
    void EndDoc() override;
    void Abort() override;
    int32_t PageWidth() const override { return width_dots_; }
    int32_t PageHeight() const override { return height_dots_; }
    void TextRect(const TRect& clip, int32_t x, int32_t y, std::u16string_view text) override;

private:
    class Painter;
    void CloseSurface(bool keep);

    TScaledCairoMetrics metrics_{kDotsPerInch};
    int32_t width_dots_ = 0;
    int32_t height_dots_ = 0;
    double width_points_ = 0;
    double height_points_ = 0;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    std::unique_ptr<Painter> painter_;
    std::u16string target_;
    std::u16string partial_;
    std::u16string last_file_;
    int32_t pages_ = 0;
};

// The file name a PDF job without a name takes: "print <n>.pdf" in folder,
// n the first from 1 that names no existing file.
std::u16string NewPrintFileName(const std::u16string& folder);

}  // namespace cv
