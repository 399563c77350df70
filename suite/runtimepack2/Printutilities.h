// Print measures: the printer settings record, header and footer texts, print
// areas from margins, margins and widths in the user's units, and date
// place holders in header and footer templates.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/vcl/StoredFields.h"
#include "platform/win/WinTypes.h"
#include "runtime/strings/WinGenOk.h"

namespace cv {

static_assert(std::endian::native == std::endian::little);

enum print_orientation_type : uint8_t { portrait, landscape };

// A paper size in millimetres (portrait: width below height).
struct TPaperSizeMM {
    int32_t MMwidth = 0;
    int32_t MMheight = 0;
};

// The printer settings, stored whole (920 bytes) in the settings buffer and
// the grid. Rectangles are left, top, right, bottom.
struct TCVPrinter_rec {
    char16_t PrinterName[80] = {};
    char16_t PrinterDriver[80] = {};
    char16_t PrinterPort[80] = {};
    int32_t PrinterPrint_to_Width = 0;    // printable width in printer dots
    int32_t PrinterPrint_to_height = 0;   // printable height in printer dots
    int32_t ScreenPixelsPerPolegada = 0;  // screen pixels per inch
    int32_t DotsPerInch = 0;              // printer dots per inch
    TRect print_area_MM;                  // the whole page, millimetres
    TRect print_to_area_MM;               // the page inside the margins, millimetres
    TRect print_to_area;                  // the page inside the margins, printer dots
    TRect print_area_in_print_dots;       // the whole page, printer dots
    TPaperSizeMM current_papersize;
    float PrintToScreenRatio = 0;  // printer dots per screen pixel
    TStoredBoolean HeaderWanted;
    TStoredBoolean FooterWanted;
    char16_t Header[81] = {};  // zero-terminated
    char16_t Footer[81] = {};
    uint8_t padding1[2] = {};
    float LeftMargin = 0;  // in units
    float RightMargin = 0;
    float TopMargin = 0;
    float BottomMargin = 0;
    TPrint_measurement_units units = pmu_inches;
    TStoredBoolean monochrome;
    print_orientation_type orientation = portrait;
    uint8_t padding2 = 0;
};
static_assert(sizeof(TCVPrinter_rec) == 920);
static_assert(offsetof(TCVPrinter_rec, PrinterPrint_to_Width) == 480);
static_assert(offsetof(TCVPrinter_rec, print_area_MM) == 496);
static_assert(offsetof(TCVPrinter_rec, current_papersize) == 560);
static_assert(offsetof(TCVPrinter_rec, PrintToScreenRatio) == 568);
static_assert(offsetof(TCVPrinter_rec, HeaderWanted) == 572);
static_assert(offsetof(TCVPrinter_rec, Header) == 574);
static_assert(offsetof(TCVPrinter_rec, Footer) == 736);
static_assert(offsetof(TCVPrinter_rec, LeftMargin) == 900);
static_assert(offsetof(TCVPrinter_rec, BottomMargin) == 912);
static_assert(offsetof(TCVPrinter_rec, units) == 916);
static_assert(offsetof(TCVPrinter_rec, orientation) == 918);

// Values used where a record holds none (zero or negative): A4 paper, a
// 600-dots-per-inch printer, a 96-pixels-per-inch screen.
inline constexpr TPaperSizeMM kDefaultPaperSize{210, 297};
inline constexpr int32_t kDefaultPrinterDotsPerInch = 600;
inline constexpr int32_t kDefaultScreenPixelsPerInch = 96;

// Store the text as the record's header (footer): at most 80 characters, cut
// before a split surrogate pair; the rest of the field is cleared. The
// wanted flags are left alone.
void SetHeader(const std::u16string& text, TCVPrinter_rec& rec);
void SetFooter(const std::u16string& text, TCVPrinter_rec& rec);

// Sets the four margins (in units) and the units, then recomputes from the
// paper size, orientation and dots per inch:
//   print_area_MM = (0, 0, page width, page height) in millimetres, the
//     paper turned for landscape;
//   print_to_area_MM = the page less the margins, each margin rounded to
//     whole millimetres; print_area_in_print_dots and print_to_area are the
//     same in printer dots (mm / 25.4 * DotsPerInch, rounded);
//   PrinterPrint_to_Width/height = the extents of print_to_area;
//   PrintToScreenRatio = DotsPerInch / ScreenPixelsPerPolegada.
// Negative or not-a-number margins count as 0; margins that leave no room
// give an empty area (right = left, bottom = top), never an inverted one. A
// zero paper size, dots per inch or screen pixels per inch is first replaced
// by the defaults above.
void SetPrinterSizesToMargins(float left, float top, float right, float bottom,
                              TPrint_measurement_units units, TCVPrinter_rec& rec);

// Turns a rectangle a quarter: left and top, right and bottom change places.
void InvertTheRect(TRect& rect);

// Fills the date place holders of a header or footer template with the
// current date and time (or the one given): "<date>" the short date,
// "<long date>" the long date, "<time>" the short time, "<year>" the year
// (four digits). Other text, including "<page number>", is kept as it is.
std::u16string FormattedWithDateStr(const std::u16string& template_text);
std::u16string FormattedWithDateStr(const std::u16string& template_text, double when);

// The default margin in the units: 0.75 inches, 2 centimetres, 450 printer
// dots (0.75 inches at 600 dots per inch).
float DefaultMarginForUnits(TPrint_measurement_units units);

// A width given in the units as pixels at dots_per_inch, rounded (halves to
// even): inches * dpi; centimetres / 2.54 * dpi; printer dots are taken as
// pixels. Negative or not-a-number widths and a dpi below 1 give 0; the
// result is at most INT32_MAX.
int32_t PixelWidth(TPrint_measurement_units units, int32_t dots_per_inch, double width);

}  // namespace cv
