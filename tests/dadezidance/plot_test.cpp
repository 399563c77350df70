// The dispersion plot of a dadezidance: rows per text and search word, the
// overall row scaled to the longest text, old stored rows, pixel mapping and
// hit stepping, and the overall row rebuilt after reading.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "dadezidance/conc_plot_list.h"
#include "suite/runtimepack2/runtimepack2_statistics.h"
#include "platform/vcl/Classes.h"
#include "tests/dadezidance/kwicker_holder_fixture.h"

namespace cv {
namespace {

using testing_support::Ascii;
using testing_support::WriteFileBytes;

// words filler words with "cat" as word number at (from 1); at 0: none.
std::string TextOfWords(int words, int at) {
    // Builds a text of space-separated words, each "w" except word number at, which is "cat";
    // after every twentieth word a CRLF replaces the space, so lines hold twenty words. For
    // example, TextOfWords(1000, 500) gives fifty lines with "cat" as word 500, which the plot
    // stores at position 499 because positions count from 0.
    std::string s;
    for (int i = 1; i <= words; ++i) {
        s += i == at ? "cat" : "w";
        s += i % 20 == 0 ? "\r\n" : " ";
    }
    return s;
}

class Plot : public testing_support::KwickerHolder {
protected:
    void SetUp() override {
        KwickerHolder::SetUp();
        // Runs after the base SetUp, so every test in this fixture starts from the holder's state
        // with this setting applied on top.
        SetFastMinimalProcessing(false, tt_kwicker);
    }
    // Writes each text as ASCII bytes under its name and keeps the names in the given order, so
    // the first text gets file number 1. EXPECT_TRUE is used instead of ASSERT_TRUE because
    // gtest's ASSERT macros only work in functions returning void; on a failed run the holder is
    // still returned, so the caller's ASSERTs report.
    std::unique_ptr<T_WholeKwickerHolder> Computed(const std::vector<std::pair<std::string, std::string>>& texts,
                                                   const std::vector<std::u16string>& words) {
        std::vector<std::string> names;
        for (const auto& [name, text] : texts) {
            WriteFileBytes(PathOf(name), Ascii(text));
            names.push_back(name);
        }
        auto files = Texts(names);
        auto h = NewKwicker();
        // Out-parameter of Run that these tests never check.
        int32_t converted = 0;
        EXPECT_TRUE(Run(*h, *files, words, converted));
        return h;
    }
    // Copies the hit positions in list order, so comparing with a vector checks both the values
    // and their order.
    static std::vector<uint32_t> Positions(const TGeneralPlotDataList& hits) {
        std::vector<uint32_t> out;
        for (int32_t i = 0; i < hits.Count(); ++i) out.push_back(hits.Position(i));
        return out;
    }
};

// Each case expects w x largest / words, with halves rounded to even: 500 x 4000 / 1000 = 2000;
// 2,000,000,000 squared needs 64 bits before the division; 1/2 = 0.5 gives 0, 3/2 = 1.5 gives 2,
// 5/2 = 2.5 gives 2; a zero largest or zero divisor gives 0.
TEST(PlotPositions, ScaledInSixtyFourBitsWithHalvesToEven) {
    struct Case {
        int64_t w, largest, words;
        uint32_t expected;
    };
    const Case cases[] = {
        {500, 4000, 1000, 2000}, {100000, 100000, 100000, 100000}, {2000000000, 2000000000, 2000000000, 2000000000},
        {1, 1, 2, 0},            {3, 1, 2, 2},                     {5, 1, 2, 2},
        {7, 0, 5, 0},            {7, 5, 0, 0},
    };
    // The streamed message prints the failing case as product over divisor.
    for (const Case& c : cases)
        EXPECT_EQ(ScaledPlotPosition(c.w, c.largest, c.words), c.expected) << c.w << "*" << c.largest << "/" << c.words;
}

TEST_F(Plot, OneTextAndOneSearchWordHidesTheOverallRow) {
    // Six words with "cat" as words 2 and 5: one text and one search word, so the overall row is
    // built but not wanted.
    auto h = Computed({{"a.txt", "one cat and another cat here\r\n"}}, {u"cat"});
    TConcPlotList& plot = *h->fConcPlotList;
    EXPECT_TRUE(h->work_done.Plot_computed);
    ASSERT_EQ(plot.Count(), 1);
    EXPECT_FALSE(plot.overall_row_wanted);
    EXPECT_EQ(plot.OverallCount(), 0);
    // With a single search word the overall row's name is that word plus "(Overall)"; with two
    // search words it is just "Overall".
    EXPECT_EQ(plot.OverallPlotEntry->data.plot_filename, u"cat (Overall)");
    const TVersion21PlotEntryRec& row = plot.Entry(0)->data;
    EXPECT_EQ(row.hits, 2);
    EXPECT_EQ(row.words_in_file, 6);
    EXPECT_EQ(row.plot_file_number, 1);
    EXPECT_EQ(row.plot_search_word_number, 0);
    // The row's name is the text's name without its extension.
    EXPECT_EQ(row.plot_filename, u"a");
    EXPECT_EQ(row.plot_sw_string, u"cat");
    // Words 2 and 5 at positions counted from 0.
    EXPECT_EQ(Positions(*row.general_PlotEntryList), (std::vector<uint32_t>{1, 4}));
    // With no overall row shown, display row 0 maps straight to entry 0.
    EXPECT_EQ(plot.CPlotDatum(0), plot.Entry(0));
    // Hits per 1000 words: 2 x 1000 / 6, about 333.3.
    EXPECT_FLOAT_EQ(plot.NumericalData(TConcPlotList::kPer1000Column, 0), 2000.0f / 6.0f);
    // The FilesFirst option decides whether the text's name or the search word comes first.
    EXPECT_EQ(plot.FilenameWithSW(*plot.Entry(0)), h->plot_options.FilesFirst ? u"a cat" : u"cat a");
}

TEST_F(Plot, OverallRowScalesHitsToTheLongestText) {
    // a.txt has 1000 words with "cat" as word 500; b.txt has 4000 words with "cat" as its last
    // word.
    auto h = Computed({{"a.txt", TextOfWords(1000, 500)}, {"b.txt", TextOfWords(4000, 4000)}}, {u"cat"});
    TConcPlotList& plot = *h->fConcPlotList;
    ASSERT_EQ(plot.Count(), 2);
    EXPECT_TRUE(plot.overall_row_wanted);
    // The largest text is b at 4000 words; the relevant total is 1000 + 4000 = 5000.
    EXPECT_EQ(plot.words_in_largest_file, 4000);
    EXPECT_EQ(plot.words_in_all_relevant_files, 5000);
    EXPECT_EQ(Positions(*plot.Entry(0)->data.general_PlotEntryList), (std::vector<uint32_t>{499}));
    const TVersion21PlotEntryRec& overall = plot.OverallPlotEntry->data;
    // Word 500 of 1000 scaled to 4000 words (499 x 4 = 1996), and the
    // longest text's last word at its last position.
    EXPECT_EQ(Positions(*overall.general_PlotEntryList), (std::vector<uint32_t>{1996, 3999}));
    // The overall row's hit list spans the longest text's 4000 words, while its words_in_file
    // holds the 5000-word total.
    EXPECT_EQ(overall.general_PlotEntryList->range_of_words, 4000);
    EXPECT_EQ(overall.words_in_file, 5000);
    EXPECT_EQ(overall.hits, 2);
    EXPECT_EQ(overall.plot_filename, u"cat (Overall)");
    // Display row 0 is the overall row now.
    EXPECT_EQ(plot.CPlotDatum(0), plot.OverallPlotEntry.get());
    // With the overall row shown, display rows shift by one: row 2 is entry 1, and row 3, past the
    // last entry, gives null.
    EXPECT_EQ(plot.CPlotDatum(2), plot.Entry(1));
    EXPECT_EQ(plot.CPlotDatum(3), nullptr);
}

// Hits on the first and last words of a text fall in the first and last
// divisions, in the text's row and, scaled, in the overall row.
TEST_F(Plot, HitsOnATextsFirstAndLastWordsAreCountedInTheEdgeDivisions) {
    // Like TextOfWords, but puts "cat" at every word number in the set.
    const auto text_of_words = [](int words, const std::set<int>& cats) {
        std::string s;
        for (int i = 1; i <= words; ++i) s += (cats.count(i) ? "cat" : "w") + std::string(i % 20 == 0 ? "\r\n" : " ");
        return s;
    };
    TRulerPlotWordCloudColoursRec ruler;
    // The division count is set before computing so the rows built next use it.
    ruler.plot_divisions = 8;
    SetRulerPlotWordCloudFeatures(ruler);
    // a.txt has 2000 words with "cat" first and last; b.txt has 1000 words with "cat" last. The
    // longest text is 2000 words.
    auto h = Computed({{"a.txt", text_of_words(2000, {1, 2000})}, {"b.txt", text_of_words(1000, {1000})}}, {u"cat"});
    TConcPlotList& plot = *h->fConcPlotList;
    ASSERT_EQ(plot.Count(), 2);
    const TVersion21PlotEntryRec& a = plot.Entry(0)->data;
    ASSERT_EQ(a.words_in_file, 2000);
    EXPECT_EQ(Positions(*a.general_PlotEntryList), (std::vector<uint32_t>{0, 1999}));
    // 2000 words over 8 divisions are 250 words each: position 0 falls in the first division and
    // 1999 / 250 = 7 in the last.
    const std::vector<int32_t> edges{1, 0, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(a.general_PlotEntryList->DivisionCounts(), edges);
    // The stored value must equal the library's DispersionValue over the same counts, cast to
    // float.
    EXPECT_FLOAT_EQ(a.dispersion_value, static_cast<float>(DispersionValue(std::span<const int32_t>(edges))));
    EXPECT_GT(a.dispersion_value, 0.0f);
    // b's last word, 1000 of 1000, lies at 999 x 2 = 1998 of the overall row's 2000.
    const TVersion21PlotEntryRec& overall = plot.OverallPlotEntry->data;
    // a's hits keep their positions, since 2000 x 2000 / 2000 leaves them as they are; b's 999
    // scales to 1998. The list comes out sorted.
    EXPECT_EQ(Positions(*overall.general_PlotEntryList), (std::vector<uint32_t>{0, 1998, 1999}));
    // 1998 and 1999 both lie at or past 1750, in the last division.
    EXPECT_EQ(overall.general_PlotEntryList->DivisionCounts(), (std::vector<int32_t>{1, 0, 0, 0, 0, 0, 0, 2}));

    // Five words, each a hit, over five divisions: one hit in each, D 1.
    ruler.plot_divisions = 5;
    SetRulerPlotWordCloudFeatures(ruler);
    // Five one-word divisions with a hit on each word.
    auto five = Computed({{"c.txt", "cat cat cat cat cat\r\n"}}, {u"cat"});
    ASSERT_EQ(five->fConcPlotList->Count(), 1);
    const TVersion21PlotEntryRec& c = five->fConcPlotList->Entry(0)->data;
    EXPECT_EQ(c.general_PlotEntryList->DivisionCounts(), (std::vector<int32_t>{1, 1, 1, 1, 1}));
    EXPECT_FLOAT_EQ(c.dispersion_value, 1.0f);
}

TEST_F(Plot, CellsAndSortingOnThePlotColumn) {
    // a.txt's only hit ends its text; b.txt's hits are near both ends.
    auto h = Computed({{"a.txt", "x y z w cat\r\n"}, {"b.txt", "cat y z w v u cat q\r\n"}}, {u"cat"});
    TConcPlotList& plot = *h->fConcPlotList;
    ASSERT_EQ(plot.Count(), 2);
    // Grid row 1 is the overall row, grid row 2 the first entry.
    drawgrid_data_rec cell;
    // row is set again before every call, so each call reads the intended grid row whatever an
    // earlier call left in it.
    int32_t row = 1;
    plot.DrawgridDataRec(TConcPlotList::kPlotColumn, row, cell, grid_conc_plot);
    EXPECT_EQ(cell.data_type, ddt_plot);
    EXPECT_EQ(cell.base_str, u"bolol");
    // Three positions, one for each hit of both texts: b's 0 and 6, and a's 4 scaled by 8 / 5.
    EXPECT_EQ(cell.plot_data.positions.size(), 3u);
    EXPECT_EQ(cell.plot_data.words_in_file, 8);  // the overall row: its hit list's range
    EXPECT_EQ(cell.plot_data.words_in_biggest_file, 8);
    // 5 + 8 words over both texts.
    EXPECT_EQ(cell.total_words_in_all_files, 13);
    row = 2;
    plot.DrawgridDataRec(TConcPlotList::kPlotColumn, row, cell, grid_conc_plot);
    EXPECT_EQ(cell.plot_data.positions.size(), 1u);
    // Grid row 2 is entry 0, a.txt with its one hit in 5 words.
    EXPECT_EQ(cell.plot_data.words_in_file, 5);
    EXPECT_EQ(cell.plot_mainword, plot.FilenameWithSW(*plot.Entry(0)));
    row = 2;
    plot.DrawgridDataRec(TConcPlotList::kFileColumn, row, cell, grid_conc_plot);
    EXPECT_EQ(cell.base_str, plot.FilenameWithSW(*plot.Entry(0)));
    row = 2;
    plot.DrawgridDataRec(TConcPlotList::kHitsColumn, row, cell, grid_conc_plot);
    // The hits column's value comes back as a number in n.
    EXPECT_EQ(cell.n, 1.0f);

    // Ascending on the plot column: by where the first hit lies; descending:
    // by where the last hit lies.
    const auto order = [&] {
        std::vector<std::u16string> names;
        for (int32_t i = 0; i < plot.Count(); ++i) names.push_back(plot.Entry(i)->data.plot_filename);
        return names;
    };
    // Ascending: b's first hit at position 0 lies before a's at 4, so b comes first.
    plot.SetSortLevelAscending(main_sort, true);
    plot.Set1Sort(main_sort, static_cast<int16_t>(plot.HeaderColumnToSortNeeded(main_sort, TConcPlotList::kPlotColumn)));
    plot.DoASort(-1, 0, plot.Count() - 1, false);
    EXPECT_EQ(order(), (std::vector<std::u16string>{u"b", u"a"}));
    plot.SetSortLevelAscending(main_sort, false);
    plot.Set1Sort(main_sort, static_cast<int16_t>(plot.HeaderColumnToSortNeeded(main_sort, TConcPlotList::kPlotColumn)));
    plot.DoASort(-1, 0, plot.Count() - 1, false);
    EXPECT_EQ(order(), (std::vector<std::u16string>{u"a", u"b"}));
    EXPECT_EQ(plot.HeaderColumnToSortNeeded(main_sort, TConcPlotList::kPlotColumn), TConcPlotList::plot_sort_last_plot);
}

TEST_F(Plot, DivisionsOfTheStoreAreAtLeastTwo) {
    // Stored division counts of 0 and 1 are raised to 2; 5 is kept as it is.
    for (const auto& [stored, used] : std::vector<std::pair<int32_t, int32_t>>{{0, 2}, {1, 2}, {5, 5}}) {
        TRulerPlotWordCloudColoursRec ruler;
        ruler.plot_divisions = stored;
        SetRulerPlotWordCloudFeatures(ruler);
        // A one-word text each time; the division count comes from the ruler set just before.
        auto h = Computed({{"a.txt", "cat\r\n"}}, {u"cat"});
        ASSERT_EQ(h->fConcPlotList->Count(), 1);
        // Both the row's record and its hit list carry the count in use.
        EXPECT_EQ(h->fConcPlotList->Entry(0)->data.divisions, used) << stored;
        EXPECT_EQ(h->fConcPlotList->Entry(0)->data.general_PlotEntryList->plot_divisions, used) << stored;
    }
}

TEST_F(Plot, RowsComeByTextThenSearchWordAndTheOverallRowReadsBackAsComputed) {
    // a.txt has "cat" as words 1 and 4 and "dog" as word 2; b.txt has "dog" as words 2 and 6 and
    // "cat" as word 7. Two texts and two search words give four rows.
    auto h = Computed({{"a.txt", "cat dog and cat\r\n"}, {"b.txt", "a dog here and there dog cat\r\n"}},
                      {u"cat", u"dog"});
    TConcPlotList& plot = *h->fConcPlotList;
    ASSERT_EQ(plot.Count(), 4);
    std::vector<std::pair<int32_t, int32_t>> order;
    for (int32_t i = 0; i < plot.Count(); ++i)
        order.emplace_back(plot.Entry(i)->data.plot_file_number, plot.Entry(i)->data.plot_search_word_number);
    // Each pair is (file number from 1, search word number from 0).
    const std::vector<std::pair<int32_t, int32_t>> by_text{{1, 0}, {1, 1}, {2, 0}, {2, 1}};
    const std::vector<std::pair<int32_t, int32_t>> by_word{{1, 0}, {2, 0}, {1, 1}, {2, 1}};
    EXPECT_EQ(order, h->plot_options.FilesFirst ? by_text : by_word);
    EXPECT_EQ(plot.OverallPlotEntry->data.plot_filename, u"Overall");

    // The list is saved to memory and the stream rewound before a fresh list reads it.
    TMemoryStream stream;
    ASSERT_TRUE(plot.SaveToStream(stream));
    stream.Seek(0, soBeginning);
    auto read = CreateList<TConcPlotList>(h.get(), 0, false, 1252, 0x0409);
    ASSERT_TRUE(read->ReadFromStream(stream)) << UTF8Encode(read->LastStreamError);
    // The read list's overall row is rebuilt from the read rows here, before the comparisons
    // below.
    read->RecomputeOverallPlotEntry();
    const TVersion21PlotEntryRec& a = plot.OverallPlotEntry->data;
    const TVersion21PlotEntryRec& b = read->OverallPlotEntry->data;
    // Compares only the fixed part, the TVersion21PlotEntryStored base, byte for byte; the name
    // and hit list lie outside it and are compared next.
    EXPECT_EQ(std::memcmp(static_cast<const TVersion21PlotEntryStored*>(&a),
                          static_cast<const TVersion21PlotEntryStored*>(&b), sizeof(TVersion21PlotEntryStored)),
              0);
    EXPECT_EQ(b.plot_filename, a.plot_filename);
    EXPECT_EQ(Positions(*b.general_PlotEntryList), Positions(*a.general_PlotEntryList));
    EXPECT_EQ(read->words_in_all_relevant_files, plot.words_in_all_relevant_files);
    EXPECT_EQ(read->words_in_largest_file, plot.words_in_largest_file);
    // Four rows make the overall row wanted again after reading.
    EXPECT_TRUE(read->overall_row_wanted);
}

TEST_F(Plot, SetsBeyondTheirItemsMakeNoRowOutsideTheGrid) {
    // a.txt holds one hit and b.txt two, three in all.
    WriteFileBytes(PathOf("a.txt"), Ascii("cat\r\n"));
    WriteFileBytes(PathOf("b.txt"), Ascii("cat cat\r\n"));
    auto files = Texts({"a.txt", "b.txt"});
    auto h = NewKwicker();
    int32_t converted = 0;
    ASSERT_TRUE(Run(*h, *files, {u"cat"}, converted));
    // Three text sets for two texts: the third set has no place.
    h->plot_options.FileNumberSets = {{1}, {5}, {0}};
    // The second search word set names word 3, though only one search word exists.
    h->plot_options.SearchWordNumberSets = {{0}, {3}};
    ASSERT_TRUE(h->ComputePlot(true));
    TConcPlotList& plot = *h->fConcPlotList;
    // Only one row is made from these sets; it counts 2 hits, while the overall row still counts
    // all 3 hits of both texts.
    ASSERT_EQ(plot.Count(), 1);
    EXPECT_EQ(plot.Entry(0)->data.plot_file_number, -2);
    EXPECT_EQ(plot.Entry(0)->data.hits, 2);
    EXPECT_EQ(plot.OverallPlotEntry->data.hits, 3);
}

TEST_F(Plot, NoTextsOrLinesChangeNothingAndNoSearchWordsRaise) {
    auto h = NewKwicker();
    // A fresh holder with no texts: ComputePlot returns false and leaves the done flag unset.
    EXPECT_FALSE(h->ComputePlot(false));
    EXPECT_FALSE(h->work_done.Plot_computed);
    auto done = Computed({{"a.txt", "cat\r\n"}}, {u"cat"});
    // Clearing the search words after a good run makes ComputePlot throw instead of returning
    // false.
    done->fSWs->Clear();
    try {
        done->ComputePlot(false);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"ComputePlot error: no search-words");
    }
}

// ---- stored rows ----

class PlotRows : public testing::Test {
protected:
    // A list with no owner, made fresh for each test.
    TCVListPtr<TConcPlotList> list = CreateList<TConcPlotList>(nullptr, 0, true, 1252, 0x0409);
    static void Put(TMemoryStream& s, int32_t v) { s.WriteValue(v); }
    static void PutHits(TMemoryStream& s, std::vector<uint32_t> hits) {
        s.WriteValue<int32_t>(static_cast<int32_t>(hits.size()));  // the old layout: positions only
        for (uint32_t h : hits) s.WriteValue(h);
    }
    // Makes a new entry of the list's entry class and wraps the raw pointer so the test frees it.
    std::unique_ptr<TDadezidancePlotEntry> Row() {
        return std::unique_ptr<TDadezidancePlotEntry>(static_cast<TDadezidancePlotEntry*>(
            EntriesClassOf<TDadezidancePlotEntry>(list.get(), true)));
    }
};

// Each case gives the stored version, the signed count c, whether the name is stored as single
// bytes, and the expected words, file number, search word number and overall mark.
TEST_F(PlotRows, RowsOlderThanVersionFifteen) {
    struct Case {
        int32_t version, c;
        bool short_name;
        std::u16string name;
        int32_t words, file, sw;
        bool overall;
    };
    const Case cases[] = {
        {14, -300, false, u"t.txt", 300, 4, 2, false},
        {14, 300, false, u"t.txt", 300, -1, -1, false},
        {11, 50, true, u"Overall", 50, -1, -1, true},
    };
    for (const Case& c : cases) {
        list->SetVersionNumber(c.version);
        TMemoryStream s;
        // Row layout written: a float, the hits count 2, c, then the file and search word numbers
        // only when c is negative, then the name, then the hit positions.
        s.WriteValue(0.5f);
        Put(s, 2);
        Put(s, c.c);
        if (c.c < 0) {
            Put(s, c.file);
            Put(s, c.sw);
        }
        if (c.short_name) {
            // A one-byte length, then one byte per character, holding only characters below 256.
            s.WriteValue<uint8_t>(static_cast<uint8_t>(c.name.size()));
            for (char16_t ch : c.name) s.WriteValue<uint8_t>(static_cast<uint8_t>(ch));
        } else {
            WriteAString(s, c.name);
        }
        PutHits(s, {9, 3});
        s.Seek(0, soBeginning);
        auto row = Row();
        ASSERT_TRUE(row->ReadFromStream(s, true)) << c.version << " " << c.c;
        const TVersion21PlotEntryRec& r = row->data;
        // The word count is c's absolute value: -300 and 300 both give 300, and only the negative
        // form carries file 4 and search word 2; the other rows get -1 for both.
        EXPECT_EQ(r.words_in_file, c.words);
        EXPECT_EQ(r.plot_file_number, c.file);
        EXPECT_EQ(r.plot_search_word_number, c.sw);
        // These rows store no division count, so 8 is expected.
        EXPECT_EQ(r.divisions, 8);
        EXPECT_EQ(r.hits, 2);
        EXPECT_EQ(r.plot_filename, c.name);
        EXPECT_EQ(static_cast<bool>(r.IsOverallEntry), c.overall);
        ASSERT_TRUE(r.general_PlotEntryList);
        EXPECT_EQ(r.general_PlotEntryList->range_of_words, c.words);
        EXPECT_EQ(r.general_PlotEntryList->FirstPlot(), 3u);  // sorted after reading
    }
    // Cut short, and a count of words that has no positive form.
    for (const int32_t c : {INT32_MIN, 10}) {
        list->SetVersionNumber(14);
        TMemoryStream s;
        s.WriteValue(0.5f);
        Put(s, 2);
        Put(s, c);
        s.Seek(0, soBeginning);
        EXPECT_FALSE(Row()->ReadFromStream(s, true)) << c;
    }
}

TEST_F(PlotRows, PixelsMapToWordsWhateverTheWidthsSign) {
    // A hit list over 1000 words with 4 divisions.
    TGeneralPlotDataList hits(1000, 4);
    // Each case expects pixel 50 of a 200-pixel width to map to word 50 x 1000 / 200 = 250,
    // whatever the width's sign; a zero width gives word 0.
    EXPECT_EQ(TCVPlottingList::WordNumFromPlotPixelPosition(hits, true, 7, 50, -200), 250);
    EXPECT_EQ(TCVPlottingList::WordNumFromPlotPixelPosition(hits, false, 1000, 50, -200), 250);
    EXPECT_EQ(TCVPlottingList::WordNumFromPlotPixelPosition(hits, false, 1000, 50, 200), 250);
    EXPECT_EQ(TCVPlottingList::WordNumFromPlotPixelPosition(hits, false, 1000, 50, 0), 0);
}

TEST_F(PlotRows, NearestHitAndSteppingAcrossRows) {
    // Three rows over 100 words each: hits at 10 and 20, none, and a hit at 5.
    for (const std::vector<uint32_t>& positions : std::vector<std::vector<uint32_t>>{{10, 20}, {}, {5}}) {
        TVersion21PlotEntryRec rec;
        rec.words_in_file = 100;
        rec.divisions = 4;
        rec.general_PlotEntryList = std::make_unique<TGeneralPlotDataList>(100, 4);
        // Each hit's context string ends in the last digit of its position.
        for (uint32_t p : positions) rec.general_PlotEntryList->AddHit(p, u"at " + std::u16string(1, u'0' + p % 10));
        list->AddPlotEntry(std::move(rec));
    }
    const TGeneralPlotDataList& first = *list->Entry(0)->data.general_PlotEntryList;
    TContextHitnumAndWordnum_rec found;
    EXPECT_FALSE(list->NearestContextWord(first, 300, 15, 1, found));  // 3 words from 15: none
    // A failed search leaves the word number at 0.
    EXPECT_EQ(found.wrdnum, 0);
    ASSERT_TRUE(list->NearestContextWord(first, 500, 15, 1, found));  // 10 and 20 tie: the first
    EXPECT_EQ(found.hitnum, 0);
    EXPECT_EQ(found.wrdnum, 10);

    // Stepping starts from the hit NearestContextWord found last, hit 0 at word 10.
    int32_t row = 0;
    ASSERT_TRUE(list->NextGeneralPlotList(1, row));  // hit 1 of row 0
    EXPECT_EQ(list->LastGoodContextHitnumAndWordNumRec.wrdnum, 20);
    ASSERT_TRUE(list->NextGeneralPlotList(1, row));  // past row 0, over the empty row 1
    EXPECT_EQ(row, 2);
    EXPECT_EQ(list->LastGoodContextHitnumAndWordNumRec.wrdnum, 5);
    EXPECT_FALSE(list->NextGeneralPlotList(1, row));  // past the last row
    // Stepping back from row 2 skips the empty row 1 again and lands on row 0's last hit.
    ASSERT_TRUE(list->NextGeneralPlotList(-1, row));  // back to the last hit of row 0
    EXPECT_EQ(row, 0);
    EXPECT_EQ(list->LastGoodContextHitnumAndWordNumRec.wrdnum, 20);
}

}  // namespace
}  // namespace cv
