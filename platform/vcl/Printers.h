// The printer: a page canvas that measures in its font (Graphics.h) and
// places clipped text. No printer exists until a host installs one, so by
// default Printer() answers null and nothing is printed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/vcl/Graphics.h"
#include "platform/win/WinTypes.h"

namespace cv {

class TPrinter {
public:
    // The canvas measures with metrics, which must outlive the printer.
    explicit TPrinter(TCanvasMetrics& metrics) : canvas_(metrics) {}
    virtual ~TPrinter();
    TPrinter(const TPrinter&) = delete;
    TPrinter& operator=(const TPrinter&) = delete;

    // The canvas's Font is the one text is placed in.
    TCanvas& Canvas() { return canvas_; }

    virtual void BeginDoc() = 0;
    virtual void NewPage() = 0;
    virtual void EndDoc() = 0;
    // Ends the job without finishing it: nothing of it is kept. The base
    // does nothing.
    virtual void Abort();
    // The printer's name as a print dialog lists it.
    virtual std::u16string Name() const { return {}; }
    // Page size in the printer's pixels.
    virtual int32_t PageWidth() const = 0;
    virtual int32_t PageHeight() const = 0;
    // Text whose top-left corner is at (x, y), in the canvas's font, showing
    // only what falls inside clip.
    virtual void TextRect(const TRect& clip, int32_t x, int32_t y, std::u16string_view text) = 0;

private:
    TCanvas canvas_;
};

// The default printer; null when there is none.
TPrinter* Printer();
// Installs a printer (null for none), which the caller keeps; answers the previous one.
TPrinter* SetPrinter(TPrinter* printer);

}  // namespace cv
