// The print record of a job on the PDF printer: A4 with margins of 0.75
// inch, the header and footer given.
#pragma once

#include <algorithm>
#include <string>

#include "suite/runtimepack2/Printutilities.h"

namespace cv::testing_support {

inline TCVPrinter_rec PdfPrintRecord(const std::u16string& header, const std::u16string& footer) {
    TCVPrinter_rec r{};
    const std::u16string name = u"PDF";
    std::copy(name.begin(), name.end(), r.PrinterName);
    r.HeaderWanted = true;
    r.FooterWanted = true;
    SetHeader(header, r);
    SetFooter(footer, r);
    SetPrinterSizesToMargins(0.75f, 0.75f, 0.75f, 0.75f, pmu_inches, r);
    return r;
}

}  // namespace cv::testing_support
