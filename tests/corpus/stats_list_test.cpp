/*
 * Tests TCVStatsList, a per-text statistics list. It covers reading stored fixtures of versions 21
 * and 22 and saving as 22, and the zero token basis shown as the settings' basis but stored as
 * zero. It also covers rejecting cut or corrupted streams, column values from DataFromSort, header
 * clicks and keyed sorting, merging, grid cells, file and text export, and file-name cells. Load
 * and Saved go through a TMemoryStream, and the constants below locate parts of the fixture byte
 * layout, so they must change whenever that layout does.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "corpus/results/GridHeadingsU.h"
#include "corpus/results/stats_unit.h"
#include "corpus/results/work_derived.h"
#include "runtime/records/wdef.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/StringLists.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/records/wordlist_records.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"
#include "tests/runtime/record_bytes.h"
#include "tests/support/temp_folder.h"

using namespace cv;
using testing_support::Bytes;

namespace {

using TStatsListPtr = TCVListPtr<TCVStatsList>;

Bytes Fixture(int version) {
    return testing_support::ReadFileBytes(std::filesystem::path(CV_FIXTURES_DIR) / "stats_lists" /
                                          ("stats_v" + std::to_string(version) + ".bin"));
}

// A failed save is reported with LastStreamError through EXPECT, and whatever bytes were written
// are still returned.
Bytes Saved(TCVStatsList& list) {
    TMemoryStream stream;
    EXPECT_TRUE(list.SaveToStream(stream)) << UTF8Encode(list.LastStreamError);
    return rectest::StreamBytes(stream);
}

// An empty input leaves the stream empty. The position is reset to 0 so the read starts at the
// first byte.
bool Load(TCVStatsList& list, const Bytes& bytes) {
    TMemoryStream stream;
    if (!bytes.empty()) stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    stream.SetPosition(0);
    return list.ReadFromStream(stream);
}

// The bytes after the rows (see make_stats_lists.py): the overall record,
// the two folders and the overall name.
constexpr size_t kTailSize = 360 + 4 + (4 + 2 * 22) * 2 + (4 + 2 * 7);
// 478 - 360 = 118, so the folder count lies 118 bytes before the end, right after the overall
// record.
constexpr size_t kFolderCountFromEnd = kTailSize - 360;
// Where the rows begin in the fixtures: formulas, headings, list information
// with its end marker, sort settings, mode and reserved bytes.
constexpr std::ptrdiff_t kRowsOffset = 4 + 13 + 20 + 3 + 4 + 104 + 2;

// Puts the tokens both in text_info[0].n and in the overall token count, and gives every record
// the same date of 45000.
TOne_text_stats_rec Text(const std::u16string& name, int32_t tokens, uint32_t size) {
    TOne_text_stats_rec r;
    r.filename = name;
    r.base.text_info[0].n = tokens;
    r.base.overall_token_count = tokens;
    r.base.file_size = size;
    SetStatsDate(r, 45000);
    return r;
}

}  // namespace

// Both stored versions must read to the same content. The second row, stored with a zero basis,
// reads back with the settings' basis.
TEST(StatsList, StoredVersionsReadAndSaveAsVersion22) {
    wordlist_settings_rec settings;
    GetWordlistSettings(settings);
    ASSERT_NE(settings.tokenlimit, 0);  // a stored 0 takes this basis
    const Bytes v22 = Fixture(22);
    for (int version : {21, 22}) {
        SCOPED_TRACE(version);
        auto list = CreateList<TCVStatsList>();
        ASSERT_TRUE(Load(*list, Fixture(version))) << UTF8Encode(list->LastStreamError);
        ASSERT_EQ(list->Count(), 2);
        EXPECT_EQ(list->FullFilenameOfEntry(0), u"/corpus/one/a.txt");
        EXPECT_EQ(list->FullFilenameOfEntry(1), u"/corpus/two/b.txt");
        const TOne_text_stats_rec& a = list->Entry(0)->fdata;
        EXPECT_EQ(a.filename, u"a.txt");
        EXPECT_EQ(a.base.text_info[1].n, 50);
        EXPECT_FLOAT_EQ(a.base.text_info[0].mean, 4.5f);
        EXPECT_EQ(StatsDate(a), 45000.5);
        EXPECT_EQ(list->Entry(1)->fdata.base.file_size, 3000000000u);
        EXPECT_EQ(list->Entry(1)->fdata.base.tokenlimit, settings.tokenlimit);  // 0 stored
        EXPECT_EQ(list->Overall_stats.filename, u"Overall");
        EXPECT_EQ(list->Overall_stats.base.entries, 600);
        EXPECT_EQ(list->OverallCount(), 1);
        EXPECT_EQ(list->sort_system, stats_tokens);

        list->Entry(1)->fdata.base.tokenlimit = 0;  // as stored, for the comparison below
        const Bytes saved = Saved(*list);
        EXPECT_EQ(list->VersionNumber(), 22);
        // From the rows on, the saved list is the version-22 fixture.
        ASSERT_GT(saved.size(), v22.size() - kRowsOffset);
        EXPECT_EQ(Bytes(saved.end() - static_cast<std::ptrdiff_t>(v22.size() - kRowsOffset), saved.end()),
                  Bytes(v22.begin() + kRowsOffset, v22.end()));
        // Reading the saved bytes back and saving again must give identical bytes.
        auto again = CreateList<TCVStatsList>();
        ASSERT_TRUE(Load(*again, saved));
        EXPECT_EQ(again->Entry(1)->fdata.base.tokenlimit, settings.tokenlimit);
        again->Entry(1)->fdata.base.tokenlimit = 0;
        EXPECT_EQ(Saved(*again), saved);
    }
}

// The stored zero basis reads through the basis column as the settings' value. Saving without
// touching it keeps the stored zero, since the tail matches the fixture.
TEST(StatsList, AStoredZeroBasisShowsTheSettingsBasisAndIsStoredAsZero) {
    wordlist_settings_rec settings;
    GetWordlistSettings(settings);
    ASSERT_NE(settings.tokenlimit, 0);
    const Bytes v22 = Fixture(22);
    auto list = CreateList<TCVStatsList>();
    ASSERT_TRUE(Load(*list, v22));
    EXPECT_EQ(TCVStatsList::DataFromSort(stats_standardised_ttr_basis, list->Entry(1)->fdata).value,
              settings.tokenlimit);
    const Bytes saved = Saved(*list);
    EXPECT_EQ(Bytes(saved.end() - static_cast<std::ptrdiff_t>(v22.size() - kRowsOffset), saved.end()),
              Bytes(v22.begin() + kRowsOffset, v22.end()));

    // A new list's overall record (basis 0) reads back and saves as it was.
    auto fresh = CreateList<TCVStatsList>();
    fresh->AddEntry(Text(u"/corpus/a.txt", 5, 20));
    const Bytes first = Saved(*fresh);
    auto back = CreateList<TCVStatsList>();
    ASSERT_TRUE(Load(*back, first));
    EXPECT_EQ(back->Overall_stats.base.tokenlimit, settings.tokenlimit);
    EXPECT_EQ(Saved(*back), first);

    // A basis set after reading is stored.
    back->Overall_stats.base.tokenlimit = 500;
    back->Entry(0)->fdata.base.tokenlimit = 300;
    auto again = CreateList<TCVStatsList>();
    ASSERT_TRUE(Load(*again, Saved(*back)));
    EXPECT_EQ(again->Overall_stats.base.tokenlimit, 500);
    EXPECT_EQ(again->Entry(0)->fdata.base.tokenlimit, 300);
}

// The same list is reused, so each failed load must leave it fit for the next.
TEST(StatsList, DamagedStreamsFailWithoutHarm) {
    const Bytes good = Fixture(22);
    auto list = CreateList<TCVStatsList>();
    // Cut anywhere.
    for (size_t cut = 0; cut < good.size(); cut += 5) {
        // Every fifth length from 0 up to one byte short of the whole is tried.
        const Bytes shorter(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_FALSE(Load(*list, shorter)) << cut;
    }
    // Hostile folder counts.
    for (int32_t count : {-1, 3, 1000000, 0x7FFFFFFF}) {
        Bytes bad = good;
        // Each count is written over the stored folder count.
        std::memcpy(bad.data() + bad.size() - kFolderCountFromEnd, &count, 4);
        EXPECT_FALSE(Load(*list, bad)) << count;
        EXPECT_FALSE(list->LastStreamError.empty());
    }
    // A foldernum that names no folder leaves the bare name.
    Bytes odd = good;
    // Steps back from the end past the tail and over two rows of 360 + 4 + 10 + 2 = 376 bytes
    // each, landing on the first row's record. Offset 324 in that record is where the foldernum is
    // written.
    const size_t first_record = good.size() - kTailSize - 2 * (360 + 4 + 10 + 2) + 0;
    const int32_t far = 99;
    std::memcpy(odd.data() + first_record + 324, &far, 4);
    ASSERT_TRUE(Load(*list, odd)) << UTF8Encode(list->LastStreamError);
    EXPECT_EQ(list->FullFilenameOfEntry(0), u"a.txt");
    EXPECT_EQ(list->FullFilenameOfEntry(1), u"/corpus/two/b.txt");
}

// Two words of length 1 and two of length 3 give a mean of 2. The squared deviations sum to 4, and
// dividing by n - 1 = 3 gives an sd of sqrt(4/3).
TEST(StatsList, ColumnValues) {
    TOne_text_stats_rec r;
    r.base.word_lengths[1] = 2;
    r.base.word_lengths[3] = 2;
    float mean, sd;
    TCVStatsList::MeanAndSDWordLength(r, mean, sd);
    EXPECT_FLOAT_EQ(mean, 2.0f);
    EXPECT_FLOAT_EQ(sd, static_cast<float>(std::sqrt(4.0 / 3.0)));

    // With no tokens, both ratio columns give 0. The letter columns read word_lengths, so column
    // stats_01_letter + 2 reads index 3, and the types column gives the 40 entries.
    r.base.entries = 40;
    r.base.tokenlimit = 0;
    r.base.type_token100.mean = 30;
    struct Case {
        int32_t column;
        float value;
    };
    for (const Case& c : {Case{stats_type_token_ratio, 0}, Case{stats_standardised_ttr, 0},
                          Case{stats_word_length_mean, 2}, Case{stats_01_letter, 2}, Case{stats_01_letter + 2, 2},
                          Case{stats_50_letter, 0}, Case{stats_types, 40}}) {
        EXPECT_FLOAT_EQ(TCVStatsList::DataFromSort(c.column, r).value, c.value) << c.column;
    }
    // 40 types over 160 tokens, times 100, gives the ratio of 25.
    r.base.text_info[0].n = 160;
    r.base.tokenlimit = 1000;
    EXPECT_FLOAT_EQ(TCVStatsList::DataFromSort(stats_type_token_ratio, r).value, 25.0f);
    EXPECT_FLOAT_EQ(TCVStatsList::DataFromSort(stats_standardised_ttr, r).value, 3.0f);
    // Sizes are clamped to the 32-bit unsigned range: 5e9 becomes 4294967295 and -1 becomes 0.
    EXPECT_EQ(StatsFileSize(5'000'000'000), 4294967295u);
    EXPECT_EQ(StatsFileSize(-1), 0u);
}

// The three rows differ in name, tokens and size, so each column gives a different order. Grid
// column n maps to sort n - 1 on the main sort, and second_sort and column 0 both give -1.
TEST(StatsList, HeaderClicksSortOnTheirColumn) {
    auto list = CreateList<TCVStatsList>();
    list->SetSortLevelAscending(main_sort, true);
    list->AddEntry(Text(u"/c/b.txt", 300, 10));
    list->AddEntry(Text(u"/c/A.txt", 100, 30));
    list->AddEntry(Text(u"/d/c.txt", 200, 20));
    struct Case {
        int32_t grid_column;
        std::vector<std::u16string> ascending;
    };
    for (const Case& c : {Case{1, {u"/c/A.txt", u"/c/b.txt", u"/d/c.txt"}},
                          Case{2, {u"/c/b.txt", u"/d/c.txt", u"/c/A.txt"}},
                          Case{3, {u"/c/A.txt", u"/d/c.txt", u"/c/b.txt"}}}) {
        const int32_t number = list->HeaderColumnToSortNeeded(main_sort, c.grid_column);
        EXPECT_EQ(number, c.grid_column - 1);
        list->Set1Sort(main_sort, static_cast<int16_t>(number));
        list->DoASort(c.grid_column, 0, list->Count() - 1, false);
        std::vector<std::u16string> got;
        for (int32_t i = 0; i < list->Count(); ++i) got.push_back(list->FullFilenameOfEntry(i));
        EXPECT_EQ(got, c.ascending) << c.grid_column;
    }
    EXPECT_EQ(list->HeaderColumnToSortNeeded(second_sort, 2), -1);
    EXPECT_EQ(list->HeaderColumnToSortNeeded(main_sort, 0), -1);
    // With false, the search ignores case, so "/D/C.TXT" finds "/d/c.txt".
    EXPECT_EQ(list->FullFilenameOfEntry(list->Find_WordStr(std::u16string(u"/D/C.TXT"), false)), u"/d/c.txt");
}

// Sorting keys each row once; the order is the comparer's: file names by
// full case folding in code-unit order (the folder counted), numbers by value.
TEST(StatsList, KeyedSortsFollowTheComparer) {
    auto list = CreateList<TCVStatsList>();
    struct Row {
        std::u16string name;
        int32_t tokens;
        int32_t short_words;  // word_lengths[1]
    };
    const std::vector<Row> rows = {
        {u"/c/b.txt", 300, 7},           {u"/c/A.txt", 100, 2},
        {u"/d/a.txt", 200, 9},           {u"/c/Stra\u00DFe.txt", 50, 1},
        {u"/c/STRASSF.txt", 60, 4},      {u"/c/\U0001F600.txt", 70, 3},
        {u"/c/\uFF21.txt", 80, 8},       {u"/C/ab.txt", 90, 5},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        TOne_text_stats_rec rec = Text(r.name, r.tokens, 10);
        rec.base.word_lengths[1] = r.short_words;
        rec.base.word_lengths[2] = r.tokens % 7;
        rec.base.word_lengths[3] = static_cast<int32_t>(i);  // no two means alike
        list->AddEntry(rec);
    }
    auto names = [&] {
        std::vector<std::u16string> got;
        for (int32_t i = 0; i < list->Count(); ++i) got.push_back(list->FullFilenameOfEntry(i));
        return got;
    };
    for (const stats_sort_system column : {stats_filename, stats_tokens, stats_word_length_mean, stats_01_letter}) {
        for (const bool ascending : {true, false}) {
            list->SetSortLevelAscending(main_sort, ascending);
            list->SetSort(column);
            EXPECT_EQ(list->SortKeyKind(main_sort), column == stats_filename ? sk_ordinal_text : sk_number);
            // The expected order from the comparer itself (no two rows tie).
            std::vector<TCVBaseListObject*> expected;
            for (int32_t i = 0; i < list->Count(); ++i) expected.push_back(list->Entry(i));
            std::sort(expected.begin(), expected.end(), [&](TCVBaseListObject* a, TCVBaseListObject* b) {
                const int32_t c = list->CompareStatsColumn(a, b);
                return ascending ? c < 0 : c > 0;
            });
            // The grid column is the sort number plus one.
            list->DoASort(column + 1, 0, list->Count() - 1, false);
            std::vector<std::u16string> want;
            // Each expected entry is mapped back to its index after sorting.
            for (TCVBaseListObject* e : expected) want.push_back(list->FullFilenameOfEntry(list->IndexOf(e)));
            EXPECT_EQ(names(), want) << column << ' ' << ascending;
        }
    }
    // Under case folding, "Straße" becomes "strasse", which sorts before "strassf". "a.txt" sorts
    // before "ab.txt" because '.' is below 'b', and fullwidth U+FF21 folds to U+FF41.
    list->SetSortLevelAscending(main_sort, true);
    list->SetSort(stats_filename);
    list->DoASort(1, 0, list->Count() - 1, false);
    // A surrogate pair (D83D) orders before U+FF41 by code unit.
    EXPECT_EQ(names(), (std::vector<std::u16string>{u"/c/A.txt", u"/C/ab.txt", u"/c/b.txt", u"/c/Stra\u00DFe.txt",
                                                    u"/c/STRASSF.txt", u"/c/\U0001F600.txt", u"/c/\uFF21.txt",
                                                    u"/d/a.txt"}));
}

// The /c/a.txt in b already exists in a, so only /c/b.txt is added, giving 2 entries. The entries
// count takes the given 77, and word_lengths[4] sums 3 + 4 to 7. The file sizes, 1000 +
// 4294967000, pass the 32-bit maximum.
TEST(StatsList, MergeAndStopListInfo) {
    auto a = CreateList<TCVStatsList>();
    auto b = CreateList<TCVStatsList>();
    a->AddEntry(Text(u"/c/a.txt", 100, 10));
    b->AddEntry(Text(u"/c/a.txt", 100, 10));
    b->AddEntry(Text(u"/c/b.txt", 50, 4'294'967'000u));
    a->Overall_stats.base.file_size = 1000;
    b->Overall_stats.base.file_size = 4'294'967'000u;
    a->Overall_stats.base.type_token100 = {2, 40, 1};
    b->Overall_stats.base.type_token100 = {2, 50, 1};
    a->Overall_stats.base.word_lengths[4] = 3;
    b->Overall_stats.base.word_lengths[4] = 4;
    EXPECT_TRUE(a->MergeWith(*b, 77, 1000, 500));
    EXPECT_EQ(a->Count(), 2);
    EXPECT_EQ(a->FullFilenameOfEntry(1), u"/c/b.txt");
    EXPECT_EQ(a->Overall_stats.base.type_token100.mean, 0.0f);  // different bases
    EXPECT_EQ(a->Overall_stats.base.entries, 77);
    EXPECT_EQ(a->Overall_stats.base.word_lengths[4], 7);
    EXPECT_EQ(a->Overall_stats.base.file_size, 4294967295u);  // held at the largest stored size

    // Sums the text tokens, 100 + 50, into the overall count.
    a->ComputeTotalWordStats();
    EXPECT_EQ(a->Overall_stats.base.text_info[0].n, 150);
    a->SetCentralityScore(1, {0.5f, 0.25f});
    a->SetCentralityScore(2, {9, 9});  // ignored
    EXPECT_EQ(a->GetCentralityScore(1).sd, 0.25f);
    // An index that was never set reads back as zero.
    EXPECT_EQ(a->GetCentralityScore(5).mean, 0.0f);
}

// With a single text, row 1 is that text. Column 2 carries the file size of 10 as an integer, and
// column 3 is empty because the text has 0 tokens.
TEST(StatsList, GridCells) {
    auto list = CreateList<TCVStatsList>();
    list->SetGridHeadings(NewStandardGridHeaderList(lt_statistics_list));
    list->AddEntry(Text(u"/c/a.txt", 0, 10));
    // One text: no overall row; the text is the first row.
    EXPECT_EQ(list->OverallCount(), 0);
    struct Case {
        int32_t col;
        grid_alternatives grid;
        drawgrid_data_types type;
        float n;
        std::u16string text;
    };
    for (const Case& c : {Case{1, grid_statistics, ddt_string, 0, u"/c/a.txt"},
                          Case{2, grid_statistics, ddt_integer, 10, u""},
                          Case{3, grid_statistics, ddt_string, 0, u""},  // 0 tokens: an empty cell
                          Case{1, grid_filenames, ddt_string, 0, u"/c/a.txt"}}) {
        drawgrid_data_rec rec;
        // The row is passed as a variable, so it is set afresh for each case.
        int32_t row = 1;
        list->DrawgridDataRec(c.col, row, rec, c.grid);
        EXPECT_EQ(rec.base_str, c.text) << c.col;
        EXPECT_EQ(rec.n, c.n) << c.col;
        if (c.type == ddt_string) {
            EXPECT_EQ(rec.data_type, ddt_string) << c.col;
        }
    }
    EXPECT_TRUE(list->IsEmptyDataColumn(7));  // type/token ratio of 0 tokens
    EXPECT_FALSE(list->IsEmptyDataColumn(2));
}

class StatsListFiles : public testing_support::TempFolderTest {
protected:
    StatsListFiles() : TempFolderTest("stats_list_") {}
};

// A file round trip keeps both rows and saves the same bytes. Reading a missing file throws
// EFOpenError rather than returning false.
TEST_F(StatsListFiles, FileRoundTripAndTextExport) {
    auto list = CreateList<TCVStatsList>();
    ASSERT_TRUE(Load(*list, Fixture(22)));
    const std::u16string name = NameOf("stats.dat");
    ASSERT_TRUE(list->SaveToFile(name));
    auto again = CreateList<TCVStatsList>();
    ASSERT_TRUE(again->ReadFromFile(name));
    EXPECT_EQ(again->Count(), 2);
    EXPECT_EQ(Saved(*again), Saved(*list));
    EXPECT_THROW(again->ReadFromFile(NameOf("missing.dat")), EFOpenError);

    std::vector<std::u16string> headings(kStatsColumnCount);
    headings[stats_filename] = u"Text";
    headings[stats_textsize] = u"Größe";
    headings[stats_type_token_ratio] = u"TTR";
    const std::u16string out = NameOf("stats.txt");
    ASSERT_TRUE(list->SaveToTextFile(out, headings));
    // The export is UTF-8 with CRLF line ends. The overall block comes first, then one "FILE n"
    // block per text, with sizes grouped by commas and the ratio shown to two decimals. Only three
    // headings are set here.
    const std::string expected =
        "***************\r\n"
        "\tText:\tOverall\r\n"
        "***************\r\n"
        "\t\r\n"
        "\tGr\xC3\xB6\xC3\x9F" "e:\t3,000,006,000\r\n"
        "\tTTR:\t40.00\r\n"
        "***************\r\n"
        "\t***** FILE 1\r\n"
        "\tText:\t/corpus/one/a.txt\r\n"
        "***************\r\n"
        "\t\r\n"
        "\tGr\xC3\xB6\xC3\x9F" "e:\t6,000\r\n"
        "\tTTR:\t40.00\r\n"
        "***************\r\n"
        "\t***** FILE 2\r\n"
        "\tText:\t/corpus/two/b.txt\r\n"
        "***************\r\n"
        "\t\r\n"
        "\tGr\xC3\xB6\xC3\x9F" "e:\t3,000,000,000\r\n"
        "\tTTR:\t60.00\r\n";
    const Bytes got = testing_support::ReadFileBytes(PathOf("stats.txt"));
    EXPECT_EQ(std::string(got.begin(), got.end()), expected);

    // One text: no overall block, no FILE line.
    auto one = CreateList<TCVStatsList>();
    // A single text gives six lines, with the Text line second.
    one->AddEntry(Text(u"/c/a.txt", 10, 2000));
    const auto lines = one->TextExportLines(headings);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[1], u"\tText:\t/c/a.txt");
}

TEST_F(StatsListFiles, FileNameCellsOfTheHolder) {
    // A holder freed by an earlier test leaves data hidden until the next holder is made.
    Global_Busy_Dont_Show_Data = false;
    const std::u16string present = NameOf("a.txt");
    testing_support::WriteFileBytes(PathOf("a.txt"), Bytes{'x'});
    auto list = CreateList<TCVStatsList>();
    list->AddEntry(Text(present, 1, 1));
    list->AddEntry(Text(NameOf("gone.txt"), 1, 1));

    drawgrid_data_rec cell;
    AStatsFilenameDataRec(*list, 1, 1, cell);
    EXPECT_EQ(cell.base_str, present);
    EXPECT_EQ(cell.FileStatus, fs_exists);
    EXPECT_EQ(cell.textual_date, 45000.0);
    AStatsFilenameDataRec(*list, 1, 2, cell);
    EXPECT_NE(cell.FileStatus, fs_exists);
    // Counting the files still present also updates each row's file_still_available.
    EXPECT_EQ(list->CountFilesStillExisting(), 1);
    EXPECT_TRUE(list->Entry(0)->fdata.base.file_still_available);
    EXPECT_FALSE(list->Entry(1)->fdata.base.file_still_available);
    // The search ignores case, finding "GONE" in row 1. The replacement turns "gone.txt" into
    // "back.txt" and reports 1.
    EXPECT_EQ(list->Find_PosWordStr(std::u16string(u"GONE"), false, false, false, false, 0), 1);
    EXPECT_EQ(list->DoAFilenameSearchAndReplace(u"GONE", u"back", false), 1);
    EXPECT_EQ(list->Entry(1)->fdata.filename, u"back.txt");
    AStatsFilenameDataRec(*list, 0, 1, cell);  // the left-most column
    EXPECT_TRUE(cell.IsEdgeData);
    AStatsFilenameDataRec(*list, 1, 0, cell);  // the top row
    EXPECT_TRUE(cell.IsEdgeData);

    // Cells left zeroed: beyond the list, a busy list, data hidden, another list.
    const auto zeroed = [](const drawgrid_data_rec& c) { return c.base_str.empty() && !c.IsEdgeData && c.n == 0; };
    AStatsFilenameDataRec(*list, 1, 3, cell);
    EXPECT_TRUE(zeroed(cell));
    {
        TListBusyScope busy(*list);
        AStatsFilenameDataRec(*list, 1, 1, cell);
        EXPECT_TRUE(zeroed(cell));
    }
    Global_Busy_Dont_Show_Data = true;
    AStatsFilenameDataRec(*list, 1, 1, cell);
    Global_Busy_Dont_Show_Data = false;
    EXPECT_TRUE(zeroed(cell));
    // This list is not a TCVStatsList, so it gets no file-name data.
    auto other = CreateList<TCVBaseLemmaMatchCapableList>(nullptr, EntriesClassOf<TStatsEntry>, 0, true,
                                                          uint16_t{1252}, uint32_t{0x0409}, lt_word_list,
                                                          grid_statistics);
    AStatsFilenameDataRec(*other, 0, 0, cell);
    EXPECT_TRUE(zeroed(cell));
}
