// The timeline of a dadezidance: periods of the texts' dates, words of texts
// with and without hits, the overall row, the procedure flag, the period
// limit, stored rows, and the derived blocks of a results file read back
// byte for byte.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dadezidance/timeline_list.h"
#include "platform/vcl/Classes.h"
#include "runtime/records/dates_and_timeline_periods.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"
#include "tests/dadezidance/kwicker_holder_fixture.h"

namespace cv {
namespace {

using testing_support::Ascii;
using testing_support::Bytes;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

// Procedure tag number turned on in SetUp and off in TearDown, and turned off within a test to
// show ComputeTimeline doing nothing.
constexpr int32_t kTimelineFlag = 58;

class Timeline : public testing_support::KwickerHolder {
protected:
    void SetUp() override {
        KwickerHolder::SetUp();
        SetFastMinimalProcessing(false, tt_kwicker);
        SetCarryoutProcedureTagBoolean(kTimelineFlag, true);
        // Periods are years unless a test sets another base.
        SetTimeLinePlotBase(tlpb_years);
    }
    void TearDown() override {
        // The tag is cleared before the base TearDown so it does not stay on for tests that come
        // later.
        SetCarryoutProcedureTagBoolean(kTimelineFlag, false);
        KwickerHolder::TearDown();
    }
    // a.txt (4 words) and b.txt (7 words) hold the words, d.txt (3 words)
    // none; the texts are dated as given (0: no date).
    std::unique_ptr<T_WholeKwickerHolder> Run(const std::vector<std::u16string>& words, TYearMonthDay a,
                                              TYearMonthDay b, TYearMonthDay d) {
        WriteFileBytes(PathOf("a.txt"), Ascii("cat dog and cat\r\n"));
        WriteFileBytes(PathOf("b.txt"), Ascii("a dog here and there dog cat\r\n"));
        WriteFileBytes(PathOf("d.txt"), Ascii("no bird here\r\n"));
        auto files = Texts({"a.txt", "b.txt", "d.txt"});
        auto h = NewKwicker();
        int32_t converted = 0;
        // a.txt holds 2 cats and 1 dog, b.txt 1 cat and 2 dogs, d.txt neither.
        EXPECT_TRUE(KwickerHolder::Run(*h, *files, words, converted));
        EXPECT_EQ(h->fTextFilesWithSearchWord->Count(), 2);
        EXPECT_EQ(h->fTextFilesWithoutSearchWord->Count(), 1);
        // Year 0 marks an undated text, stored as 0.0; other dates become Julian numbers.
        const auto stored = [](TYearMonthDay date) { return date.year == 0 ? 0.0 : YearMonthDayToJulianAddingConst(date); };
        // Dates are set after the run and before ComputeTimeline: the first two texts with hits
        // get a and b, and the text without hits gets d.
        h->fTextFilesWithSearchWord->Entry(0)->fData.other_data.TextualDateAndTime = stored(a);
        h->fTextFilesWithSearchWord->Entry(1)->fData.other_data.TextualDateAndTime = stored(b);
        h->fTextFilesWithoutSearchWord->HolderAt(0)->data.old.Juliandate = stored(d);
        EXPECT_TRUE(h->ComputeTimeline());
        return h;
    }
    // Flattens each period's hits and word count, in period order.
    static std::vector<std::pair<uint32_t, uint32_t>> Periods(const TTimeLineDataRec& rec) {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (const THitAndWordCountRec& p : rec.hitsandWCounts) out.emplace_back(p.hits, p.wordcount);
        return out;
    }
    // Saves the whole holder to a file and returns the file's bytes for byte comparison.
    Bytes Saved(T_WholeKwickerHolder& h, const std::string& name) {
        EXPECT_TRUE(h.SaveToFile(NameOf(name), 0, 0, 0));
        return ReadFileBytes(PathOf(name));
    }
};

TEST_F(Timeline, DatesWithinOneMonthOnAYearBasisMakeOnePeriod) {
    // All three dates fall in March 2020, so on a year basis there is one period.
    auto h = Run({u"cat"}, {2020, 3, 2}, {2020, 3, 20}, {2020, 3, 9});
    TTimelineList& timeline = *h->fTimeLineList;
    EXPECT_TRUE(h->work_done.Timeline_computed);
    ASSERT_EQ(timeline.Count(), 1);
    const TTimeLineDataRec& cat = timeline.Entry(0)->data;
    EXPECT_EQ(uint32_t{cat.periods}, 1u);
    EXPECT_EQ(cat.searchword, u"cat");
    // 2 cats in a.txt plus 1 in b.txt.
    EXPECT_EQ(uint32_t{cat.hits_total}, 3u);
    // Texts with hits count for the search word; d.txt only overall.
    EXPECT_EQ(uint32_t{cat.wordcount_total}, 11u);
    EXPECT_EQ(Periods(cat), (std::vector<std::pair<uint32_t, uint32_t>>{{3, 11}}));
    // 3 hits x 1000 / 11 words.
    EXPECT_FLOAT_EQ(float{cat.hitsper1000}, 3000.0f / 11.0f);
    const TTimeLineDataRec& overall = timeline.OverallTimeLineEntry->data;
    EXPECT_EQ(overall.searchword, u"Overall");
    // 4 + 7 + 3 words, d.txt included.
    EXPECT_EQ(uint32_t{overall.wordcount_total}, 14u);
    EXPECT_EQ(Periods(overall), (std::vector<std::pair<uint32_t, uint32_t>>{{3, 14}}));
    EXPECT_EQ(JulianDateToYearMonthDayRemovingConst(double{overall.start_date}).year, 2020);

    // One search word: its row comes first, flagged, with no overall row.
    EXPECT_EQ(timeline.OverallCount(), 0);
    // Display row 0 gives a copy of the search word's row; row 1, past the rows, gives an empty
    // search word.
    const TTimeLineDataRec first = timeline.TimeLineData(0);
    EXPECT_EQ(first.searchword, u"cat");
    EXPECT_TRUE(first.IsOverallOrLine1Data);
    EXPECT_EQ(timeline.TimeLineData(1).searchword, u"");

    // The plot column's heading names the year of a range below a year.
    drawgrid_data_rec top;
    // The heading is preset before TopRowDataRec adds the range's year to it.
    top.GridHeading.heading = u"Plot";
    top.base_str = u"Plot";
    timeline.TopRowDataRec(TTimelineList::kPlotColumn, top);
    EXPECT_NE(top.base_str.find(u"(2020)"), std::u16string::npos) << UTF8Encode(top.base_str);
}

TEST_F(Timeline, PeriodsSpreadHitsAndWordsAndTwoSearchWordsShowTheOverallRowFirst) {
    // Dates in 2018, 2020 and 2019 give the three yearly periods 2018 to 2020.
    auto h = Run({u"cat", u"dog"}, {2018, 5, 1}, {2020, 3, 1}, {2019, 6, 1});
    TTimelineList& timeline = *h->fTimeLineList;
    ASSERT_EQ(timeline.Count(), 2);
    const TTimeLineDataRec& cat = timeline.Entry(0)->data;
    const TTimeLineDataRec& dog = timeline.Entry(1)->data;
    ASSERT_EQ(uint32_t{cat.periods}, 3u);
    // cat gets a.txt's 2 hits in 4 words in 2018, nothing in 2019, and b.txt's 1 hit in 7 words in
    // 2020; dog has the counts the other way round.
    EXPECT_EQ(Periods(cat), (std::vector<std::pair<uint32_t, uint32_t>>{{2, 4}, {0, 0}, {1, 7}}));
    EXPECT_EQ(Periods(dog), (std::vector<std::pair<uint32_t, uint32_t>>{{1, 4}, {0, 0}, {2, 7}}));
    EXPECT_EQ(uint32_t{cat.max_hits}, 2u);
    EXPECT_EQ(uint32_t{cat.max_wordcount}, 7u);
    // The text without hits adds its words to the overall row only.
    const TTimeLineDataRec& overall = timeline.OverallTimeLineEntry->data;
    // 2019 holds only d.txt's 3 words; the hits sum over both search words: 2 + 1 in 2018 and 1 +
    // 2 in 2020.
    EXPECT_EQ(Periods(overall), (std::vector<std::pair<uint32_t, uint32_t>>{{3, 4}, {0, 3}, {3, 7}}));
    EXPECT_EQ(uint32_t{overall.wordcount_total}, 14u);
    EXPECT_EQ(uint32_t{overall.hits_total}, 6u);
    EXPECT_EQ(uint32_t{overall.max_hits}, 3u);

    EXPECT_EQ(timeline.OverallCount(), 1);
    const TTimeLineDataRec row0 = timeline.TimeLineData(0);
    EXPECT_EQ(row0.searchword, u"Overall");
    EXPECT_TRUE(row0.IsOverallOrLine1Data);
    EXPECT_EQ(timeline.TimeLineData(2).searchword, u"dog");
    EXPECT_FALSE(timeline.TimeLineData(2).IsOverallOrLine1Data);
    // The hits column of display row 0 is the overall row's 6.
    EXPECT_FLOAT_EQ(timeline.NumericalData(TTimelineList::kHitsColumn, 0), 6.0f);
}

TEST_F(Timeline, MonthsAreCountedByTheCalendar) {
    // Texts dated 1 January, 1 March and 1 July with 1, 2 and 3 hits: their
    // hits fall in periods 0, 2 and 6 of seven months.
    SetTimeLinePlotBase(tlpb_months);
    // jan.txt has 1 hit in 2 words, mar.txt 2 in 3 and jul.txt 3 in 3.
    WriteFileBytes(PathOf("jan.txt"), Ascii("cat here\r\n"));
    WriteFileBytes(PathOf("mar.txt"), Ascii("cat and cat\r\n"));
    WriteFileBytes(PathOf("jul.txt"), Ascii("cat cat cat\r\n"));
    auto files = Texts({"jan.txt", "mar.txt", "jul.txt"});
    auto h = NewKwicker();
    int32_t converted = 0;
    ASSERT_TRUE(KwickerHolder::Run(*h, *files, {u"cat"}, converted));
    TKwickerFilenamelist& texts = *h->fTextFilesWithSearchWord;
    ASSERT_EQ(texts.Count(), 3);
    // The entries' order is not fixed by the names, so each text's month is found from its name.
    for (int32_t i = 0; i < texts.Count(); ++i) {
        const std::u16string name = texts.GetFilename(i, true);
        const int32_t month = name.find(u"jan") != std::u16string::npos   ? 1
                              : name.find(u"mar") != std::u16string::npos ? 3
                                                                           : 7;
        texts.Entry(i)->fData.other_data.TextualDateAndTime = YearMonthDayToJulianAddingConst({2018, month, 1});
    }
    ASSERT_TRUE(h->ComputeTimeline());
    const TTimeLineDataRec& cat = h->fTimeLineList->Entry(0)->data;
    // January to July, seven monthly periods.
    ASSERT_EQ(uint32_t{cat.periods}, 7u);
    EXPECT_EQ(Periods(cat), (std::vector<std::pair<uint32_t, uint32_t>>{
                                {1, 2}, {0, 0}, {2, 3}, {0, 0}, {0, 0}, {0, 0}, {3, 3}}));
}

TEST_F(Timeline, ATextWithoutHitsDatedBeforeTheFirstPeriodCountsInNoPeriod) {
    // d.txt dated 2017 falls before 2018, the first period set by the texts with hits.
    auto h = Run({u"cat"}, {2018, 5, 1}, {2020, 3, 1}, {2017, 6, 1});
    const TTimeLineDataRec& overall = h->fTimeLineList->OverallTimeLineEntry->data;
    // Its 3 words enter no period but still count in the 14-word total.
    EXPECT_EQ(Periods(overall), (std::vector<std::pair<uint32_t, uint32_t>>{{2, 4}, {0, 0}, {1, 7}}));
    EXPECT_EQ(uint32_t{overall.wordcount_total}, 14u);
}

TEST_F(Timeline, UndatedTextsAndTheProcedureFlag) {
    // No dated text: the totals without periods.
    auto h = Run({u"cat"}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0});
    const TTimeLineDataRec& cat = h->fTimeLineList->Entry(0)->data;
    EXPECT_EQ(uint32_t{cat.periods}, 0u);
    EXPECT_EQ(uint32_t{cat.hits_total}, 0u);
    EXPECT_FLOAT_EQ(float{cat.hitsper1000}, -1.0f);
    EXPECT_EQ(uint32_t{h->fTimeLineList->OverallTimeLineEntry->data.wordcount_total}, 14u);

