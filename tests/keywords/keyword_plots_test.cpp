// The key-word plot list: its rows, the grid rows (the overall row first),
// the cloud walk and its stream at the versions it reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "corpus/results/GridHeadingsU.h"
#include "keywords/keyword_derived_lists.h"
#include "platform/vcl/Classes.h"
#include "runtime/files/myFileStreamU.h"

namespace cv {
namespace {

using BytesV = std::vector<uint8_t>;

// Two rows are built: whale with keyness 40, dispersion 0.5, 2 hits and entry number 7, and sea
// with keyness 30, dispersion 0.75, 3 hits and entry number 8. Each has 8 divisions over 1000
// words.
TCVListPtr<TKWPlotList> ListOfTwo() {
    auto list = CreateList<TKWPlotList>(nullptr);
    const char16_t* words[] = {u"whale", u"sea"};
    for (int i = 0; i < 2; ++i) {
        auto* e = new TKWPlotEntry(list.get(), true);
        // For i = 0 the keyness is 40 and for i = 1 it is 30, so keyness and hits order the two
        // rows in opposite ways.
        e->data.plot_keyness = 40.0f - 10.0f * i;
        e->data.dispersion = 0.5f + 0.25f * i;
        e->data.divisions = 8;
        e->data.words_in_file = 1000;
        e->data.hits = 2 + i;
        e->data.wd_entry_number = 7 + i;  // as the links know them
        e->w = words[i];
        e->plot_positions = std::make_unique<TGeneralPlotDataList>(1000, 8);
        // The hit positions are 100 * (h + 1) + i. Whale gets 100 and 200; sea gets 101, 201 and
        // 301, which is why the plot cell expects 301 at index 2.
        for (int h = 0; h < e->data.hits; ++h) e->plot_positions->AddHit(100u * (h + 1) + i, u"ctx");
        list->Add(e);
    }
    // The overall entry already exists on the new list. Only its word, hit count and dispersion
    // are set here; its plot positions get no hits.
    TKWPlotEntry& overall = *list->OverallPlotEntry;
    overall.w = u"Overall";
    overall.data.hits = 5;
    overall.data.dispersion = 0.125f;
    return list;
}

// The list is saved into a memory stream, then every byte of the stream is copied out.
BytesV Saved(TKWPlotList& list) {
    TMemoryStream stream;
    EXPECT_TRUE(list.SaveToStream(stream));
    BytesV b(static_cast<size_t>(stream.Size()));
    // The save leaves the position at the end, so the stream is rewound before ReadBuffer.
    stream.SetPosition(0);
    stream.ReadBuffer(b.data(), static_cast<int64_t>(b.size()));
    return b;
}

// The list is returned even when ReadFromStream fails, so callers can still read LastStreamError;
// ok carries the result.
TCVListPtr<TKWPlotList> Read(const BytesV& b, bool& ok) {
    TMemoryStream stream;
    stream.WriteBuffer(b.data(), static_cast<int64_t>(b.size()));
    stream.SetPosition(0);
    auto list = CreateList<TKWPlotList>(nullptr);
    ok = list->ReadFromStream(stream);
    return list;
}

// The stored version of a saved list rewritten to v: the head of the
// stored-list information is the first run "version, 0, can_save_deleted".
BytesV WithVersion(BytesV b, int32_t from, int32_t v) {
    // The pattern is 9 bytes: the 4 bytes of from in native order, 4 zero bytes, then a byte of 1.
    uint8_t pattern[9] = {};
    std::memcpy(pattern, &from, 4);
    pattern[8] = 1;
    // The first match is taken, so the pattern must first occur at the head of the stored-list
    // information.
    auto it = std::search(b.begin(), b.end(), std::begin(pattern), std::end(pattern));
    EXPECT_NE(it, b.end());
    // Only the first 4 bytes, the version, are overwritten; the zero and the flag stay as they
    // were.
    std::memcpy(&*it, &v, 4);
    return b;
}

TEST(KeyWordPlots, GridRowsCloudWalkAndRowLists) {
    auto list = ListOfTwo();
    // Row 0 is the overall entry and row i + 1 is entry i. Row 3 is past the two entries, and row
    // -1 is before the start; both give nullptr.
    EXPECT_EQ(list->GeneralPlotListOfRow(0), list->OverallPlotEntry->plot_positions.get());
    EXPECT_EQ(list->GeneralPlotListOfRow(2), list->Entry(1)->plot_positions.get());
    EXPECT_EQ(list->GeneralPlotListOfRow(3), nullptr);
    EXPECT_EQ(list->GeneralPlotListOfRow(-1), nullptr);
    // Row 1 is entry 0, whale, with 2 hits.
    EXPECT_EQ(list->PlotData(1).hits, 2);
    // Column 3 is keyness, as the cell test reads it. Row 2 is sea, so the value is 30.
    EXPECT_FLOAT_EQ(list->NumericalData(3, 2), 30.0f);

    // The walk reaches the overall row and every key-word row, the last included.
    list->cloudData.word_column = 2;
    // The walk restarts at 0, the overall row.
    list->cloudData.nextWordCloudNum = 0;
    std::vector<std::u16string> words;
    std::vector<int32_t> values, numbers;
    // There are four calls: three rows plus one past the end, which returns an empty word and
    // zeros.
    for (int i = 0; i < 4; ++i) {
        const TWordCloudDatum d = list->GetNextCloudDatum();
        words.push_back(d.word);
        values.push_back(d.value);
        numbers.push_back(d.number);
    }
    EXPECT_EQ(words, (std::vector<std::u16string>{u"Overall", u"whale", u"sea", u""}));
    EXPECT_EQ(values, (std::vector<int32_t>{12, 50, 75, 0}));  // dispersion x 100, rounded to even
    // The numbers are the list rows 1 to 3, counting the overall row as 1, and 0 past the end.
    EXPECT_EQ(numbers, (std::vector<int32_t>{1, 2, 3, 0}));
}

// Grid rows as the grid asks for them: row 0 is the heading row, so list
// row i is grid row i + 2 below the overall row.
TEST(KeyWordPlots, CellsOfTheOverallAndKeyWordRows) {
    auto list = ListOfTwo();
    // DrawgridDataRec needs grid headings to map columns to data.
    list->SetGridHeadings(NewStandardGridHeaderList(lt_KW_plot_list));
    // The list's words_in_file, not the row's, reaches the plot cell both as words in file and as
    // words in the biggest file.
    list->words_in_file = 1000;
    // This single hit gives the overall row's plot cell one position.
    list->OverallPlotEntry->plot_positions->AddHit(100u, u"ctx");
    // Sea is marked deleted, and the assertion then expects OverallCount to be 1.
    list->Entry(1)->EnsurePrivateObjExists().SetDeleted(true);  // the last row
    ASSERT_EQ(list->OverallCount(), 1);
    auto cell = [&](int32_t col, int32_t grid_row) {
        drawgrid_data_rec rec;
        int32_t row = grid_row;
        // The row is passed by reference and comes back one lower, turned from a grid row into a
        // list row.
        list->DrawgridDataRec(col, row, rec, grid_kw_plot);
        EXPECT_EQ(row, grid_row - 1);
        return rec;
    };
    struct Numeric {
        int32_t col, grid_row;
        float n;
    } numbers[] = {{0, 1, 1.0f}, {0, 3, 3.0f}, {2, 1, 0.125f}, {3, 2, 40.0f}, {5, 1, 5.0f}, {5, 3, 3.0f}};
    // Column 0 gives the grid row's number (1 and 3). Column 2 gives the overall dispersion 0.125,
    // column 3 gives whale's keyness 40, and column 5 gives the hits: 5 for the overall row and 3
    // for sea.
    for (const Numeric& c : numbers) {
        SCOPED_TRACE(testing::Message() << c.col << "," << c.grid_row);
        const drawgrid_data_rec rec = cell(c.col, c.grid_row);
        EXPECT_TRUE(rec.DataOK);
        EXPECT_FLOAT_EQ(rec.n, c.n);
    }
    EXPECT_EQ(cell(1, 1).base_str, u"Overall");
    EXPECT_EQ(cell(1, 3).base_str, u"sea");
    EXPECT_EQ(cell(1, 3).data_type, ddt_string);
    // Grid row 4 lies past the two key-word rows, so no data is returned.
    EXPECT_FALSE(cell(1, 4).DataOK);

    // The plot cell: the row's word and hits, the list's words in file.
    const drawgrid_data_rec plot = cell(TKWPlotList::kPlotColumn, 3);
    EXPECT_EQ(plot.data_type, ddt_plot);
    EXPECT_EQ(plot.plot_mainword, u"sea");
    ASSERT_EQ(plot.plot_data.positions.size(), 3u);
    // Sea's third hit is 100 * 3 + 1 = 301.
    EXPECT_EQ(plot.plot_data.positions[2].position, 301u);
    EXPECT_EQ(plot.plot_data.words_in_file, 1000);
    // Both figures come from the list's words_in_file of 1000, set above.
    EXPECT_EQ(plot.plot_data.words_in_biggest_file, 1000);
    const drawgrid_data_rec overall = cell(TKWPlotList::kPlotColumn, 1);
    EXPECT_EQ(overall.plot_mainword, u"Overall");
    EXPECT_EQ(overall.plot_data.positions.size(), 1u);

    // The marks of a row reach its own cells: not the overall row's, not its neighbour's.
    EXPECT_FALSE(cell(1, 1).deleted);
    EXPECT_FALSE(cell(1, 2).deleted);
    // Only grid row 3, sea, carries the deleted mark set on entry 1.
    EXPECT_TRUE(cell(1, 3).deleted);
}

TEST(KeyWordPlots, SortKindsOfTheColumns) {
    auto list = ListOfTwo();
    auto words = [&] {
        std::vector<std::u16string> out;
        for (int32_t i = 0; i < list->Count(); ++i) out.push_back(list->Entry(i)->w);
        return out;
    };
    // Columns 0 and 1 share sort kind 0, and columns 7 and 8 share kind 6; the other columns each
    // map to one kind.
    const int32_t kinds[] = {0, 0, 1, 2, 3, 4, 5, 6, 6};
    for (int32_t column = 0; column < 9; ++column)
        EXPECT_EQ(list->HeaderColumnToSortNeeded(main_sort, column), kinds[column]) << column;
    // In alphabetical ascending order sea comes before whale.
    list->EnsureAlphabeticalAscendingSort();
    EXPECT_EQ(words(), (std::vector<std::u16string>{u"sea", u"whale"}));
    struct Case {
        int16_t kind;
        bool ascending;
        std::vector<std::u16string> order;
    } cases[] = {
        {TKWPlotList::kw_plot_sort_keyness, false, {u"whale", u"sea"}},
        {TKWPlotList::kw_plot_sort_hits, false, {u"sea", u"whale"}},
        {TKWPlotList::kw_plot_sort_dispersion, true, {u"whale", u"sea"}},
        {TKWPlotList::kw_plot_sort_first_hit, false, {u"sea", u"whale"}},
    };
    // Each case sorts on one key where the rows differ. Keyness descending, 40 over 30, puts whale
    // first. Hits descending, 3 over 2, puts sea first. Dispersion ascending, 0.5 under 0.75, puts
    // whale first. First hit descending, 101 over 100, puts sea first.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        list->Set1Sort(main_sort, c.kind);
        list->SetSortLevelAscending(main_sort, c.ascending);
        list->DoASort(-1, 0, list->Count() - 1, false);
        EXPECT_EQ(words(), c.order);
    }
}

TEST(KeyWordPlots, StreamReadsOldVersionsAndWritesAtLeast22) {
    auto list = ListOfTwo();
    // v22 is the saved form of the list; every case is derived from it by rewriting the version.
    const BytesV v22 = Saved(*list);
    EXPECT_GE(list->VersionNumber(), 22);
    struct Case {
        int32_t version;
        bool with_settings;
        bool reliable;
    } cases[] = {{22, true, true}, {21, true, false}, {16, false, false}};
    // At version 22 the entry numbers 7 and 8 are read back and counted as reliable. At 21 and 16
    // they come back as 1 and 2, each row's position plus one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        BytesV b = WithVersion(v22, 22, c.version);
        // For version 16 the trailing sizeof(TGeneralPlotSettings) bytes are cut, so the test
        // takes the plot settings to be the last bytes of the stream.
        if (!c.with_settings) b.resize(b.size() - sizeof(TGeneralPlotSettings));
        bool ok = false;
        auto read = Read(b, ok);
        // On failure the list's stream error is printed in UTF-8.
        ASSERT_TRUE(ok) << UTF8Encode(read->LastStreamError);
        ASSERT_EQ(read->Count(), 2);
        EXPECT_EQ(read->reliable_Kwlink_numbers, c.reliable);
        EXPECT_EQ(read->Entry(0)->data.wd_entry_number, c.reliable ? 7 : 1);
        EXPECT_EQ(read->Entry(1)->data.wd_entry_number, c.reliable ? 8 : 2);
        EXPECT_EQ(read->Entry(1)->w, u"sea");
        EXPECT_EQ(read->Entry(1)->plot_positions->Count(), 3);
        EXPECT_EQ(read->OverallPlotEntry->w, u"Overall");
        EXPECT_TRUE(read->OverallPlotEntry->data.IsOverallEntry);
        // Saved again: version 22 or more.
        Saved(*read);
        // Saving again raises the version to at least 22, even for a list read at 16.
        EXPECT_GE(read->VersionNumber(), 22);
    }
    // A stream cut inside the overall row fails.
    bool ok = true;
    BytesV cut = v22;
    // The cut ends 10 bytes before the settings block.
    cut.resize(cut.size() - sizeof(TGeneralPlotSettings) - 10);
    Read(cut, ok);
    EXPECT_FALSE(ok);
}

