/*
 * Renames a workbook sheet so that no two sheets share a name, by trying numbered suffixes until
 * none matches.
 */
#include "keywords/workbook.h"

#include "platform/vcl/Format.h"

namespace cv {

namespace {

bool HasSheetNamed(const TWorkbook& book, const std::u16string& name) {
    for (int32_t s = 0; s < book.SheetCount(); ++s)
        if (book.SheetName(s) == name) return true;
    return false;
}

}  // namespace

void MakeUniqueSheetName(TWorkbook& book, int32_t sheet, const std::u16string& name) {
    std::u16string unique = name;
    // The suffix replaces the last one rather than adding to it, and the renamed sheet counts too:
    // with "Data" and "Data(1)" taken, the result is "Data(2)".
    for (int32_t n = 1; HasSheetNamed(book, unique); ++n) unique = name + u"(" + IntToStr(n) + u")";
    book.SetSheetName(sheet, unique);
}

}  // namespace cv