    // Flag 58 off: nothing is computed and the rows stay.
    SetCarryoutProcedureTagBoolean(kTimelineFlag, false);
    // The done flag is cleared first, so staying false shows that nothing was computed.
    h->work_done.Timeline_computed = false;
    EXPECT_FALSE(h->ComputeTimeline());
    EXPECT_EQ(h->fTimeLineList->Count(), 1);
    EXPECT_FALSE(h->work_done.Timeline_computed);
}

TEST_F(Timeline, TooManyPeriodsAreNotComputed) {
    // Dates in 1700 and 2020 fit on a yearly basis; the base switches to days only after this run.
    auto h = Run({u"cat"}, {1700, 1, 1}, {2020, 1, 1}, {0, 0, 0});
    ASSERT_EQ(h->fTimeLineList->Count(), 1);
    SetTimeLinePlotBase(tlpb_days);  // about 117,000 days
    const int32_t notes = h->MainNotes().Count();
    EXPECT_FALSE(h->ComputeTimeline());
    EXPECT_FALSE(h->work_done.Timeline_computed);
    // The failed computation leaves no rows.
    EXPECT_EQ(h->fTimeLineList->Count(), 0);
    // Exactly one note is added, naming the timeline as not computed.
    ASSERT_EQ(h->MainNotes().Count(), notes + 1);
    EXPECT_NE(h->MainNotes()[notes].find(u"timeline not computed"), std::u16string::npos);
}

TEST_F(Timeline, StoredRowsWithImpossiblePeriodCountsAreRefused) {
    auto list = CreateList<TTimelineList>(nullptr, 0, true, 1252, 0x0409);
    // A negative count, one past the limit, and a valid 3 whose data stops after one period's
    // hits: each read fails and leaves no periods.
    for (const int32_t periods : {-1, kMaxTimelinePeriods + 1, 3}) {
        TMemoryStream s;
        s.WriteValue(periods);
        // A zero-filled fixed part of kTimeLineDataStoredSize bytes.
        const TTimeLineDataStored fixed{};
        s.WriteBuffer(&fixed, kTimeLineDataStoredSize);
        WriteAString(s, u"cat");
        s.WriteValue<uint32_t>(1);  // one period's hits, its words missing
        s.Seek(0, soBeginning);
        std::unique_ptr<TTimeLineEntry> row(
            static_cast<TTimeLineEntry*>(EntriesClassOf<TTimeLineEntry>(list.get(), true)));
        EXPECT_FALSE(row->ReadFromStream(s, true)) << periods;
        EXPECT_TRUE(row->data.hitsandWCounts.empty());
    }
}

TEST_F(Timeline, DerivedBlocksOfAResultsFileReadBackByteForByte) {
    // Two search words, so there is an overall row to save and read.
    auto h = Run({u"cat", u"dog"}, {2018, 5, 1}, {2020, 3, 1}, {2019, 6, 1});
    ASSERT_TRUE(h->work_done.Plot_computed);
    ASSERT_TRUE(h->work_done.Timeline_computed);
    // Saving, reading into a fresh holder and saving again must give the same bytes, so both
    // derived blocks survive reading exactly.
    const Bytes first = Saved(*h, "first.cnc");
    WriteFileBytes(PathOf("in.cnc"), first);
    auto loaded = NewKwicker();
    ASSERT_TRUE(loaded->ReadWholeFromFile(NameOf("in.cnc"), tt_kwicker));
    EXPECT_TRUE(loaded->work_done.Plot_computed);
    EXPECT_TRUE(loaded->work_done.Timeline_computed);
    EXPECT_EQ(Saved(*loaded, "second.cnc"), first);
    ASSERT_EQ(loaded->fTimeLineList->Count(), 2);
    EXPECT_EQ(Periods(loaded->fTimeLineList->Entry(1)->data), Periods(h->fTimeLineList->Entry(1)->data));
    EXPECT_EQ(Periods(loaded->fTimeLineList->OverallTimeLineEntry->data),
              Periods(h->fTimeLineList->OverallTimeLineEntry->data));
    ASSERT_EQ(loaded->fConcPlotList->Count(), h->fConcPlotList->Count());
    EXPECT_EQ(loaded->fConcPlotList->OverallPlotEntry->data.plot_filename, u"Overall");
    EXPECT_TRUE(loaded->fConcPlotList->overall_row_wanted);

    // A file cut inside the timeline block is refused.
    const Bytes cut(first.begin(), first.end() - 6);
    WriteFileBytes(PathOf("cut.cnc"), cut);
    auto refused = NewKwicker();
    EXPECT_FALSE(refused->ReadWholeFromFile(NameOf("cut.cnc"), tt_kwicker));
}

}  // namespace
}  // namespace cv