// A row is written by hand at stored version 14 and read back through ReadStored.
TEST(KeyWordPlots, RowsBeforeVersion15HaveFiveValuesAndEightDivisions) {
    TMemoryStream stream;
    const float keyness = 12.5f, dispersion = 0.75f;
    const int32_t link_tokens = 3, words_in_file = 500, hits = 2;
    // The five 4-byte values go in the order keyness, dispersion, link tokens, words in file and
    // hits, with no divisions field among them.
    stream.WriteBuffer(&keyness, 4);
    stream.WriteBuffer(&dispersion, 4);
    stream.WriteBuffer(&link_tokens, 4);
    stream.WriteBuffer(&words_in_file, 4);
    stream.WriteBuffer(&hits, 4);
    ASSERT_TRUE(WriteUnknownLengthPointer(stream, u"whale", true));
    // The hit list covers 500 words in 8 divisions, and its own saved form follows the word.
    TGeneralPlotDataList hitlist(500, 8);
    hitlist.AddHit(10);
    hitlist.AddHit(400);
    ASSERT_TRUE(hitlist.SaveToStream(stream));
    stream.SetPosition(0);
    TKWPlotEntry e(nullptr, true);
    // The row is read at stored version 14.
    ASSERT_TRUE(e.ReadStored(stream, 14, true, 1252));
    EXPECT_EQ(e.data.plot_keyness, keyness);
    EXPECT_EQ(e.data.dispersion, dispersion);
    EXPECT_EQ(e.data.link_tokens, link_tokens);
    EXPECT_EQ(e.data.words_in_file, words_in_file);
    EXPECT_EQ(e.data.hits, hits);
    // The stream holds no divisions for this version, yet divisions come out as 8.
    EXPECT_EQ(e.data.divisions, 8);
    EXPECT_EQ(e.w, u"whale");
    EXPECT_EQ(e.plot_positions->Count(), 2);
    EXPECT_EQ(e.plot_positions->range_of_words, 500);
    EXPECT_EQ(e.plot_positions->plot_divisions, 8);
}

}  // namespace
}  // namespace cv
