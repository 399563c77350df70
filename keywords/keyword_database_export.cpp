/*
 * Writes a key-words database out as text and builds a workbook from study lists.
 * KWDBTextExportLines walks the statistics list and the database rows in their current order, and
 * ExportAsText sorts the database before saving those lines. Across AddStudyList calls, each of
 * which raises n_, TKWWorkbookExport totals every word's frequency and study-list count in words_.
 * It gives study list n_ its own sheet n_ + 2 and column n_ - 1 of sheet 2. WriteSummarySheets
 * then writes the totals to sheets 0 and 1, and every step saves the book.
 */
#include "keywords/keyword_database_export.h"

#include <algorithm>
#include <cmath>

#include "corpus/input/corv_minimal_progress.h"
#include "corpus/results/stats_unit.h"
#include "keywords/keyword_database.h"
#include "keywords/workbook.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/StringLists.h"
#include "platform/win/CaseMapping.h"
#include "platform/win/Locale.h"
#include "runtime/identity/logging_utilities.h"
#include "runtime/lists/Useful_Classes.h"
#include "runtime/records/wdef.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/strings/WinGenOk.h"

namespace cv {

namespace {

// Word counts and word numbers use the user's number format; text numbers and frequencies below
// use plain IntToStr.
std::u16string Decimal(int32_t value) { return IntToDecStr(value, UserDefaultFormatSettings); }

}  // namespace

std::vector<std::u16string> KWDBTextExportLines(TKWDBList& db) {
    std::vector<std::u16string> lines;
    // With no statistics list T is 0, so no text lines are written and the loop never touches the
    // missing list.
    const int32_t T = db.fStatsFileList ? db.fStatsFileList->Count() : 0;
    const int32_t W = db.Count();
    lines.push_back(u"texts");
    for (int32_t k = 1; k <= T; ++k)
        lines.push_back(u"\ttext  (" + IntToStr(k) + u") " + db.fStatsFileList->FullFilenameOfEntry(k - 1));
    lines.emplace_back();
    lines.push_back(u"Keywords Database");
    // Reused as the head of the third block, so both blocks state the same count.
    const std::u16string words = Decimal(W) + u" words";
    lines.push_back(words);
    for (int32_t i = 1; i <= W; ++i)
        lines.push_back(u"\tword " + Decimal(i) + u" = " + db.BaseWord(db.Entry(i - 1)->data.base_word_entry_number));
    lines.emplace_back();
    lines.push_back(words + u": text file (frequency)");
    // Once panic_mode rises above panic_stop_at_EOF, no more word blocks are added; the lines
    // already built are still returned.
    for (int32_t i = 0; i < W && panic_mode <= panic_stop_at_EOF; ++i) {
        MyYieldProcess();
        const TKWDBEntry& e = *db.Entry(i);
        const std::u16string word = db.BaseWord(e.data.base_word_entry_number);
        if (GlobalProgress) {
            GlobalProgress->OverallPercent(PercentOf(i + 1, W));
            // The word is shown only every 256th row (rows 0, 256, 512, ...) to limit message
            // traffic.
            if (i % 256 == 0) GlobalProgress->ProgressLongMessage(word);
        }
        lines.push_back(word);
        // A row whose parallel arrays differ in length gets its word line but no pairs line.
        if (e.KW_freqs_0Based.size() != e.KWDB_file_numbers_1Based.size()) continue;
        // Each pair adds its own tab after this leading one; texts {1, 3} with frequencies {5, 2}
        // give "\t\t1 (5)\t3 (2)".
        std::u16string pairs = u"\t";
        for (size_t j = 0; j < e.KW_freqs_0Based.size(); ++j)
            pairs += u"\t" + IntToStr(e.KWDB_file_numbers_1Based[j]) + u" (" + IntToStr(e.KW_freqs_0Based[j]) + u")";
        lines.push_back(std::move(pairs));
    }
    return lines;
}

bool ExportAsText(TKWDBList& db, const std::u16string& fileName) {
    db.UpdateSettingsFromTextbuf();
    if (GlobalProgress) GlobalProgress->ClearBarsOnly();
    // The lines follow the list's current order, so the sort must come before they are built.
    db.EnsureAlphabeticalAscendingSort();
    TStringList list;
    for (auto& line : KWDBTextExportLines(db)) list.Add(line);
    list.SaveToFile(fileName, encUTF16LE);
    return true;
}

}  // namespace cv

