// The key-words workbook export on a recording workbook.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "keywords/keyword_database_export.h"
#include "keywords/workbook.h"
#include "runtime/records/wdef.h"

namespace cv {
namespace {

// Keeps the sheets' names and cells and records every bold cell, width and
// save.
class TRecordingWorkbook : public TWorkbook {
public:
    struct Sheet {
        std::u16string name;
        // Keyed by (row, column); a later write to the same cell replaces the earlier one.
        std::map<std::pair<int32_t, int32_t>, std::u16string> cells;  // numbers as "#<value>"
    };
    std::vector<Sheet> sheets;
    // Each bold tuple is (sheet, row, column) and each width tuple is (sheet, column, width), kept
    // in call order.
    std::vector<std::tuple<int32_t, int32_t, int32_t>> bold;
    std::vector<std::tuple<int32_t, int32_t, int32_t>> widths;
    int32_t saves = 0;

    int32_t SheetCount() const override { return static_cast<int32_t>(sheets.size()); }
    void AddSheet() override { sheets.emplace_back(); }
    std::u16string SheetName(int32_t s) const override { return sheets.at(s).name; }
    void SetSheetName(int32_t s, const std::u16string& name) override { sheets.at(s).name = name; }
    void SetCellText(int32_t s, int32_t r, int32_t c, const std::u16string& text) override {
        sheets.at(s).cells[{r, c}] = text;
    }
    void SetCellNumber(int32_t s, int32_t r, int32_t c, double v) override {
        // Numbers are recorded as whole values after truncation, so 5.0 reads "#5" and 7.9 would
        // read "#7".
        const std::string n = "#" + std::to_string(static_cast<long long>(v));
        // The text is only '#', digits and possibly '-', so widening each char gives the same
        // characters in UTF-16.
        sheets.at(s).cells[{r, c}] = std::u16string(n.begin(), n.end());
    }
    void SetBold(int32_t s, int32_t r, int32_t c) override { bold.emplace_back(s, r, c); }
    void SetColumnWidth(int32_t s, int32_t c, int32_t w) override { widths.emplace_back(s, c, w); }
    void Save(const std::u16string&) override { ++saves; }

