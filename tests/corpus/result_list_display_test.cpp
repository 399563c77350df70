/*
 * Checks how a results list shows cells, headings, formulas, column statistics, selections, word
 * searches and condition checks, using a small list built for the tests. TDisplayRow holds one
 * entry's word, prefix, value and frequency, and reads numerical cells back through its parent
 * list. TDisplayList builds seven grid headings and supplies the base class with comparisons,
 * numbers and cell records taken from those rows. Each test makes a new list with NewList, fills
 * it with AddRow, and then checks what the base class reports for grid rows and list rows. The
 * fixture calls wdef_initialization once for the suite and resets panic_mode after each test,
 * because one test sets it to stop checking.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "corpus/results/GridHeadingsU.h"
#include "corpus/results/Parser.h"
#include "corpus/results/search_categorising.h"
#include "corpus/results/work_CV_base.h"
#include "corpus/results/work_CV_base_display.h"
#include "corpus/results/work_CV_base_entry.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/lists/Useful_Classes.h"
#include "runtime/records/wdef.h"

using namespace cv;

namespace {

// A row with a word, a prefix, a value and a frequency.
class TDisplayRow : public TCVBaseListObject {
public:
    using TCVBaseListObject::TCVBaseListObject;
    // Only a row that belongs to a list releases its word and prefix strings; a row made with no
    // parent, like the stranger in FindWordStrCaseAndEmptyWord, releases nothing here.
    ~TDisplayRow() override {
        if (Parent) {
            DeleteEntryString(word);
            DeleteEntryString(prefix);
        }
    }

    // Held in the list's mode (8-bit or UTF-16) and read back through EntryStringText; it stays
    // null until AddAWordEntry or SetAWordAsString fills it.
    TEntryString word = nullptr;
    TEntryString prefix = nullptr;
    // value feeds column 2 and freq feeds column 4 through the list's NumericalData; freq is also
    // what GetFreq and WordFrequency report to the base class's entropy and joined totals.
    float value = 0;
    int32_t freq = 0;

    // Only column 1 is this row's own text; every other column falls back to the base class.
    std::u16string GetAWordAsString(int32_t row, int32_t col, bool unicode) override {
        return col == 1 ? EntryStringText(word) : TCVBaseListObject::GetAWordAsString(row, col, unicode);
    }
    // Column 1 joins prefix and word, so prefix "re" and word "word" give "reword"; other columns
    // get the same text as GetAWordAsString, with no affixes.
    std::u16string GetAWordPlusAffixesAsString(int32_t row, int32_t col, bool unicode) override {
        return col == 1 ? EntryStringText(prefix) + EntryStringText(word) : GetAWordAsString(row, col, unicode);
    }
    // The row and column are ignored, so any column's edit replaces the word.
    void SetAWordAsString(int32_t, int32_t, const std::u16string& w, bool) override { ReplaceEntryString(word, w); }
    std::u16string GetAPrefixAsString(int32_t) override { return EntryStringText(prefix); }
    void SetAPrefixAsString(int32_t, int32_t, const std::u16string& t, bool) override {
        ReplaceEntryString(prefix, t);
    }
    // Asks the parent list, so column 2 gives value, column 4 gives freq, and any other column
    // gives 0.
    float GetAValueAsSingle(int32_t row, int32_t col) override { return Parent->NumericalData(col, row); }
    int32_t GetFreq() override { return freq; }
    int32_t WordFrequency() override { return freq; }
    // Searches and FirstLetterIsUpper read the main word through this.
    TEntryString ThisListsMainWord() override { return word; }
};

// Passed to the list as its LCID, which the list's comparisons and upper-casing use.
constexpr uint32_t kEnglishUS = 0x0409;
constexpr uint32_t kRussian = 0x0419;

// Columns: 0 row number, 1 word, 2 value (numerical, 1 decimal), 3 the set
// column, 4 frequency (numerical), 5 a date (hidden unless asked), 6 too narrow.
class TDisplayList : public TCVBaseDataClass {
public:
    // Entries are created as TDisplayRow because of EntriesClassOf<TDisplayRow>; the list starts
    // in grid_alph_order as an lt_word_list in the given mode, code page and locale.
    TDisplayList(bool unicode, uint16_t code_page, uint32_t lcid)
        : TCVBaseDataClass(nullptr, EntriesClassOf<TDisplayRow>, grid_alph_order, lt_word_list, unicode, code_page,
                           lcid, 1) {
        // Base-class searches call CompareWord on each entry once base_compare_pointer holds the
        // word sought, and they find positions with the default routine.
        CompareWordsFunct = static_cast<TCVBaseListWordCompare>(&TDisplayList::CompareWord);
        FindWordPosFunct = &TCVBaseDataClass::DefaultFindWordPos;
        const struct {
            const char16_t* text;
            bool numerical;
            uint8_t decimals;
            bool visible;
            int16_t width;
        } columns[] = {{u"N", false, 0, true, 40},     {u"Word", false, 0, true, 100}, {u"Value", true, 1, true, 60},
                       {u"Set", false, 0, true, 40},   {u"Freq", true, 0, true, 60},   {u"Date", false, 0, false, 60},
                       {u"Tiny", true, 0, true, 2}};
        // Headings are added in array order, so each heading's index equals its original_column;
        // Original_Column(4) returning 4 depends on this.
        for (int16_t i = 0; i < 7; ++i) {
            TGrid_head32 h;
            h.heading = columns[i].text;
            h.numerical = columns[i].numerical;
            h.decimals = columns[i].decimals;
            h.heading_visible = columns[i].visible;
            h.pixel_width96 = columns[i].width;
            h.original_column = i;
            GridHeadings()->AddOne(h);
        }
    }

    // The cast relies on every entry having been created as TDisplayRow by the entries class given
    // to the base constructor.
    TDisplayRow* Row(int32_t i) const { return static_cast<TDisplayRow*>(GetADataEntry(i)); }
    std::u16string Word(int32_t i) const { return Row(i)->EntryStringText(Row(i)->word); }

    // AddAWordEntry gives the new entry's index, which is then used to fill value and freq; an
    // empty prefix leaves the prefix null rather than storing an empty string.
    int32_t AddRow(const std::u16string& w, float value, int32_t freq = 0, const std::u16string& prefix = {}) {
        const int32_t i = AddAWordEntry(w);
        Row(i)->value = value;
        Row(i)->freq = freq;
        if (!prefix.empty()) Row(i)->SetAPrefixAsString(i, 1, prefix, fOperatingInUnicode);
        return i;
    }

    // The row's word against the word sought, in the list's mode.
    int32_t CompareWord(TCVBaseListObject* item) {
        // The locale comes first so that case folding follows the list's LCID;
        // base_compare_pointer has to be set by the search before this is called.
        return comparefunct(fLCID, static_cast<TDisplayRow*>(item)->word, base_compare_pointer);
    }

    // Column 6, the 2-pixel "Tiny" column, and any column that is not numerical give 0, so totals
    // for column 6 come out all zero.
    float NumericalData(int32_t col, int32_t row) override {
        switch (col) {
            case 2: return Row(row)->value;
            case 4: return static_cast<float>(Row(row)->freq);
            case 6: return 0.0f;
            default: return 0.0f;
        }
    }
    // Column 3 is reported as the set column, which is where category colours and set-column
    // checks apply.
    int32_t PredefinedSetColumnNumber() override { return 3; }
    // The number of overall rows the grid shows before the entries; tests set this directly.
    int32_t OverallCount() override { return overall_rows; }
    // A plot list maps a grid data row past its overall row to its entry.
    int32_t ConvertedForFrequency(int32_t row, grid_alternatives) override {
        // Example: with overall_rows 1, grid data row 3 becomes entry 2, and grid row 1 clamps to
        // 0; a list that is not plot-like leaves the row as it is for the base class to map.
        return plot_like ? std::max(0, row - overall_rows) : row;
    }
    int32_t overall_rows = 0;
    bool plot_like = false;

    // The base call fills the record and turns the grid row into a list row; this override then
    // adds tag treatment for the word column, a date type for column 5 and the number for
    // numerical columns.
    void DrawgridDataRec(int32_t col, int32_t& row, drawgrid_data_rec& rec, grid_alternatives kind) override {
        TCVBaseDataClass::DrawgridDataRec(col, row, rec, kind);
        // Nothing is added for records the base marked bad, for rows past the entries, or for the
        // row-number column (TrueColumn 0) and the heading.
        if (!rec.DataOK || row >= Count() || rec.TrueColumn <= 0) return;
        if (rec.TrueColumn == 1) {
            FormatDrawGridDataRecPrefixEtcForTagTreatment(rec, row, 0);
        } else if (rec.TrueColumn == 5) {
            rec.data_type = ddt_julian_date;
            rec.textual_date = 0;
        } else if (rec.GridHeading.numerical) {
            // SetDDT_Type sets the record's numerical type from the heading, and n is then read
            // straight from the row.
            SetDDT_Type(rec);
            rec.n = NumericalData(rec.TrueColumn, row);
        }
    }
};

using TDisplayListPtr = TCVListPtr<TDisplayList>;

// By default the list is UTF-16, on code page 1252, with the English (US) locale.
TDisplayListPtr NewList(bool unicode = true, uint16_t code_page = 1252, uint32_t lcid = kEnglishUS) {
    return CreateList<TDisplayList>(unicode, code_page, lcid);
}

// Only the list's Exception type is caught, so tests can compare the start of its message; any
// other exception reaches the test framework.
std::u16string MessageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    return u"(no error)";
}

class ResultListDisplayTest : public ::testing::Test {
protected:
    // wdef_initialization runs once for the whole suite, before any list is made.
    static void SetUpTestSuite() { wdef_initialization(); }
    // Resetting panic_mode keeps CheckAllForConditionActions, which sets panic_stop, from stopping
    // checks in later tests.
    void TearDown() override { panic_mode = panic_no_panic; }
};

// ---- cell display ----

// Marks belong to the entries: an overall row before them shows none, and the
// last entry shows its own, whether the list converts rows itself or not.
TEST_F(ResultListDisplayTest, MarksOfListsWithAnOverallRowComeFromTheirEntries) {
    // The same checks run once with the base class mapping rows and once with
    // ConvertedForFrequency doing it, and both must agree.
    for (const bool plot_like : {false, true}) {
        auto list = NewList();
        list->overall_rows = 1;
        list->plot_like = plot_like;
        list->AddRow(u"first", 1);
        list->AddRow(u"second", 2);
        list->AddRow(u"last", 3);
        list->Row(0)->EnsurePrivateObjExists().SetMarcacao(1);
        list->Row(2)->EnsurePrivateObjExists().SetMarcacao(2);
        // Grid row 1 is the overall row, with no mark; grid rows 2 to 4 are entries 0 to 2, so the
        // marks 1 and 2 set on entries 0 and 2 show on grid rows 2 and 4.
        const int32_t expected[] = {0, 1, 0, 2};  // grid rows 1 (overall) to 4
        for (int32_t grid_row = 1; grid_row <= 4; ++grid_row) {
            drawgrid_data_rec rec;
            int32_t row = grid_row;
            list->DrawgridDataRec(0, row, rec, grid_alph_order);
            EXPECT_TRUE(rec.DataOK) << plot_like << " " << grid_row;
            EXPECT_EQ(rec.marcacao, expected[grid_row - 1]) << "plot-like " << plot_like << ", grid row " << grid_row;
        }
        // Rows picked out of the grid: the overall row is no entry, the last row is the last entry.
        auto picked = list->CopyOfTheSelectedRows(nullptr, TRect{0, 1, 3, 9}, grid_alph_order);
        // The rectangle covers grid rows 1 to 9: the overall row is dropped, rows past the end are
        // ignored, and entries 0, 1 and 2 remain.
        ASSERT_EQ(picked->Count(), 3) << plot_like;
        for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(picked->GetAValue(i), i) << plot_like;
        TCVLongintList chosen;
        // Grid row 1 is the overall row and gives no entry; grid row 4 is the last entry, 2.
        chosen.AddOne(1);
        chosen.AddOne(4);
        picked = list->CopyOfTheSelectedRows(&chosen, TRect{}, grid_alph_order);
        ASSERT_EQ(picked->Count(), 1) << plot_like;
        EXPECT_EQ(picked->GetAValue(0), 2) << plot_like;
    }
}

TEST_F(ResultListDisplayTest, CellRecordsMapGridRowsToListRows) {
    auto list = NewList();
    list->AddRow(u"alpha", 1.5f, 3);
    list->AddRow(u"beta", -2.0f, 4);
    drawgrid_data_rec rec;

    // Column 0 of row 0 is the corner cell: it shows the "N" heading, right-aligned, sets row to
    // -1 and is not data.
    int32_t row = 0;  // the corner
    list->DrawgridDataRec(0, row, rec, grid_alph_order);
    EXPECT_TRUE(rec.IsEdgeData);
    EXPECT_EQ(rec.base_str, u"N");
    EXPECT_EQ(rec.GridHeading.alignment, right_aligned);
    EXPECT_EQ(rec.data_type, ddt_string);
    EXPECT_EQ(row, -1);
    EXPECT_FALSE(rec.DataOK);

    row = 0;  // heading of another column: TopRowDataRec
    list->DrawgridDataRec(2, row, rec, grid_alph_order);
    EXPECT_TRUE(rec.IsEdgeData);
    EXPECT_EQ(rec.base_str, u"Value");

    // In the row-number column n is the grid row itself (2), and row comes back as list row 1.
    row = 2;  // the row-number column
    list->DrawgridDataRec(0, row, rec, grid_alph_order);
    EXPECT_EQ(rec.n, 2.0f);
    EXPECT_EQ(row, 1);
    EXPECT_TRUE(rec.DataOK);

    // With no overall rows, grid row r is list row r - 1.
    row = 1;  // grid row 1 is list row 0
    list->DrawgridDataRec(1, row, rec, grid_alph_order);
    EXPECT_EQ(row, 0);
    EXPECT_TRUE(rec.DataOK);
    EXPECT_TRUE(rec.IsMainWordColumn);
    EXPECT_EQ(rec.base_str, u"alpha");

    row = 2;
    list->DrawgridDataRec(2, row, rec, grid_alph_order);
    EXPECT_EQ(rec.data_type, ddt_single);
    EXPECT_EQ(rec.n, -2.0f);
    EXPECT_FALSE(rec.IsMainWordColumn);

    // Two entries and no overall rows put grid row 3 past the end.
    row = 3;  // beyond Count + OverallCount
    list->DrawgridDataRec(1, row, rec, grid_alph_order);
    EXPECT_FALSE(rec.DataOK);

    drawgrid_data_rec left;
    // The leftmost column record is an integer edge cell whose n is the number it was given.
    list->LeftmostColumnDataRec(7, left);
    EXPECT_TRUE(left.IsEdgeData);
    EXPECT_EQ(left.data_type, ddt_integer);
    EXPECT_EQ(left.GridHeading.alignment, right_aligned);
    EXPECT_EQ(left.n, 7.0f);
}

TEST_F(ResultListDisplayTest, SpecialFeaturesOfARowReachItsCells) {
    auto list = NewList();
    list->AddRow(u"plain", 1);
    list->AddRow(u"head", 2);
    list->AddRow(u"member", 3);
    EXPECT_TRUE(list->GetSpecialFeatures(0).Empty());

    // Row 1 becomes a head that has joined row 2, with mark 2, the matched and deleted flags, a
    // colour for category 3 and one extra font.
    TDisplayRow* head = list->Row(1);
    head->JoinFrom(list->Row(2));
    head->EnsurePrivateObjExists().SetMarcacao(2);
    head->privateobj->SetMatched(true);
    head->privateobj->SetDeleted(true);
    head->SetCategoryColour(0x00FFCC, 3);
    head->privateobj->ExtraFontList.AddOne(TExtraFontRec{});

    const TSpecialFeatures f = list->GetSpecialFeatures(1);
    // Each of these follows from one of the settings above; mark 2 gives sf_later_mark rather than
    // sf_first_mark.
    for (TSpecialFeature m : {sf_coloured_annotation, sf_extra_fonts, sf_has_joined, sf_matched, sf_later_mark,
                              sf_deleted})
        EXPECT_TRUE(f.Contains(m)) << int(m);
    EXPECT_FALSE(f.Contains(sf_first_mark));
    // The row that was joined to another reports sf_joined_elsewhere, not sf_has_joined.
    EXPECT_TRUE(list->GetSpecialFeatures(2).Contains(sf_joined_elsewhere));

    drawgrid_data_rec rec;
    // Grid row 2 is list row 1, the head, seen in the set column 3 so that its category colour
    // applies.
    int32_t row = 2;
    list->DrawgridDataRec(3, row, rec, grid_alph_order);  // the set column
    EXPECT_TRUE(rec.deleted && rec.matched && rec.hasjoined);
    EXPECT_FALSE(rec.joined_elsewhere);
    EXPECT_EQ(rec.marcacao, 2);
    EXPECT_EQ(rec.GridHeading.user_specified_background, 0x00FFCC);
    EXPECT_TRUE(rec.GridHeading.has_custom_colours);
    EXPECT_EQ(rec.colourfontList, &head->privateobj->ExtraFontList);

    // The word column has no category colour, so the background is 0 even though the row has one.
    row = 2;  // not a set column: no category colour
    list->DrawgridDataRec(1, row, rec, grid_alph_order);
    EXPECT_EQ(rec.GridHeading.user_specified_background, 0);

    // With three entries, index 3 raises an exception whose message starts with the index and the
    // count.
    EXPECT_EQ(MessageOf([&] { list->GetSpecialFeatures(3); }).substr(0, 46),
              u"trying to get Special Features index 3 (Count ");
}

TEST_F(ResultListDisplayTest, CellTextsAndTagTreatments) {
    auto list = NewList();
    list->AddRow(u"word", 2.25f, 0, u"re");
    list->AddRow(u"tagged", 0, 0, u"<b>");
    EXPECT_EQ(list->GetCellString(0, 1), u"word");
    EXPECT_EQ(list->GetCellString(0, 2), u"2.25");  // the base: the numerical data with two decimals
    EXPECT_EQ(list->GetCellStringWithAffixes(0, 1), u"reword");
    EXPECT_EQ(list->GetMainWordOfRow(1), u"tagged");
    EXPECT_EQ(MessageOf([&] { list->GetCellString(2, 1); }).substr(0, 37), u"trying to get row index 2 (Count = 2)");
    EXPECT_EQ(MessageOf([&] { list->GetPrefixString(-1, 1); }).substr(0, 38),
              u"trying to get row index -1 (Count = 2)");

    list->SetCellString(0, 1, u"changed");
    // Row 5 is past the end; setting it changes nothing and raises no exception, unlike reading
    // it.
    list->SetCellString(5, 1, u"ignored");
    EXPECT_EQ(list->GetCellString(0, 1), u"changed");

    struct Case {
        int32_t row, treatment;
        const char16_t *prefix, *suffix;
        bool show_prefix, show_suffix;
    };
    // Row 0 has the plain prefix "re" and row 1 the tag "<b>": treatment 0 shows only the plain
    // prefix, 1 shows only the tag, 2 moves either to the suffix and shows only the tag there, and
    // 3 shows neither.
    const Case cases[] = {
        {0, 0, u"re", u"", true, false},   {1, 0, u"<b>", u"", false, false}, {1, 1, u"<b>", u"", true, false},
        {0, 1, u"re", u"", false, false},  {1, 2, u"", u"<b>", false, true},  {0, 2, u"", u"re", false, false},
        {1, 3, u"", u"", false, false},
    };
    for (const Case& c : cases) {
        drawgrid_data_rec rec;
        // The record is set up as the word column, the column DrawgridDataRec uses this call for.
        rec.TrueColumn = 1;
        list->FormatDrawGridDataRecPrefixEtcForTagTreatment(rec, c.row, c.treatment);
        EXPECT_EQ(rec.prefix, c.prefix) << c.row << "/" << c.treatment;
        EXPECT_EQ(rec.suffix, c.suffix) << c.row << "/" << c.treatment;
        EXPECT_EQ(rec.Show_prefix, c.show_prefix) << c.row << "/" << c.treatment;
        EXPECT_EQ(rec.show_suffix, c.show_suffix) << c.row << "/" << c.treatment;
    }
}

TEST_F(ResultListDisplayTest, EntryDetailsDescribeTheVisibleWideColumns) {
    auto list = NewList();
    list->AddRow(u"first", 1234.5f, 7, u"re");
    list->AddRow(u"second", -1.5f, 8);
    // Hidden "Date" and the 2-pixel "Tiny" are left out.
    EXPECT_EQ(list->EntryDetailsAsString(0), u"Word: refirst\tValue: 1,234.5\tSet: \tFreq: 7");
    // The English (US) locale gives 1234.5 the separator "1,234.5"; the set column has no text, so
    // "Set: " stays empty, and column 0 is not listed.
    EXPECT_EQ(list->EntryDetailsAsString(1), u"Word: second\tValue: -1.5\tSet: \tFreq: 8");
    list->SetHeaderColumnVisible(5, true);
    EXPECT_EQ(list->EntryDetailsAsString(1), u"Word: second\tValue: -1.5\tSet: \tFreq: 8\tDate: ??");
}

// ---- headings ----

TEST_F(ResultListDisplayTest, HeadingQueriesAndEditing) {
    auto list = NewList();
    // An original column number that no heading has gives -1.
    EXPECT_EQ(list->Original_Column(4), 4);
    EXPECT_EQ(list->Original_Column(40), -1);
    EXPECT_EQ(list->OneGridHeading(2).heading, u"Value");
    EXPECT_EQ(list->AllCurrentHeadings().size(), 7u);
    EXPECT_EQ(list->AllCurrentHeadings()[1], u"Word");
    EXPECT_TRUE(list->IsASetColumnColumn(3));
    EXPECT_FALSE(list->IsASetColumnColumn(2));
    // The test expects column 0 to check out as column 3, the set column, while an ordinary column
    // such as 2 stays as it is.
    EXPECT_EQ(list->CheckedTrueColumnNumber(0), 3);
    EXPECT_EQ(list->CheckedTrueColumnNumber(2), 2);
    EXPECT_EQ(list->Current_Set_Column_info().heading, u"Set");
    EXPECT_EQ(list->Current_Set_Column_info().column, 3);
    EXPECT_EQ(list->ExtraColumnType(2), tnc_other);

    TGrid_head32 extra;
    extra.heading = u"Extra set";
    extra.extra_computed = true;
    extra.extra_column_type = tnc_extra_set;
    extra.original_column = 9;
    // An extra computed set column is added at index 7 with original column 9; after
    // RecomputeColumnSetnums, original column 9 counts as a set column and the current set column
    // moves to index 7.
    list->GridHeadings()->AddOne(extra);
    EXPECT_EQ(list->ExtraColumnType(7), tnc_extra_set);
    list->RecomputeColumnSetnums();
    EXPECT_TRUE(list->IsASetColumnColumn(9));
    EXPECT_EQ(list->Current_Set_Column_info().column, 7);

    TGrid_head32 h = list->OneGridHeading(1);
    h.SortStateAscending = verdadeiro;
    h.editable = maiusc;
    list->GridHeadings()->PutAGridHeading(1, h);
    EXPECT_EQ(list->HeadingSortStateAscending(1), verdadeiro);
    // While the list is busy, the stored sort state is not reported and quem_sabe comes back
    // instead.
    list->SetListBusy(true);
    EXPECT_EQ(list->HeadingSortStateAscending(1), quem_sabe);
    list->SetListBusy(false);
    // CanEdit records the column in fColumnBeingEdited when editing is allowed, and -1 when it is
    // not.
    EXPECT_TRUE(list->CanEdit(1));
    EXPECT_EQ(list->fColumnBeingEdited, 1);
    EXPECT_FALSE(list->CanEdit(2));
    EXPECT_EQ(list->fColumnBeingEdited, -1);
    EXPECT_FALSE(list->CanEdit(99));
}

// ---- formulas ----

TEST_F(ResultListDisplayTest, ComputedColumnReadsTheRowItIsAskedFor) {
    auto list = NewList();
    list->AddRow(u"a", 2.0f, 10);
    list->AddRow(u"b", -3.0f, 20);
    // Each column name in Rel is replaced by its column number; for row 0 the formula gives 2 * 2
    // + 10 = 14, and for row 1 it gives -3 * 2 + 20 = 14.
    ASSERT_TRUE(list->NewParseStringAdded(u"Rel(\"Value\") * 2 + Rel(\"Freq\")"));
    EXPECT_EQ(list->ParseFormulaHandler()->Original_Strings[0], u"Rel(2)*2+Rel(4)");
    // The third argument is the row; the second is not used.
    EXPECT_EQ(list->GetParsedValue(0, 77, 0), 14.0L);
    EXPECT_EQ(list->GetParsedValue(0, 0, 1), 14.0L);
    // The two-argument form is expected to give the same 14.
    EXPECT_EQ(list->GetParsedValue(0, 1), 14.0L);
    // A formula index with no formula, including -1, gives 1.0.
    EXPECT_EQ(list->GetParsedValue(1, 0, 0), 1.0L);  // no such formula
    EXPECT_EQ(list->GetParsedValue(-1, 0, 0), 1.0L);
}

// ---- statistics ----

TEST_F(ResultListDisplayTest, ColumnTotalsKeepNegativeValues) {
    auto list = NewList();
    // Values run from -1 to -8 and frequencies from 1 to 8.
    for (int i = 1; i <= 8; ++i) list->AddRow(u"w", -static_cast<float>(i), i);
    // Four parts need 5 + 4 = 9 total rows to show.
    list->ComputeColumnTotals(4);
    EXPECT_TRUE(list->fColumnTotalsComputed);
    EXPECT_EQ(list->ColumnTotalRowsToShow, 9);

    const TGridColumnDataRec32 value = list->GridHeadings()->GetHeadingColumnData(2);
    // Slots 0 to 4 hold the total, maximum, minimum, mean and standard deviation; values 1 to 8
    // have a sample variance of 42 / 7 = 6, so sqrt(6).
    EXPECT_FLOAT_EQ(value.descriptives[0], -36.0f);
    EXPECT_FLOAT_EQ(value.descriptives[1], -1.0f);  // the maximum of all-negative values
    EXPECT_FLOAT_EQ(value.descriptives[2], -8.0f);
    EXPECT_FLOAT_EQ(value.descriptives[3], -4.5f);
    EXPECT_FLOAT_EQ(value.descriptives[4], std::sqrt(6.0f));
    // Eight rows in four parts pair them up: -1 and -2 make -3, then -7, -11 and -15.
    const float parts_negative[] = {-3, -7, -11, -15};  // a negative total: raw part totals
    for (int p = 0; p < 4; ++p) EXPECT_FLOAT_EQ(value.descriptives[5 + p], parts_negative[p]);
    // Slots past the four requested parts stay 0.
    EXPECT_EQ(value.descriptives[9], 0.0f);

    const TGridColumnDataRec32 freq = list->GridHeadings()->GetHeadingColumnData(4);
    EXPECT_FLOAT_EQ(freq.descriptives[0], 36.0f);
    EXPECT_FLOAT_EQ(freq.descriptives[1], 8.0f);
    EXPECT_FLOAT_EQ(freq.descriptives[2], 1.0f);
    // A positive total gives each part as a percentage of it, e.g. (1 + 2) / 36 * 100 for the
    // first part.
    const float parts_percent[] = {300.0f / 36, 700.0f / 36, 1100.0f / 36, 1500.0f / 36};
    for (int p = 0; p < 4; ++p) EXPECT_FLOAT_EQ(freq.descriptives[5 + p], parts_percent[p]);

    const TGridColumnDataRec32 zeros = list->GridHeadings()->GetHeadingColumnData(6);
    for (float v : zeros.descriptives) EXPECT_EQ(v, 0.0f);
    // Non-numerical columns are cleared.
    for (float v : list->GridHeadings()->GetHeadingColumnData(1).descriptives) EXPECT_EQ(v, 0.0f);
}

TEST_F(ResultListDisplayTest, ColumnTotalPartsAreBounded) {
    auto list = NewList();
    // Thirty rows each with value 1, and 40 parts asked for, which is more than the limit.
    for (int i = 0; i < 30; ++i) list->AddRow(u"w", 1.0f, 1);
    list->ComputeColumnTotals(40);
    EXPECT_EQ(list->ColumnTotalRowsToShow, 5 + kMaxColumnTotalParts);
    const TGridColumnDataRec32 value = list->GridHeadings()->GetHeadingColumnData(2);
    float sum = 0;
    // The loop covers twelve part slots, and with equal values their percentages add up to 100.
    for (int p = 5; p < 17; ++p) sum += value.descriptives[p];
    EXPECT_FLOAT_EQ(sum, 100.0f);

    // Asking for no parts computes nothing and leaves the earlier row count unchanged.
    list->ComputeColumnTotals(0);
    EXPECT_FALSE(list->fColumnTotalsComputed);
    EXPECT_EQ(list->ColumnTotalRowsToShow, 5 + kMaxColumnTotalParts);  // left as it was

    auto empty = NewList();
    // On an empty list the totals still count as computed, with every descriptive at 0.
    empty->ComputeColumnTotals(3);
    EXPECT_TRUE(empty->fColumnTotalsComputed);
    for (float v : empty->GridHeadings()->GetHeadingColumnData(2).descriptives) EXPECT_EQ(v, 0.0f);
}

TEST_F(ResultListDisplayTest, EntropyAndJoinedTotals) {
    auto list = NewList();
    for (int f : {5, 5, 5, 5}) list->AddRow(u"w", 0, f);
    // Four equal frequencies give the largest entropy, 1.
    EXPECT_FLOAT_EQ(list->ComputeRelativeEntropyOfValues(10), 1.0f);
    list->Row(3)->freq = 0;
    // Cut to the two largest values, which are equal.
    EXPECT_FLOAT_EQ(list->ComputeRelativeEntropyOfValues(2), 1.0f);
    // Setting the last frequency to 0 makes the four values uneven, so the relative entropy drops
    // below 1.
    EXPECT_LT(list->ComputeRelativeEntropyOfValues(10), 1.0f);

    // A row that has joined nothing has entropy 0 and a joined total of 0.
    EXPECT_EQ(list->LemmasRelativeEntropy(0, 10), 0.0f);
    EXPECT_EQ(list->JoinedFrequencyTotal(0), 0);
    list->Row(0)->JoinFrom(list->Row(1));
    list->Row(0)->JoinFrom(list->Row(2));
    // Two rows with frequency 5 are joined to row 0, so the total is 10, taken from the joined
    // rows only; three even values over a maximum of 3 give 1, and over 10 they give log2(3) /
    // log2(10).
    EXPECT_EQ(list->JoinedFrequencyTotal(0), 10);
    // The head's 5 and the joined 5 and 5: even.
    EXPECT_FLOAT_EQ(list->LemmasRelativeEntropy(0, 3), 1.0f);
    // Padded with zeros up to the maximum.
    EXPECT_FLOAT_EQ(list->LemmasRelativeEntropy(0, 10), static_cast<float>(std::log2(3.0) / std::log2(10.0)));
}

// ---- selections ----

TEST_F(ResultListDisplayTest, SelectedAndMarkedRows) {
    auto list = NewList();
    for (int i = 0; i < 5; ++i) list->AddRow(u"w", 0);
    TCVLongintList chosen;
    // Grid rows 3 and 1 become list rows 2 and 0, kept in the order given; grid row 9 is past the
    // end and grid row 0 is the heading row.
    for (int r : {3, 1, 9, 0}) chosen.AddOne(r);  // grid rows; 9 and 0 are not list rows
    auto rows = list->CopyOfTheSelectedRows(&chosen, TRect{}, grid_alph_order);
    ASSERT_EQ(rows->Count(), 2);
    EXPECT_EQ(rows->GetAValue(0), 2);
    EXPECT_EQ(rows->GetAValue(1), 0);

    // Rows outside the list, both below and above, are clipped, leaving all five entries.
    rows = list->CopyOfTheSelectedRows(nullptr, TRect{0, -3, 5, 1000}, grid_alph_order);
    ASSERT_EQ(rows->Count(), 5);
    EXPECT_EQ(rows->GetAValue(4), 4);

    list->Row(0)->EnsurePrivateObjExists().SetMarcacao(2);
    list->Row(1)->EnsurePrivateObjExists().SetMarcacao(1);
    list->Row(2)->EnsurePrivateObjExists().SetMarcacao(1);
    // Rows with any mark are listed; the test expects them in the order 2, 1, 0.
    auto marked = list->ComputedListOfMarkedRows();
    ASSERT_EQ(marked->Count(), 3);
    EXPECT_EQ(marked->GetAValue(0), 2);
    EXPECT_EQ(marked->GetAValue(1), 1);
    EXPECT_EQ(marked->GetAValue(2), 0);
}

// ---- searching ----

TEST_F(ResultListDisplayTest, FindWordHalvingAgreesWithTheScan) {
    // Sizes 0 to 20 cover the edge cases of halving; turning sort_is_alph_ascending on is what
    // makes the search halve instead of scan.
    for (int n = 0; n <= 20; ++n) {
        auto list = NewList();
        for (int i = 0; i < n; ++i) list->AddRow(u"w" + std::u16string(1, u'a' + i), 0);
        for (bool halving : {false, true}) {
            list->CVSortSettings.sort_is_alph_ascending = halving;
            for (int i = 0; i < n; ++i) {
                const std::u16string w = u"w" + std::u16string(1, u'a' + i);
                EXPECT_EQ(list->Find_WordStr(w, true), i) << n << " " << halving;
                EXPECT_TRUE(list->linguistic_match_found);
            }
            EXPECT_EQ(list->Find_WordStr(u"w0", true), -1);
            EXPECT_EQ(list->Find_WordStr(u"wzz", true), -1);
            EXPECT_FALSE(list->linguistic_match_found);
            // Searching a list with no entries gives -1.
            EXPECT_EQ(list->Find_Word(u"wa", u"", 0, u""), -1);  // count 0
        }
    }
}

TEST_F(ResultListDisplayTest, FindWordStrCaseAndEmptyWord) {
    auto list = NewList();
    list->AddRow(u"Apple", 0);
    list->AddRow(u"pear", 0);
    // my_default_sort is set to 0 so the test can check that a case-insensitive search puts it
    // back.
    my_default_sort = 0;
    // An empty word, in UTF-16 or 8-bit form, is never found.
    EXPECT_EQ(list->Find_WordStr(u"", false), -1);
    EXPECT_EQ(list->Find_WordStr(std::string(), false), -1);
    EXPECT_EQ(list->Find_WordStr(u"apple", true), -1);
    EXPECT_EQ(list->Find_WordStr(u"apple", false), 0);
    EXPECT_EQ(my_default_sort, 0u);  // restored
    TWord_entry_String_rec rec;
    rec.wd = u"PEAR";
    EXPECT_EQ(list->Find_WordStr(rec, false), 1);
    EXPECT_EQ(list->Find_WordStr(std::string("pear"), true), 1);
    EXPECT_EQ(list->base_compare_string, u"PEAR");
    EXPECT_EQ(list->Find_an_Entry(list->Row(1)), list->Row(1));
    // A row with no parent is not an entry of the list, so Find_an_Entry gives nullptr.
    TDisplayRow stranger(nullptr, true);
    EXPECT_EQ(list->Find_an_Entry(&stranger), nullptr);
}

// Cyrillic words in an 8-bit list of code page 1251 and in a UTF-16 list:
// the 8-bit side always goes through the list's own code page.
TEST_F(ResultListDisplayTest, SearchingCyrillicInEightBitAndUtf16Lists) {
    const std::u16string words[] = {u"дом", u"Кот", u"мир"};
    const std::string kot1251 = "\xCA\xEE\xF2";  // "Кот" in code page 1251
    for (bool unicode : {false, true}) {
        // The same checks run on an 8-bit list and a UTF-16 list, both on code page 1251 with the
        // Russian locale.
        auto list = NewList(unicode, 1251, kRussian);
        for (const auto& w : words) list->AddRow(w, 0);
        EXPECT_EQ(list->Word(1), u"Кот");
        EXPECT_EQ(list->Find_WordStr(u"Кот", true), 1) << unicode;
        EXPECT_EQ(list->Find_WordStr(u"кот", false), 1) << unicode;
        EXPECT_EQ(list->Find_WordStr(u"кот", true), -1) << unicode;
        EXPECT_EQ(list->Find_WordStr(kot1251, true), 1) << unicode;
        EXPECT_EQ(list->Find_WordStr(u"мир", u"", u"", true), 2) << unicode;
        EXPECT_EQ(list->Find_WordStr(u"сон", true), -1) << unicode;
        // The 8-bit list clears base_compare_pointer after its search; the UTF-16 list keeps it.
        EXPECT_EQ(list->base_compare_pointer == nullptr, !unicode);  // no reference to a finished search's buffer

        // Word positions: upper-cased through the list's locale unless case-sensitive.
        EXPECT_EQ(list->Find_PosWordStr(u"ко", false, true, false, false, 0), 1) << unicode;
        // Matching case makes the lower-case search miss the capitalised row.
        EXPECT_EQ(list->Find_PosWordStr(u"ко", true, true, false, false, 0), -1) << unicode;
        EXPECT_EQ(list->Find_PosWordStr(u"и", false, false, false, false, 0), 2) << unicode;
        EXPECT_EQ(list->Find_PosWordStr(u"м", false, false, true, false, 0), 0) << unicode;
        EXPECT_EQ(list->Find_PosWordStr(u"м", false, false, false, false, 1), 2) << unicode;
        EXPECT_EQ(list->Find_PosWordStr(std::string("\xEC"), false, true, false, false, 0), 2) << unicode;  // "м"
        EXPECT_EQ(list->Find_PosWordStr(u"", false, true, false, false, 0), -1);

        // The check reads the word through the list's locale in both modes; a null word gives
        // false.
        EXPECT_TRUE(list->FirstLetterIsUpper(list->Row(1)->word)) << unicode;
        EXPECT_FALSE(list->FirstLetterIsUpper(list->Row(0)->word)) << unicode;
        EXPECT_FALSE(list->FirstLetterIsUpper(nullptr));
    }
}

// A word the list's code page cannot hold is in no row of an 8-bit list,
// not even a row holding the '?' that would stand for it; a stop or match
// word is looked up this way too.
TEST_F(ResultListDisplayTest, WordsTheCodePageCannotHoldAreNeverFound) {
    // An 8-bit list on code page 1252 whose rows hold question marks.
    auto list = NewList(false, 1252);
    list->AddRow(u"???", 0);
    list->AddRow(u"a?b", 0);
    list->AddRow(u"?", 0);
    for (bool halving : {false, true}) {
        list->CVSortSettings.sort_is_alph_ascending = halving;
        // Halving needs the rows in order, so the list is sorted before those searches.
        if (halving) list->DoAlphabeticalAscendingSort();
        // These words contain characters that code page 1252 cannot hold, so no search may find
        // them, with or without case, and not even as a row of '?'.
        for (const std::u16string word : {u"\u0434\u043E\u043C", u"a\u0101b", u"\u0101"}) {
            EXPECT_EQ(list->Find_WordStr(word, true), -1) << halving;
            EXPECT_FALSE(list->linguistic_match_found);
            EXPECT_EQ(list->Find_WordStr(word, false), -1) << halving;
        }
        EXPECT_EQ(list->Find_WordStr(u"a", u"\u0101", u"b", true), -1) << halving;
        // A row of question marks is still found when the word sought really is question marks.
        EXPECT_GE(list->Find_WordStr(u"???", true), 0) << halving;
    }
    EXPECT_EQ(list->Find_PosWordStr(u"\u0101", true, false, false, false, 0), -1);
    EXPECT_EQ(list->Find_PosWordStr(u"\u0101", false, false, false, false, 0), -1);
    // A real '?' finds position 0.
    EXPECT_EQ(list->Find_PosWordStr(u"?", true, false, false, false, 0), 0);
}

// ---- search categories ----

TDoubleSearchCategoryRec ValueAbove(float limit, TColor colour) {
    // Only the first requirement is filled: column 2 must be greater than the limit, and rows that
    // meet it get the given colour.
    TDoubleSearchCategoryRec c;
    TSearchRequirementRec& q = c.requirement[cct_FIRST];
    q.how = ccp_GreaterThan;
    q.data_numerical = true;
    q.original_data_column = 2;
    q.n_seek_low = limit;
    q.colour = colour;
    return c;
}

TEST_F(ResultListDisplayTest, CheckAllForConditionActions) {
    auto list = NewList();
    for (float v : {1.0f, 5.0f, 2.0f, 7.0f, 9.0f}) list->AddRow(u"w", v);
    std::vector<TDoubleSearchCategoryRec> categories{ValueAbove(4, 0x0000FF), ValueAbove(8, 0xFF0000)};

    // Values 1, 5, 2, 7 and 9: three rows are above 4 (60% of five), one row is above 8, and
    // checking alone changes no rows.
    EXPECT_EQ(list->CheckAllForCondition(categories, 0, 0, false, false, false), 4);
    EXPECT_EQ(categories[0].requirement[cct_FIRST].found, 3);
    EXPECT_EQ(categories[1].requirement[cct_FIRST].found, 1);
    EXPECT_FLOAT_EQ(categories[0].requirement[cct_FIRST].found_percent, 60.0f);
    EXPECT_TRUE(list->allow_freq_conversion);

    // Mark: the first row met gets the first mark.
    EXPECT_EQ(list->CheckAllForCondition(categories, 0, kConditionActionMark, false, true, false), 4);
    // Marking gives row 1 the first mark and row 3 the second; row 0 is below 4 and stays
    // unmarked.
    EXPECT_EQ(list->Row(1)->PrivateDetails().marcacao, 1);
    EXPECT_EQ(list->Row(3)->PrivateDetails().marcacao, 2);
    EXPECT_FALSE(list->Row(0)->IsMarked());
    EXPECT_EQ(list->MarcacoesExistentes, 4);
    EXPECT_EQ(list->FindFromRow, 4);

    // Stop at the first row met, going backwards.
    EXPECT_EQ(list->CheckAllForCondition(categories, 99, kConditionActionDelete, true, true, true), 2);
    // Going backwards from 99 with stop-at-first, only row 4 is deleted, and the deletion is
    // recorded in ListModified.
    EXPECT_TRUE(list->Row(4)->IsDeleted());
    EXPECT_FALSE(list->Row(3)->IsDeleted());
    EXPECT_TRUE(list->ListModified.Contains(mod_deleting));
    EXPECT_EQ(list->FindFromRow, 4);

    // Backwards from row 0 checks row 0 only.
    EXPECT_EQ(list->CheckAllForCondition(categories, 0, 0, false, false, true), 0);

    // Colour: the set column gets the mix of the categories' colours.
    EXPECT_EQ(list->CheckAllForCondition(categories, 0, kConditionActionColour, false, false, false), 4);
    // Row 1 meets only the first category and gets its colour; row 4 meets both and gets the two
    // colours mixed.
    EXPECT_EQ(list->Row(1)->GetCategory(3).background_colour, 0x0000FF);
    EXPECT_EQ(list->Row(4)->GetCategory(3).background_colour, MixConditionColours({0x0000FF, 0xFF0000}));
    EXPECT_TRUE(list->ListModified.Contains(mod_display));

    // Cancelled: nothing is checked.
    panic_mode = panic_stop;
    // With panic_stop set, no rows are checked and the result is 0.
    EXPECT_EQ(list->CheckAllForCondition(categories, 0, 0, false, false, false), 0);
}

TEST_F(ResultListDisplayTest, EmptyListAnswersWithoutDividingByZero) {
    auto list = NewList();
    std::vector<TDoubleSearchCategoryRec> categories{ValueAbove(4, 0)};
    // found_percent starts at 55 so that the test can see an empty list set it back to 0 instead
    // of dividing by a count of zero.
    categories[0].requirement[cct_FIRST].found_percent = 55;
    EXPECT_EQ(list->CheckAllForCondition(categories, 3, kConditionActionMark, false, true, true), 0);
    EXPECT_EQ(categories[0].requirement[cct_FIRST].found_percent, 0.0f);
    EXPECT_EQ(list->Find_WordStr(u"x", true), -1);
    EXPECT_EQ(list->Find_Word(u"x"), -1);
    EXPECT_EQ(list->Find_PosWordStr(u"x", false, false, false, false, 0), -1);
    EXPECT_EQ(list->ComputeRelativeEntropyOfValues(5), 0.0f);
    EXPECT_EQ(list->ComputedListOfMarkedRows()->Count(), 0);
    EXPECT_EQ(list->CopyOfTheSelectedRows(nullptr, TRect{0, 1, 0, 5}, grid_alph_order)->Count(), 0);
    // With no entries, every visible wide column is listed with an empty value.
    EXPECT_EQ(list->EntryDetailsAsString(0), u"Word: \tValue: \tSet: \tFreq: ");
}

}  // namespace
