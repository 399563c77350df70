// The small workbook interface the key-words workbook export writes to.
// Sheets and cells are numbered from 0. Nothing in the library attaches a
// workbook; a host (or a test) provides one.
#pragma once

#include <cstdint>
#include <string>

namespace cv {

class TWorkbook {
public:
    virtual ~TWorkbook() = default;
    virtual int32_t SheetCount() const = 0;
    // Appends a sheet.
    virtual void AddSheet() = 0;
    virtual std::u16string SheetName(int32_t sheet) const = 0;
    virtual void SetSheetName(int32_t sheet, const std::u16string& name) = 0;
    virtual void SetCellText(int32_t sheet, int32_t row, int32_t col, const std::u16string& text) = 0;
    virtual void SetCellNumber(int32_t sheet, int32_t row, int32_t col, double value) = 0;
    virtual void SetBold(int32_t sheet, int32_t row, int32_t col) = 0;
    virtual void SetColumnWidth(int32_t sheet, int32_t col, int32_t width) = 0;
    // Errors of the workbook are raised to the caller.
    virtual void Save(const std::u16string& fileName) = 0;
};

// Gives the sheet the name, or when another sheet has it "name(1)",
// "name(2)" ... whichever no sheet has yet.
void MakeUniqueSheetName(TWorkbook& book, int32_t sheet, const std::u16string& name);

}  // namespace cv
