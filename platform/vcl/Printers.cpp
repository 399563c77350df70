/*
 * Holds the single installed default printer in a file-level pointer. SetPrinter swaps it and
 * Printer reads it; the pointer is never owned here.
 */
#include "platform/vcl/Printers.h"

namespace cv {

namespace {
TPrinter* installed_printer = nullptr;
}  // namespace

TPrinter::~TPrinter() = default;

void TPrinter::Abort() {}

TPrinter* Printer() { return installed_printer; }

TPrinter* SetPrinter(TPrinter* printer) {
    TPrinter* previous = installed_printer;
    installed_printer = printer;
    return previous;
}

}  // namespace cv
