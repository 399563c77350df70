// A batch run of the key-word computation writes each study list, and at the
// end the summary sheets, into a workbook attached to the holder.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "corpus/input/batch_procs.h"
#include "keywords/keywords_base.h"
#include "keywords/workbook.h"
#include "platform/vcl/Objects.h"
#include "runtime/strings/WinGenOk.h"
#include "tests/keywords/keywords_compute_fixture.h"

namespace cv {
namespace {

// Attached as the holder's ExcelFile: keeps sheet names and cell texts
// (numbers as "#<value>") and counts saves.
class TAttachedWorkbook : public TObject, public TWorkbook {
public:
    // A sheet's index in names is its sheet number; AddSheet appends an empty name.
    std::vector<std::u16string> names;
    // Cells are keyed by sheet, row and column.
    std::map<std::tuple<int32_t, int32_t, int32_t>, std::u16string> cells;
    int32_t saves = 0;

    int32_t SheetCount() const override { return static_cast<int32_t>(names.size()); }
    void AddSheet() override { names.emplace_back(); }
    std::u16string SheetName(int32_t s) const override { return names.at(s); }
    void SetSheetName(int32_t s, const std::u16string& name) override { names.at(s) = name; }
    void SetCellText(int32_t s, int32_t r, int32_t c, const std::u16string& text) override { cells[{s, r, c}] = text; }
    void SetCellNumber(int32_t s, int32_t r, int32_t c, double v) override {
        // The cast truncates, so 3.0 is stored as "#3" and 2.7 would be stored as "#2".
        const std::string n = "#" + std::to_string(static_cast<long long>(v));
        cells[{s, r, c}] = std::u16string(n.begin(), n.end());
    }
    void SetBold(int32_t, int32_t, int32_t) override {}
    void SetColumnWidth(int32_t, int32_t, int32_t) override {}
    void Save(const std::u16string& name) override {
        // A save under any other name fails the test, and every save is counted.
        EXPECT_EQ(name, u"out.xls");
        ++saves;
    }
    // Cells never written give an empty string, which ends the row scan in the test.
    std::u16string Cell(int32_t s, int32_t r, int32_t c) const {
        const auto it = cells.find({s, r, c});
        return it == cells.end() ? std::u16string() : it->second;
    }
};

class KeywordsBatchWorkbook : public testing_support::KeywordsComputeFixture {
protected:
    void SetUp() override {
        KeywordsComputeFixture::SetUp();
        // The three BatchProcedures globals are saved so TearDown can restore them for later
        // tests.
        saved_root_ = BatchProcedures.BatchRootFolder;
        saved_mode_ = BatchProcedures.mode;
        saved_zip_ = BatchProcedures.Zip_Too;
        BatchProcedures.BatchRootFolder = NameOf("batch");
        // Batch output goes into one batch file that holds the individual data, with no zipping.
        BatchProcedures.mode = one_batchfile_holding_individual_data;
        BatchProcedures.Zip_Too = false;
    }
    void TearDown() override {
        BatchProcedures.BatchRootFolder = saved_root_;
        BatchProcedures.mode = saved_mode_;
        BatchProcedures.Zip_Too = saved_zip_;
        KeywordsComputeFixture::TearDown();
    }
    std::u16string saved_root_;
    TBatchMode saved_mode_ = simple_list;
    bool saved_zip_ = false;
};

TEST_F(KeywordsBatchWorkbook, EachSavedStudyListGetsASheetAndTheRunTheSummaries) {
    SaveList("s1.lst", {{"s1.txt", "The cat sat on the mat. The cat ate."}});
    SaveList("s2.lst", {{"s2.txt", "A cat and a fish swam."}});
    SaveList("reference.lst", {{"r1.txt", "The dog sat on the log. The man ate the bread and the fish."}});
    auto kw = NewKeywords();
    auto book = std::make_unique<TAttachedWorkbook>();
    TAttachedWorkbook& b = *book;
    // The workbook moves into kw, and b stays a reference to it while kw owns it.
    kw->ExcelFile = std::move(book);
    kw->ResultsToExcelFilename = u"out.xls";
    TStringList names;
    names.Add(NameOf("s1.lst"));
    names.Add(NameOf("s2.lst"));
    bool zip_failed = false;
    ASSERT_TRUE(kw->ComputeKWs(names, NameOf("reference.lst"), one_batchfile_holding_individual_data,
                               KW_each_word_in_little, true, false, zip_failed));

    // There are five sheets: the summaries at 0 to 2, then S1 at 3 and S2 at 4.
    ASSERT_EQ(b.SheetCount(), 5);
    EXPECT_EQ(b.names[3], u"S1");
    EXPECT_EQ(b.names[4], u"S2");
    // Row 1 of sheet 2 names each study list, one per column.
    EXPECT_EQ(b.Cell(2, 1, 0), u"S1");
    EXPECT_EQ(b.Cell(2, 1, 1), u"S2");
    EXPECT_EQ(b.Cell(3, 0, 0), u"S1");
    EXPECT_FALSE(b.Cell(3, 2, 0).empty());
    EXPECT_EQ(b.Cell(0, 0, 0), u"SORT: FREQUENCY");
    // "cat" is key in both study lists: 2 + 1 times in 2 texts.
    bool found = false;
    // Sheet 1 is scanned from row 2 until the first empty cell in column 0.
    for (int32_t r = 2; !b.Cell(1, r, 0).empty(); ++r)
        if (Lowercase(b.Cell(1, r, 0)) == u"cat") {
            found = true;
            EXPECT_EQ(b.Cell(1, r, 1), u"#3");
            EXPECT_EQ(b.Cell(1, r, 2), u"#2");
        }
    EXPECT_TRUE(found);
    // Each of the two study lists is saved once, and the summaries once more at the end, giving 3.
    EXPECT_EQ(b.saves, 3);
}

}  // namespace
}  // namespace cv