// ---- the key-words workbook ----

namespace cv {

namespace {


// The file name without folder and extension, upper-cased.
std::u16string SheetNameOfFile(const std::u16string& fileName) {
    // With no separator find_last_of gives npos and npos + 1 wraps to 0, keeping the whole name;
    // "C:\dir\b.txt" becomes "b.txt".
    std::u16string name = fileName.substr(fileName.find_last_of(u"/\\") + 1);
    // Only the last extension goes: "a.b.txt" becomes "a.b", then "A.B".
    if (const size_t dot = name.find_last_of(u'.'); dot != std::u16string::npos) name.resize(dot);
    return UpperCase(name, LOCALE_USER_DEFAULT);
}

// Adds sheets, each named by its number, until the book has count of them.
void AddNumberedSheets(TWorkbook& book, int32_t count) {
    // Each new sheet is named by its own index; an empty book asked for 3 gets sheets "0", "1",
    // "2".
    while (book.SheetCount() < count) {
        const int32_t sheet = book.SheetCount();
        book.AddSheet();
        book.SetSheetName(sheet, IntToStr(sheet));
    }
}

}  // namespace

void TKWWorkbookExport::SetCell(int32_t sheet, int32_t row, int32_t col, const TWorkbookCell& cell) {
    if (cell.is_text)
        book_.SetCellText(sheet, row, col, cell.text);
    else
        book_.SetCellNumber(sheet, row, col, cell.number);
}

void TKWWorkbookExport::Count(const std::u16string& word, int32_t freq) {
    // A first sighting records the frequency, the current set n_ and one study list.
    auto [it, added] = words_.try_emplace(word, TKWExcelRec{freq, n_, 1});
    if (added) return;
    TKWExcelRec& rec = it->second;
    rec.freq += freq;
    // filenum below n_ means this study list has not yet counted the word; repeats within one list
    // add only frequency.
    if (rec.filenum < n_) {
        ++rec.n_files;
        rec.filenum = n_;
    }
}

void TKWWorkbookExport::AddStudyList(const TKWStudySheet& sheet) {
    ++n_;
    // Past kMostSheets the list gets no sheet and its words are not counted; the notice on sheet 2
    // is written only once per run of the global flag.
    if (book_.SheetCount() >= kMostSheets) {
        if (!Global_ExcelOverloadNotified)
            book_.SetCellText(2, 0, 0, u"*** Data from the first " + IntToStr(n_) + u" files showing here ***");
        Global_ExcelOverloadNotified = true;
        return;
    }
    // Study list n_ lives on sheet n_ + 2, so the first list (n_ = 1) needs four sheets and goes
    // on sheet 3.
    AddNumberedSheets(book_, n_ + 3);
    const int32_t s = n_ + 2;
    MakeUniqueSheetName(book_, s, SheetNameOfFile(sheet.text_file_name));
    // The name is read back because MakeUniqueSheetName may have changed it.
    const std::u16string name = book_.SheetName(s);
    if (keeping_log) AddToLogFile(IntToStr(n_) + u" set of KWS, named " + name);

    book_.SetCellText(2, 1, n_ - 1, name);
    book_.SetBold(2, 0, n_ - 1);
    book_.SetBold(2, 1, n_ - 1);
    book_.SetCellText(s, 0, 0, name);
    book_.SetBold(s, 0, 0);
    // Heading 0 is the row-number column and is skipped, so heading c goes to column c - 1.
    for (size_t c = 1; c < sheet.headings.size(); ++c) {
        book_.SetCellText(s, 1, static_cast<int32_t>(c) - 1, sheet.headings[c]);
        book_.SetBold(s, 1, static_cast<int32_t>(c) - 1);
    }
    const int32_t columns = sheet.headings.empty() ? 0 : static_cast<int32_t>(sheet.headings.size()) - 1;
    for (size_t r = 0; r < sheet.rows.size(); ++r) {
        MyYieldProcess();
        const auto& cells = sheet.rows[r];
        // Data rows start at row 2; the first row that no longer fits leaves one notice at cell
        // (0, 1), and later rows are only counted.
        if (static_cast<int64_t>(r) + 2 <= kLastRow) {
            const int32_t row = static_cast<int32_t>(r) + 2;
            for (int32_t c = 0; c < columns && c < static_cast<int32_t>(cells.size()); ++c) SetCell(s, row, c, cells[c]);
        } else if (r + 2 == kLastRow + 1) {
            book_.SetCellText(s, 0, 1, u"*** Data from the first " + IntToStr(kLastRow - 1) + u" rows showing here ***");
        }
        // Only rows with a text word and a numeric frequency feed the summary totals.
        if (cells.size() < 2 || !cells[0].is_text || cells[1].is_text) continue;
        // Clamping before the conversion keeps out-of-range frequencies within int32.
        const int32_t freq = static_cast<int32_t>(std::nearbyint(std::clamp(cells[1].number, -2147483648.0, 2147483647.0)));
        if (!cells[0].text.empty() && freq >= 1) Count(cells[0].text, freq);
    }
    // The alphabetical words fill this list's column of sheet 2 from row 2, under its name in row
    // 1.
    for (size_t r = 0; r < sheet.alphabetical_words.size() && r + 2 <= kLastRow; ++r)
        book_.SetCellText(2, static_cast<int32_t>(r) + 2, n_ - 1, sheet.alphabetical_words[r]);
    book_.Save(fileName_);
}

void TKWWorkbookExport::WriteSummarySheets() {
    TStringListWith2LongintList list;
    for (const auto& [word, rec] : words_)
        if (rec.freq > 0) list.AddOne(word, T2_longint_rec{rec.freq, rec.n_files});
    if (list.Count() == 0) return;
    // The summary needs sheets 0 and 1 even when no study list added any.
    AddNumberedSheets(book_, 2);
    for (int32_t sheet = 0; sheet < 2; ++sheet) {
        for (int32_t row = 0; row < 2; ++row)
            for (int32_t col = 0; col < 4; ++col) book_.SetBold(sheet, row, col);
        book_.SetCellText(sheet, 0, 0, UpperCase(sheet == 0 ? u"Sort: frequency" : u"Sort: alphabetical", LOCALE_USER_DEFAULT));
        book_.SetCellText(sheet, 1, 0, u"Words");
        book_.SetCellText(sheet, 1, 1, u"frequency");
        book_.SetCellText(sheet, 1, 2, u"texts");
        book_.SetColumnWidth(sheet, 0, 200);
    }
    auto writeRows = [&](int32_t sheet) {
        for (int32_t i = 0; i < list.Count() && i + 2 <= kLastRow; ++i) {
            const T2_longint_rec rec = list.GetOne(i);
            book_.SetCellText(sheet, i + 2, 0, list[i]);
            book_.SetCellNumber(sheet, i + 2, 1, rec.long0);
            book_.SetCellNumber(sheet, i + 2, 2, rec.long1);
        }
    };
    // Sheet 1 gets the list as built from words_; sheet 0 gets it after SortOnFreq.
    writeRows(1);
    list.SortOnFreq();
    writeRows(0);
    book_.Save(fileName_);
}

}  // namespace cv