    std::u16string Cell(int32_t s, int32_t r, int32_t c) const {
        const auto& cells = sheets.at(s).cells;
        const auto it = cells.find({r, c});
        // An unwritten cell reads as an empty string rather than throwing, so tests can check that
        // nothing was written there.
        return it == cells.end() ? std::u16string() : it->second;
    }
};

TWorkbookCell Text(const std::u16string& t) { return {true, t, 0}; }
TWorkbookCell Num(double v) { return {false, {}, v}; }

// Builds a sheet with three headings and one row per word, a text cell followed by a number cell.
// It also keeps the words sorted for the alphabetical column; an empty word is kept like any
// other.
TKWStudySheet Study(const std::u16string& file, const std::vector<std::pair<std::u16string, int32_t>>& words) {
    TKWStudySheet s;
    s.text_file_name = file;
    s.headings = {u"N", u"Key word", u"Freq."};
    for (const auto& [w, f] : words) {
        s.rows.push_back({Text(w), Num(f)});
        s.alphabetical_words.push_back(w);
    }
    std::sort(s.alphabetical_words.begin(), s.alphabetical_words.end());
    return s;
}

class KWWorkbook : public ::testing::Test {
protected:
    // Global_ExcelOverloadNotified is process-wide state, so it is cleared on both sides and one
    // test's note cannot leak into another.
    void SetUp() override { Global_ExcelOverloadNotified = false; }
    void TearDown() override { Global_ExcelOverloadNotified = false; }
    TRecordingWorkbook book;
    // Declared after book, so book is constructed first and the export is built on a workbook that
    // already exists.
    TKWWorkbookExport out{book, u"/tmp/kw.xls"};
};

TEST_F(KWWorkbook, StudySheetsAreNamedUniquelyAndFilled) {
    // The first list also creates three leading sheets named 0, 1 and 2. Each study sheet follows
    // them, named from its file: x.txt gives X, and the second file's X clashes and becomes X(1).
    out.AddStudyList(Study(u"/c/x.txt", {{u"dog", 5}, {u"cat", 3}}));
    out.AddStudyList(Study(u"/d/X.lst", {{u"cat", 2}, {u"", 9}, {u"eel", 0}}));
    ASSERT_EQ(book.SheetCount(), 5);
    std::vector<std::u16string> names;
    for (const auto& s : book.sheets) names.push_back(s.name);
    EXPECT_EQ(names, (std::vector<std::u16string>{u"0", u"1", u"2", u"X", u"X(1)"}));
    // The study sheet: its name, the headings from column 1, the cells.
    EXPECT_EQ(book.Cell(3, 0, 0), u"X");
    // Row 0 holds the sheet's name and row 1 the headings without the first one, N; the data
    // starts at row 2.
    EXPECT_EQ(book.Cell(3, 1, 0), u"Key word");
    EXPECT_EQ(book.Cell(3, 1, 1), u"Freq.");
    EXPECT_EQ(book.Cell(3, 2, 0), u"dog");
    EXPECT_EQ(book.Cell(3, 2, 1), u"#5");
    // Sheet 2: one column per study list, its name and its words alphabetically.
    EXPECT_EQ(book.Cell(2, 1, 0), u"X");
    EXPECT_EQ(book.Cell(2, 2, 0), u"cat");
    EXPECT_EQ(book.Cell(2, 3, 0), u"dog");
    EXPECT_EQ(book.Cell(2, 1, 1), u"X(1)");
    // One save after each list added.
    EXPECT_EQ(book.saves, 2);
}

TEST_F(KWWorkbook, SummarySheetsByFrequencyAndAlphabetically) {
    out.AddStudyList(Study(u"a.txt", {{u"dog", 5}, {u"cat", 3}}));
    out.AddStudyList(Study(u"b.txt", {{u"cat", 4}, {u"ant", 1}}));
    // Counts are summed across lists: cat has 3 in a.txt and 4 in b.txt, so it reads 7 in 2 texts,
    // while dog and ant each come from one text.
    out.WriteSummarySheets();
    EXPECT_EQ(book.Cell(0, 0, 0), u"SORT: FREQUENCY");
    EXPECT_EQ(book.Cell(1, 0, 0), u"SORT: ALPHABETICAL");
    for (int32_t s : {0, 1}) {
        EXPECT_EQ(book.Cell(s, 1, 0), u"Words");
        EXPECT_EQ(book.Cell(s, 1, 1), u"frequency");
        EXPECT_EQ(book.Cell(s, 1, 2), u"texts");
    }
    auto rows = [&](int32_t s) {
        std::vector<std::u16string> got;
        for (int32_t r = 2; r < 5; ++r)
            got.push_back(book.Cell(s, r, 0) + u" " + book.Cell(s, r, 1) + u" " + book.Cell(s, r, 2));
        return got;
    };
    EXPECT_EQ(rows(1), (std::vector<std::u16string>{u"ant #1 #1", u"cat #7 #2", u"dog #5 #1"}));
    // By frequency, cat 7 comes before dog 5 and ant 1; alphabetically the same rows run ant, cat,
    // dog.
    EXPECT_EQ(rows(0), (std::vector<std::u16string>{u"cat #7 #2", u"dog #5 #1", u"ant #1 #1"}));
    // Only column 0 of the two summary sheets gets a width, 200.
    EXPECT_EQ(book.widths, (std::vector<std::tuple<int32_t, int32_t, int32_t>>{{0, 0, 200}, {1, 0, 200}}));
    // Two saves come from the lists and a third from the summary.
    EXPECT_EQ(book.saves, 3);
}

TEST_F(KWWorkbook, NothingCountedWritesNoSummary) {
    out.WriteSummarySheets();
    EXPECT_EQ(book.SheetCount(), 0);
    EXPECT_EQ(book.saves, 0);
}

TEST_F(KWWorkbook, FullWorkbookNotedOnce) {
    // Fills the workbook to 256 sheets before any list is added, so the export finds no room for a
    // sheet of its own.
    for (int32_t i = 0; i < 256; ++i) book.AddSheet();
    out.AddStudyList(Study(u"a.txt", {{u"dog", 5}}));
    // With no room, the first list leaves only a note in sheet 2, saying that one file's data is
    // showing.
    EXPECT_EQ(book.Cell(2, 0, 0), u"*** Data from the first 1 files showing here ***");
    book.sheets[2].cells.clear();
    out.AddStudyList(Study(u"b.txt", {{u"dog", 5}}));
    // Once the cells are cleared, the second list writes nothing at all: the note is made only
    // once, as the global flag records.
    EXPECT_TRUE(book.sheets[2].cells.empty());
    EXPECT_EQ(book.SheetCount(), 256);
    EXPECT_TRUE(Global_ExcelOverloadNotified);
}

TEST_F(KWWorkbook, RowsPastTheLastAreDroppedWithOneNote) {
    TKWStudySheet s = Study(u"big.txt", {});
    // Five rows more than kLastRow; the last row written is kLastRow itself and the rest are
    // dropped.
    for (int32_t r = 0; r < TKWWorkbookExport::kLastRow + 5; ++r) s.rows.push_back({Text(u"w"), Num(1)});
    out.AddStudyList(s);
    const auto& cells = book.sheets[3].cells;
    EXPECT_EQ(book.Cell(3, TKWWorkbookExport::kLastRow, 0), u"w");
    EXPECT_EQ(cells.count({TKWWorkbookExport::kLastRow + 1, 0}), 0u);
    // The note about dropped rows goes into row 0, column 1, beside the sheet's name.
    EXPECT_EQ(book.Cell(3, 0, 1), u"*** Data from the first 65534 rows showing here ***");
}

}  // namespace
}  // namespace cv
