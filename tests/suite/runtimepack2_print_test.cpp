/*
 * Tests the printer geometry and the print texts. SetPrinterSizesToMargins takes left, top, right
 * and bottom margins in inches, centimetres or printer dots and fills millimetre rectangles, dot
 * rectangles, the printable width and height, and the printer-to-screen ratio. The A4 helper
 * supplies the paper size, printer resolution, screen resolution and orientation that the function
 * reads. Header and footer tests look at the record's raw bytes to pin where the two fixed-size
 * texts lie. The remaining tests cover date placeholder filling, default margins for each unit,
 * and the conversion of a width into pixels.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "platform/vcl/DateUtils.h"
#include "suite/runtimepack2/Printutilities.h"

namespace cv {
namespace {

// Builds a 210 by 297 mm record at the given printer resolution, with 96 screen pixels per inch
// and the given orientation; other fields keep their defaults.
TCVPrinter_rec A4(int32_t dpi, print_orientation_type orientation) {
    TCVPrinter_rec rec;
    rec.current_papersize = {210, 297};
    rec.DotsPerInch = dpi;
    rec.ScreenPixelsPerPolegada = 96;
    rec.orientation = orientation;
    return rec;
}

TEST(PrinterSizes, PortraitInchMargins) {
    TCVPrinter_rec rec = A4(600, portrait);
    // One-inch margins are 25.4 mm, stored as 25 mm; each millimetre edge becomes mm * 600 / 25.4
    // dots, rounded.
    SetPrinterSizesToMargins(1, 1, 1, 1, pmu_inches, rec);
    // 1 inch = 25.4 mm -> 25 mm; mm * 600 / 25.4 rounded.
    EXPECT_EQ(rec.print_area_MM, (TRect{0, 0, 210, 297}));
    EXPECT_EQ(rec.print_to_area_MM, (TRect{25, 25, 185, 272}));
    // 210 * 600 / 25.4 = 4960.6 becomes 4961, and 297 mm gives 7015.7, which becomes 7016.
    EXPECT_EQ(rec.print_area_in_print_dots, (TRect{0, 0, 4961, 7016}));
    // 25 mm gives 590.55, which becomes 591; 185 mm gives 4370.08, which becomes 4370; 272 mm
    // gives 6425.2, which becomes 6425.
    EXPECT_EQ(rec.print_to_area, (TRect{591, 591, 4370, 6425}));
    // Width and height come from the dot rectangle: 4370 - 591 = 3779 and 6425 - 591 = 5834.
    EXPECT_EQ(rec.PrinterPrint_to_Width, 3779);
    EXPECT_EQ(rec.PrinterPrint_to_height, 5834);
    // The ratio is printer dots per screen pixel: 600 / 96 = 6.25.
    EXPECT_FLOAT_EQ(rec.PrintToScreenRatio, 6.25f);
    EXPECT_EQ(rec.units, pmu_inches);
    EXPECT_FLOAT_EQ(rec.LeftMargin, 1.0f);
}

TEST(PrinterSizes, LandscapeCentimetreMarginsTurnThePaper) {
    TCVPrinter_rec rec = A4(300, landscape);
    SetPrinterSizesToMargins(2, 1, 2, 3, pmu_centimetres, rec);
    // In landscape the paper is turned, so the width becomes 297 and the height 210 before the
    // margins apply: right 297 - 20 = 277, bottom 210 - 30 = 180.
    EXPECT_EQ(rec.print_area_MM, (TRect{0, 0, 297, 210}));
    EXPECT_EQ(rec.print_to_area_MM, (TRect{20, 10, 277, 180}));
    // 20 -> 236.2, 10 -> 118.1, 277 -> 3271.7, 180 -> 2126.0 dots at 300 dpi.
    EXPECT_EQ(rec.print_to_area, (TRect{236, 118, 3272, 2126}));
    // 3272 - 236 = 3036 and 2126 - 118 = 2008; 300 / 96 = 3.125.
    EXPECT_EQ(rec.PrinterPrint_to_Width, 3036);
    EXPECT_EQ(rec.PrinterPrint_to_height, 2008);
    EXPECT_FLOAT_EQ(rec.PrintToScreenRatio, 3.125f);
}

TEST(PrinterSizes, PrinterDotMargins) {
    TCVPrinter_rec rec = A4(600, portrait);
    // At 600 dpi, 600 dots is one inch (25.4 mm, stored as 25) and 300 dots is 12.7 mm, stored as
    // 13.
    SetPrinterSizesToMargins(600, 300, 0, 0, pmu_print_dots, rec);
    EXPECT_EQ(rec.print_to_area_MM, (TRect{25, 13, 210, 297}));  // 12.7 mm -> 13
}

TEST(PrinterSizes, BadValuesGiveDefaultsAndNeverAnInvertedArea) {
    // A default record has no paper size and no resolutions, so the call fills in A4 width and the
    // default printer and screen resolutions.
    TCVPrinter_rec rec;  // no paper, no resolutions
    // Negative and NaN margins count as 0. Margins of 500 cm are larger than the paper, so the
    // right and bottom edges are pulled back onto the left and top ones and the area comes out
    // empty, not inverted.
    SetPrinterSizesToMargins(-1, std::numeric_limits<float>::quiet_NaN(), 500, 500, pmu_centimetres,
                             rec);
    EXPECT_EQ(rec.current_papersize.MMwidth, 210);
    EXPECT_EQ(rec.DotsPerInch, kDefaultPrinterDotsPerInch);
    EXPECT_EQ(rec.ScreenPixelsPerPolegada, kDefaultScreenPixelsPerInch);
    EXPECT_EQ(rec.print_to_area_MM.Left, 0);
    EXPECT_EQ(rec.print_to_area_MM.Top, 0);
    EXPECT_EQ(rec.print_to_area_MM.Right, 0);   // 5 m margins leave nothing
    EXPECT_EQ(rec.print_to_area_MM.Bottom, 0);
    EXPECT_EQ(rec.PrinterPrint_to_Width, 0);
    EXPECT_EQ(rec.PrinterPrint_to_height, 0);
    TCVPrinter_rec wide = A4(600, portrait);
    // A 200 cm left margin moves the left edge only as far as the paper width, and the right edge
    // meets it there.
    SetPrinterSizesToMargins(200, 0, 200, 0, pmu_centimetres, wide);
    EXPECT_EQ(wide.print_to_area_MM.Left, 210);
    EXPECT_EQ(wide.print_to_area_MM.Right, 210);
}

TEST(PrinterSizes, InvertTheRectTurnsAQuarter) {
    TRect r{1, 2, 30, 40};
    // Each corner's x and y are swapped, turning the rectangle a quarter.
    InvertTheRect(r);
    EXPECT_EQ(r, (TRect{2, 1, 40, 30}));
}

TEST(HeaderAndFooter, StoreAtMost80CharactersAtTheirOffsets) {
    TCVPrinter_rec rec;
    SetHeader(std::u16string(100, u'h'), rec);
    SetFooter(u"page <page number>", rec);
    // The checks below read the record's raw bytes, so they pin the field offsets as well as the
    // contents.
    unsigned char bytes[sizeof rec];
    std::memcpy(bytes, &rec, sizeof rec);
    // The header begins at byte 574 with two bytes per character: the 80th character sits at 574 +
    // 158 and the terminator at 574 + 160. The footer starts at 736 = 574 + 162, directly after
    // the header's 81 units.
    EXPECT_EQ(bytes[574], 'h');
    EXPECT_EQ(bytes[574 + 79 * 2], 'h');
    EXPECT_EQ(bytes[574 + 80 * 2], 0);  // terminator
    EXPECT_EQ(bytes[736], 'p');
    EXPECT_EQ(FixedWideToString(rec.Footer), u"page <page number>");
    SetHeader(u"x", rec);
    EXPECT_EQ(FixedWideToString(rec.Header), u"x");
    // A surrogate pair across the limit is left out whole.
    std::u16string text(79, u'a');
    // 79 'a's plus a two-unit pair makes 81 units. Cutting at 80 would split the pair, so both of
    // its halves are dropped.
    text += u"\U0001F600";
    SetHeader(text, rec);
    EXPECT_EQ(FixedWideToString(rec.Header), std::u16string(79, u'a'));
}

TEST(HeaderAndFooter, DatePlaceHoldersAreFilledAndPageNumberKept) {
    const double when = EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 0, 0);
    // Date, time and year placeholders are filled from the given moment, with the day before the
    // month. The page-number placeholder is left as written.
    EXPECT_EQ(FormattedWithDateStr(u"<date> <year> p. <page number>", when),
              u"05/03/2024 2024 p. <page number>");
    EXPECT_EQ(FormattedWithDateStr(u"<time>", when), u"14:07");
    EXPECT_EQ(FormattedWithDateStr(u"<long date>", when), u"05 March 2024");
    // Unknown placeholders and an empty string come back unchanged.
    EXPECT_EQ(FormattedWithDateStr(u"no place holders <x>", when), u"no place holders <x>");
    EXPECT_EQ(FormattedWithDateStr(u"", when), u"");
}

TEST(PrintMeasures, DefaultMarginsPerUnit) {
    // Each unit has its own default margin: 0.75 inch, 2 cm or 450 printer dots.
    EXPECT_FLOAT_EQ(DefaultMarginForUnits(pmu_inches), 0.75f);
    EXPECT_FLOAT_EQ(DefaultMarginForUnits(pmu_centimetres), 2.0f);
    EXPECT_FLOAT_EQ(DefaultMarginForUnits(pmu_print_dots), 450.0f);
}

TEST(PrintMeasures, PixelWidthOfAWidthInUnits) {
    struct Case {
        TPrint_measurement_units units;
        int32_t dpi;
        double width;
        int32_t pixels;
    };
    // Pixels are width * dpi, with centimetres divided by 2.54 first and print dots taken as they
    // are. The result rounds half to even, so 2.5 gives 2 and 1.5 gives 2. For example, 5 * 96 /
    // 2.54 = 188.98 gives 189. A resolution or width of 0 or less, or NaN, gives 0, and results
    // too large for int32, such as 1e12 inches, stop at INT32_MAX.
    const Case cases[] = {
        {pmu_inches, 96, 2, 192},
        {pmu_centimetres, 96, 5, 189},    // 188.98
        {pmu_centimetres, 96, 2.54, 96},
        {pmu_print_dots, 96, 150, 150},
        {pmu_print_dots, 96, 2.5, 2},     // halves to even
        {pmu_inches, 96, 0.015625, 2},    // 1.5 -> 2
        {pmu_inches, 0, 1, 0},
        {pmu_inches, -96, 1, 0},
        {pmu_inches, 96, -1, 0},
        {pmu_inches, 96, std::nan(""), 0},
        {pmu_inches, 96, 1e12, INT32_MAX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PixelWidth(c.units, c.dpi, c.width), c.pixels) << c.units << " " << c.width;
}

}  // namespace
}  // namespace cv
