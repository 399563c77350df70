/*
 * Prints to PDF through cairo, working in 600-dot units. SetPaper fixes the page size in points
 * and dots. BeginDoc picks the target file, opens a cairo PDF surface on a ".part" file beside it,
 * scales the context from points to dots and installs a Painter on the canvas. NewPage and EndDoc
 * emit pages. CloseSurface tears everything down and either renames the part file onto the target
 * or removes it. The scaled metrics and the Painter share one ratio, so text is measured and drawn
 * at the same font heights.
 */
#include "platform/vcl/PdfPrinter.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cmath>
#include <filesystem>
#include <system_error>

#include "platform/win/UserFolders.h"
#include "platform/vcl/LazyGraphics.h"  // last: routes the cairo and pango calls

namespace cv {

namespace {

constexpr double kMMPerInch = 25.4;
constexpr double kPointsPerInch = 72.0;

// Paths are built from the UTF-8 form of the UTF-16 name.
std::filesystem::path PathOf(const std::u16string& name) { return std::filesystem::path(UTF8Encode(name)); }

bool Exists(const std::u16string& name) {
    std::error_code ec;
    // The error_code overload reports a file that cannot be checked as absent instead of throwing.
    return std::filesystem::exists(PathOf(name), ec);
}

void RemoveQuietly(const std::u16string& name) {
    std::error_code ec;
    // Failure to remove is ignored.
    std::filesystem::remove(PathOf(name), ec);
}

}  // namespace

// ---------------------------------------------------------------------------
// TScaledCairoMetrics

TFont TScaledCairoMetrics::Scaled(const TFont& font) const {
    TFont f = font;
    // If the screen resolution is 96 pixels per inch, the ratio is 600 / 96 = 6.25, so a height of
    // 12 becomes 75 dots.
    f.SetHeight(static_cast<int32_t>(std::lround(font.Height() * ratio_)));
    return f;
}

int32_t TScaledCairoMetrics::TextWidth(const TFont& font, const char16_t* text, int32_t count) {
    return base_.TextWidth(Scaled(font), text, count);
}

int32_t TScaledCairoMetrics::TextHeight(const TFont& font) { return base_.TextHeight(Scaled(font)); }

void TScaledCairoMetrics::PartialExtents(const TFont& font, const char16_t* text, int32_t count,
                                         int32_t* extents) {
    base_.PartialExtents(Scaled(font), text, count, extents);
}

// ---------------------------------------------------------------------------
// TPdfPrinter

// Paints in printer dots: font heights, given for the screen, are scaled to
// the printer's resolution before cairo lays the text out.
class TPdfPrinter::Painter : public TCanvasPainter {
public:
    Painter(cairo_t* cr, double ratio) : cairo_(cr), ratio_(ratio) {}
    void Paint(const TCanvasOp& op) override {
        TCanvasOp scaled = op;
        // Only the font height is scaled here. Positions are already in dots, because the cairo
        // context is scaled to dots in BeginDoc.
        scaled.state.font_height = static_cast<int32_t>(std::lround(op.state.font_height * ratio_));
        cairo_.Paint(scaled);
    }

private:
    TCairoPainter cairo_;
    double ratio_;
};

std::u16string NewPrintFileName(const std::u16string& folder) {
    std::u16string base = folder;
    // A trailing slash is added only when one is missing. An empty folder gives a bare name,
    // relative to the working directory.
    if (!base.empty() && base.back() != u'/') base += u'/';
    // The first n from 1 with no existing file wins. If "print 1.pdf" and "print 2.pdf" exist, the
    // result is "print 3.pdf".
    for (int32_t n = 1;; ++n) {
        std::u16string name = base + u"print " + UTF8ToString(std::to_string(n)) + u".pdf";
        if (!Exists(name)) return name;
    }
}

// A4 portrait until the host sets other paper.
TPdfPrinter::TPdfPrinter() : TPrinter(metrics_) { SetPaper(210, 297, false); }

TPdfPrinter::~TPdfPrinter() {
    // A job still running when the printer is destroyed is aborted, so its part file is removed.
    if (cr_) CloseSurface(false);
}

void TPdfPrinter::SetPaper(int32_t width_mm, int32_t height_mm, bool landscape) {
    if (width_mm <= 0 || height_mm <= 0) {
        width_mm = 210;
        height_mm = 297;
    }
    if (landscape) std::swap(width_mm, height_mm);
    // 210 mm gives 595.28 points and 4961 dots; 297 mm gives 841.89 points and 7016 dots.
    width_points_ = width_mm / kMMPerInch * kPointsPerInch;
    height_points_ = height_mm / kMMPerInch * kPointsPerInch;
    width_dots_ = static_cast<int32_t>(std::lround(width_mm / kMMPerInch * kDotsPerInch));
    height_dots_ = static_cast<int32_t>(std::lround(height_mm / kMMPerInch * kDotsPerInch));
}

void TPdfPrinter::BeginDoc() {
    if (cr_) throw EPrinter(u"A print job is already running");
    std::u16string folder = OutputFolder.empty() ? UserFolders().DocumentsFolder() : OutputFolder;
    target_ = FileName.empty() ? NewPrintFileName(folder) : FileName;
    // Cleared now so that the next job takes a new name unless the host sets one again.
    FileName.clear();
    last_file_.clear();
    partial_ = target_ + u".part";
    // cairo_pdf_surface_create returns a surface even on failure, in an error state. Its status is
    // therefore checked, and the surface destroyed, before anything else is done.
    cairo_surface_t* s = cairo_pdf_surface_create(UTF8Encode(partial_).c_str(), width_points_, height_points_);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        RemoveQuietly(partial_);
        throw EPrinter(u"Cannot write the print file " + target_);
    }
    surface_ = s;
    cr_ = cairo_create(s);
    // One user unit becomes one dot: 72 / 600 = 0.12 points, so page coordinates match PageWidth
    // and PageHeight.
    cairo_scale(cr_, kPointsPerInch / kDotsPerInch, kPointsPerInch / kDotsPerInch);
    painter_ = std::make_unique<Painter>(cr_, metrics_.Ratio());
    // The painter must stay alive while the canvas holds it; CloseSurface detaches it before
    // freeing it.
    Canvas().SetPainter(painter_.get());
    // The first page is open as soon as the job begins.
    pages_ = 1;
}

