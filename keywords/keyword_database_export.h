// The key-words database written out: as a UTF-16 text file, and into an
// attached workbook (see keywords/workbook.h).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace cv {

class TKWDBList;
class TWorkbook;

// The lines of the database's text export, in the list's current order:
// the texts, the numbered words, then per word its line and the line of its
// "text (frequency)" pairs. Stops adding word blocks once panic_mode is above
// panic_stop_at_EOF.
std::vector<std::u16string> KWDBTextExportLines(TKWDBList& db);

// Reloads the database settings, sorts the database alphabetically ascending
// (it stays so) and writes KWDBTextExportLines as UTF-16 LE with a byte-order
// mark, CR LF after each line. True; a write error is raised to the caller.
// A stop still writes what was produced and answers true.
bool ExportAsText(TKWDBList& db, const std::u16string& fileName);

// ---- the key-words workbook ----

// One cell of a key-word list's grid: text or a number.
struct TWorkbookCell {
    bool is_text = true;
    std::u16string text;
    double number = 0;
};

// One study list's key words as its grid shows them.
struct TKWStudySheet {
    std::u16string text_file_name;           // the study text's file name
    std::vector<std::u16string> headings;    // column headings; 0 is the row-number column
    // Per key-word row, the cells of columns 1 .. headings - 1 (column 1 the
    // word, column 2 its frequency).
    std::vector<std::vector<TWorkbookCell>> rows;
    std::vector<std::u16string> alphabetical_words;  // the words once sorted alphabetically
};

// One run's export into a workbook: a sheet per study list (sheets 3 on),
// every study list's words side by side on sheet 2, and the summary sheets
// (0 by frequency, 1 alphabetical). The workbook is saved after every step.
class TKWWorkbookExport {
public:
    // A sheet's last row; rows past it are not written.
    static constexpr int32_t kLastRow = 65535;
    // Sheets beyond this are not added.
    static constexpr int32_t kMostSheets = 256;

    TKWWorkbookExport(TWorkbook& book, std::u16string fileName) : book_(book), fileName_(std::move(fileName)) {}

    // Raises the set counter and writes the study list's sheet.
    void AddStudyList(const TKWStudySheet& sheet);
    // The words counted over all study lists, with their total frequency and
    // number of study lists; nothing when none was counted.
    void WriteSummarySheets();

    int32_t SetCounter() const { return n_; }

private:
    struct TKWExcelRec {
        int32_t freq = 0;
        int32_t filenum = 0;  // the last study list that counted the word
        int32_t n_files = 0;  // study lists in which it is a key word
    };
    void SetCell(int32_t sheet, int32_t row, int32_t col, const TWorkbookCell& cell);
    void Count(const std::u16string& word, int32_t freq);

    TWorkbook& book_;
    std::u16string fileName_;
    int32_t n_ = 0;
    std::map<std::u16string, TKWExcelRec> words_;  // ordinal order
};

}  // namespace cv