void TPdfPrinter::NewPage() {
    if (!cr_) return;
    // Emits the current page and starts a blank one.
    cairo_show_page(cr_);
    ++pages_;
}

void TPdfPrinter::EndDoc() {
    if (!cr_) return;
    // The last page is emitted here, because NewPage only ends pages that have another after them.
    cairo_show_page(cr_);
    CloseSurface(true);
}

void TPdfPrinter::Abort() {
    if (cr_) CloseSurface(false);
}

void TPdfPrinter::CloseSurface(bool keep) {
    Canvas().SetPainter(nullptr);
    // The context's status is read before it is destroyed, so drawing errors still count.
    const bool drawn = cairo_status(cr_) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr_);
    cr_ = nullptr;
    painter_.reset();
    // Finishing writes the file out. The surface's status afterwards also covers write failures.
    cairo_surface_finish(surface_);
    const bool ok = drawn && cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface_);
    surface_ = nullptr;
    if (keep && ok) {
        std::error_code ec;
        // The target name appears only once the whole file has been written. If the rename fails,
        // the part file is removed and the job reports an error.
        std::filesystem::rename(PathOf(partial_), PathOf(target_), ec);
        if (!ec) {
            last_file_ = target_;
            return;
        }
    }
    RemoveQuietly(partial_);
    // Abort and the destructor pass keep as false, so they never throw.
    if (keep) throw EPrinter(u"The print file could not be written: " + target_);
}

void TPdfPrinter::TextRect(const TRect& clip, int32_t x, int32_t y, std::u16string_view text) {
    // ETO_CLIPPED limits the drawn text to clip.
    Canvas().ExtTextOut(x, y, ETO_CLIPPED, &clip, text);
}

}  // namespace cv
