// Moving-window overlap: windows over a synthetic token stream (boundaries,
// overlaps, the carry rule, staggered runs, sections near and far), the
// ".plotdata" layout and its reader, the report, and the analysis of an
// index through the word-list holder.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/vcl/Classes.h"
#include "platform/vcl/StringLists.h"
#include "runtime/lists/wdef_lists.h"
#include "tests/wordlists/index_support.h"
#include "tests/wordlists/word_list_holder_support.h"
#include "wordlists/analyses/MovingWindow.h"

namespace cv {
namespace {

using testing_support::Bytes;
using testing_support::BytesOf;
using testing_support::Concat;
using testing_support::Fill;
using testing_support::Le32;

Bytes LeF(float v) {
    Bytes b(4);
    std::memcpy(b.data(), &v, 4);
    return b;
}

// Tokens in memory: token i has type types[i] and byte position 10 * i.
class VectorTokens : public TMovingWindowTokens {
public:
    explicit VectorTokens(const std::vector<uint32_t>& types) {
        for (size_t i = 0; i < types.size(); ++i)
            recs.push_back({types[i], -1, 1, static_cast<int32_t>(10 * i)});
    }
    int32_t Count() override { return static_cast<int32_t>(recs.size()); }
    bool Read(int32_t first, int32_t n, TTokensFileRec* out) override {
        if (first < 0 || first + n > Count()) return false;
        std::memcpy(static_cast<void*>(out), &recs[first], sizeof(TTokensFileRec) * n);
        return true;
    }
    std::vector<TTokensFileRec> recs;
};

const std::vector<std::u16string> kWords = {u"The", u"cat", u"sat", u"on", u"a", u"mat", u"Dog", u"ran"};

std::u16string Word(int32_t n) { return n >= 0 && n < static_cast<int32_t>(kWords.size()) ? kWords[n] : u""; }

std::vector<uint32_t> TypesOf(const TMovingWindowRec& w) {
    std::vector<uint32_t> out;
    for (const TCardinalAndFreq& cf : w.wordnums) out.push_back(cf.c);
    return out;
}

struct WindowRun {
    int32_t window_size, runs;
    std::vector<uint32_t> types;
    std::vector<TMovingWindowSection> sections = {};
    std::vector<uint32_t> grammar = {};
    int32_t low = 0;
};

std::unique_ptr<TMovingWindow> Compute(const WindowRun& r) {
    auto mw = std::make_unique<TMovingWindow>(r.window_size, r.runs, Word);
    VectorTokens tokens(r.types);
    for (int32_t i = 0; i < r.runs; ++i) EXPECT_TRUE(mw->ProcessRun(i, tokens, r.sections, r.grammar, r.low));
    mw->PlotDataHolder->ComputeTTest();
    return mw;
}

TEST(MovingWindow, WindowsOverlapsAndTheLastPartialWindow) {
    // Window size 4: the first window holds 3 tokens, later ones 4; the token
    // that ends a window is counted into the next one.
    auto mw = Compute({4, 1, {0, 1, 2, 3, 1, 2, 4, 5, 0, 1}});
    const TMovingWindowPlotDataHolder& h = *mw->PlotDataHolder;
    ASSERT_EQ(h.Windows[0].size(), 3u);
    const auto& w = h.Windows[0];
    EXPECT_EQ(TypesOf(w[0]), (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(TypesOf(w[1]), (std::vector<uint32_t>{1, 2, 3, 4}));
    EXPECT_EQ(TypesOf(w[2]), (std::vector<uint32_t>{0, 1, 5}));
    EXPECT_EQ(w[0].Window_started, 0);
    EXPECT_EQ(w[0].window_ended, 3);
    EXPECT_EQ(w[1].Window_started, 4);
    EXPECT_EQ(w[1].window_ended, 7);
    EXPECT_EQ(w[2].Window_started, 8);
    EXPECT_EQ(w[2].window_ended, 8);  // the last token's position minus 1
    EXPECT_EQ(w[1].overlap_wordnumbers, (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(w[2].overlap_wordnumbers, (std::vector<uint32_t>{1}));
    ASSERT_EQ(h.OverlapValues[0].size(), 2u);
    EXPECT_FLOAT_EQ(h.OverlapValues[0][0], 4.0f / 7);
    EXPECT_FLOAT_EQ(h.OverlapValues[0][1], 2.0f / 7);
    EXPECT_FLOAT_EQ(h.OverlapMax[0], 4.0f / 7);
    EXPECT_FLOAT_EQ(h.OverlapMin[0], 2.0f / 7);
    EXPECT_FLOAT_EQ(h.OverlapMean[0], 3.0f / 7);
    EXPECT_NEAR(h.OverlapSD[0], 0.2020305, 1e-6);
    EXPECT_EQ(w[0].first_few_words, u"the cat sat on");
    EXPECT_EQ(w[1].last_few_words, u"the cat sat on cat sat a mat");
    // No sections: every window is far.
    EXPECT_EQ(h.mean_section_near_overlaps, 0.0f);
    EXPECT_FLOAT_EQ(h.mean_section_far_overlaps, 3.0f / 7);
}

TEST(MovingWindow, CarryRuleOfTheLastPartialWindow) {
    // The last window shares nothing: it takes the previous comparison.
    auto mw = Compute({4, 1, {0, 1, 2, 3, 1, 2, 4, 5, 6, 7}});
    EXPECT_FLOAT_EQ(mw->PlotDataHolder->OverlapValues[0][1], 4.0f / 7);
    // When it is the run's first comparison it stays 0.
    mw = Compute({4, 1, {0, 1, 2, 3, 4, 5}});
    ASSERT_EQ(mw->PlotDataHolder->OverlapValues[0].size(), 1u);
    EXPECT_EQ(mw->PlotDataHolder->OverlapValues[0][0], 0.0f);
    EXPECT_EQ(mw->PlotDataHolder->OverlapMin[0], 0.0f);
}

TEST(MovingWindow, LowFrequencyAndGrammarTypesAreRemoved) {
    auto mw = Compute({6, 1, {0, 1, 0, 2, 2, 3, 4}, {}, {2}, 2});
    // Window 0 (tokens 0-4): 0 twice, 1 once, 2 twice; 1 is rare, 2 grammar.
    EXPECT_EQ(TypesOf(mw->PlotDataHolder->Windows[0][0]), (std::vector<uint32_t>{0}));
}

TEST(MovingWindow, StaggeredRunsSkipTheTokensBeforeTheirStart) {
    auto mw = Compute({4, 2, {0, 1, 2, 3, 1, 2, 4, 5, 0, 1}});
    const TMovingWindowPlotDataHolder& h = *mw->PlotDataHolder;
    ASSERT_EQ(h.NumberOfWindows(), 2);
    const auto& w = h.Windows[1];
    ASSERT_EQ(w.size(), 3u);
    EXPECT_EQ(w[0].Window_started, 2);
    EXPECT_EQ(w[0].window_ended, 5);
    EXPECT_EQ(TypesOf(w[0]), (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(w[1].Window_started, 6);
    EXPECT_EQ(w[1].window_ended, 9);
    EXPECT_EQ(TypesOf(w[1]), (std::vector<uint32_t>{0, 2, 4, 5}));
    // The last token ended a window: the new one is never compared, and no
    // entry stands for that comparison.
    EXPECT_EQ(h.OverlapValues[1], (std::vector<float>{2.0f / 7}));
    EXPECT_EQ(w[2].Window_started, 10);
}

TEST(MovingWindow, AWindowOpenedByTheRunsLastTokenIsNeverComparedAndCountsNowhere) {
    // Window size 4 and 2 x 4 + 1 tokens. Run 0 (of one) sees all 9: its last
    // window is ended with the carry rule. With four runs (step 1), run 1 sees
    // 8: the last token ends the run's second window and opens a third that
    // no token ends, so the second window has no comparison: run 1 has one,
    // {0,1,2} against {1,2,3,4}.
    const std::vector<uint32_t> types = {9, 0, 1, 2, 3, 1, 2, 4, 5};
    struct TCase {
        int32_t runs, run;
        std::vector<float> values;
        float far_mean;  // over every run's comparisons
    };
    const TCase cases[] = {
        {1, 0, {1.0f / 3, 1.0f / 3}, 1.0f / 3},
        // Runs 0, 2 and 3 compare {1/3, 1/3}, {4/7} and {1/3}.
        {4, 1, {4.0f / 7}, 3.0f / 7},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "runs " << c.runs << " run " << c.run);
        auto mw = Compute({4, c.runs, types});
        const TMovingWindowPlotDataHolder& h = *mw->PlotDataHolder;
        ASSERT_EQ(h.OverlapValues[c.run].size(), c.values.size());
        for (size_t i = 0; i < c.values.size(); ++i) EXPECT_FLOAT_EQ(h.OverlapValues[c.run][i], c.values[i]) << i;
        EXPECT_FLOAT_EQ(h.OverlapMean[c.run], c.values.size() == 1 ? c.values[0] : (c.values[0] + c.values[1]) / 2);
        EXPECT_FLOAT_EQ(h.OverlapSD[c.run], 0.0f);
        EXPECT_FLOAT_EQ(h.mean_section_far_overlaps, c.far_mean);
    }
}

TEST(MovingWindow, SectionsNearAndFar) {
    // Window size 10 (near limit 1), tokens at byte positions 0, 10, ... so
    // tokens from 21 on lie in the second section.
    std::vector<uint32_t> types;
    for (uint32_t i = 0; i < 40; ++i) types.push_back(i % 7);
    auto mw = Compute({10, 1, types, {{0, u"Intro"}, {205, u"Body"}}});
    const TMovingWindowPlotDataHolder& h = *mw->PlotDataHolder;
    ASSERT_EQ(h.Sections_Info->Count(), 2);
    EXPECT_EQ((*h.Sections_Info)[0], u"Intro");
    EXPECT_EQ(h.Sections_Info->ObjectAsInt(0), 0);
    EXPECT_EQ((*h.Sections_Info)[1], u"Body");
    EXPECT_EQ(h.Sections_Info->ObjectAsInt(1), 21);
    const auto& w = h.Windows[0];
    ASSERT_EQ(w.size(), 5u);
    EXPECT_EQ(w[0].sections, u"Intro");
    EXPECT_EQ(w[1].sections, u"Intro");
    EXPECT_EQ(w[2].sections, u"Intro-Body");
    EXPECT_EQ(w[3].sections, u"Body");
    // Windows 0 ([0,9]) and 2 ([20,29]) lie near a section start; 1 and 3
    // far. The last token opens window 4, which is never ended, so window 3
    // has no comparison.
    const auto& v = h.OverlapValues[0];
    ASSERT_EQ(v.size(), 3u);
    EXPECT_FLOAT_EQ(h.mean_section_near_overlaps, (v[0] + v[2]) / 2);
    EXPECT_FLOAT_EQ(h.mean_section_far_overlaps, v[1]);
}

TEST(MovingWindow, ReportText) {
    WindowRun r{4, 2, {0, 1, 2, 3, 1, 2, 4, 5, 0, 1}, {{0, u"A"}}};
    auto mw = Compute(r);
    std::unique_ptr<TStringList> lines = mw->ReportLines();
    const std::u16string text = lines->Text();
    // Run 2's values: {1,2,3} -> {0,2,4,5}: 2/7; its last window is never
    // compared, so it has no second comparison and the table no second row.
    const std::u16string expected_head =
        u"FOR EXCEL\r\n"
        u"1\t0.571\t0.286\r\n"
        u"\r\n"
        u"SECTION\tWord #\tWindow #\r\n"
        u"A\t0\t1\r\n"
        u"\r\n";
    EXPECT_EQ(text.substr(0, expected_head.size()), expected_head);
    const std::u16string run1 =
        u"DETAILS\r\n"
        u"********** Run 1 *****************\r\n"
        u"Min. overlap: 0.286\r\nMax. overlap: 0.571\r\nMean overlap: 0.429\r\nS.D. overlap: 0.202\r\n"
        u"run 1, window 1, words 1-4\r\n\t(0 matches, this: 3, last: -1)\r\n\tDice coefficient of overlap: 0.000\r\n"
        u"\tA\t...the cat sat on......the cat sat on...\r\n"
        u"OVERLAPS: \t\r\n"
        u"OTHER: \tthe(1),cat(1),sat(1)\r\n"
        u"run 1, window 2, words 5-8\r\n\t(2 matches, this: 4, last: 3)\r\n\tDice coefficient of overlap: 0.571\r\n";
    EXPECT_NE(text.find(run1), std::u16string::npos) << std::string(text.begin(), text.end());
    EXPECT_NE(text.find(u"********** END OF Run 2 *****************\r\n\r\n"), std::u16string::npos);
}

TEST(MovingWindow, AllZeroRowsAreLeftOutOfTheTable) {
    // Every window has new types only: the run's values are all 0.
    auto mw = Compute({3, 1, {0, 1, 2, 3, 4, 5, 6, 7, 0}});
    mw->PlotDataHolder->OverlapValues[0].push_back(0.5f);  // a later non-zero comparison
    std::unique_ptr<TStringList> lines = mw->ReportLines();
    EXPECT_EQ((*lines)[0], u"FOR EXCEL");
    const int32_t n = static_cast<int32_t>(mw->PlotDataHolder->OverlapValues[0].size());
    EXPECT_EQ((*lines)[1], IntToStr(n) + u"\t0.500");
    EXPECT_EQ((*lines)[2], u"");
}

TEST(MovingWindow, PlotDataLayoutAndRoundTrip) {
    TMovingWindowPlotDataHolder h(50, 2);
    h.Total_Tokens = 1000;
    h.mean_section_near_overlaps = 0.25f;
    h.mean_section_far_overlaps = 0.5f;
    h.sd_section_near_overlaps = 0.125f;
    h.sd_section_far_overlaps = 0.75f;
    h.OverlapMean = {0.5f, 0.25f};
    h.OverlapValues = {{0.5f}, {}};
    h.TryToAddSection(u"Ch1", 7);
    h.TryToAddSection(u"Ch1", 9);  // same text: not added
    TMemoryStream m;
    ASSERT_TRUE(h.SavePlotDataToStream(m));
    const Bytes expected = Concat({Le32(2), Le32(50), Le32(1000), LeF(0.25f), LeF(0.5f), LeF(0.125f), LeF(0.75f),
                                   Le32(2), LeF(0), LeF(0),           // OverlapSD
                                   Le32(2), LeF(0.5f), LeF(0.25f),    // OverlapMean
                                   Le32(2), LeF(-1), LeF(-1),         // OverlapMax
                                   Le32(2), LeF(2), LeF(2),           // OverlapMin
                                   Le32(1), LeF(0.5f), Le32(0),       // the runs' values
                                   Le32(1), Le32(3), Bytes{'C', 0, 'h', 0, '1', 0}, Le32(7)});
    EXPECT_EQ(BytesOf(m), expected);

    TMovingWindowPlotDataHolder back(0, 0);
    m.SetPosition(0);
    ASSERT_TRUE(back.ReadPlotDataFromStream(m));
    EXPECT_EQ(back.PlannedRuns, 2);
    EXPECT_EQ(back.window_size, 50);
    EXPECT_EQ(back.Total_Tokens, 1000);
    EXPECT_EQ(back.sd_section_far_overlaps, 0.75f);
    EXPECT_EQ(back.OverlapMean, h.OverlapMean);
    EXPECT_EQ(back.OverlapMin, h.OverlapMin);
    EXPECT_EQ(back.OverlapValues, (std::vector<std::vector<float>>{{0.5f}, {}}));
    ASSERT_EQ(back.Sections_Info->Count(), 1);
    EXPECT_EQ((*back.Sections_Info)[0], u"Ch1");
    EXPECT_EQ(back.Sections_Info->ObjectAsInt(0), 7);

    // Every shortened file and a count the file cannot hold are refused.
    for (size_t cut = 0; cut < expected.size(); ++cut) {
        TMemoryStream part;
        Fill(part, Bytes(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(cut)));
        TMovingWindowPlotDataHolder r(0, 0);
        EXPECT_FALSE(r.ReadPlotDataFromStream(part)) << cut;
    }
    Bytes huge = expected;
    std::memcpy(&huge[28], Le32(0x7FFFFFFF).data(), 4);  // OverlapSD's count
    TMemoryStream hm;
    Fill(hm, huge);
    TMovingWindowPlotDataHolder r(0, 0);
    EXPECT_FALSE(r.ReadPlotDataFromStream(hm));
    // A write that falls short answers false.
    for (const int64_t room : {0, 10, 60, 80}) {
        testing_support::CappedStream capped(room);
        EXPECT_FALSE(h.SavePlotDataToStream(capped)) << room;
    }
}

// ---- over an index, through the word-list holder ----

class MovingWindowHolderTest : public testing_support::WordListHolderFixture {};

TEST_F(MovingWindowHolderTest, OneRunSavesNothingMoreRunsSaveTheReportAndPlotData) {
    using namespace index_test;
    // Text 1 "the cat sat on the mat", text 2 "the dog sat"; the second
    // text's byte positions start again.
    const std::vector<uint32_t> types = {0, 1, 2, 3, 0, 4, 0, 5, 2};
    std::vector<TTokensFileRec> tokens;
    for (size_t i = 0; i < types.size(); ++i) {
        const int32_t text = i < 6 ? 1 : 2;
        const int32_t pos = static_cast<int32_t>(i < 6 ? 4 * i : 4 * (i - 6));
        tokens.push_back({types[i] | (i == 5 || i == 8 ? kTypeRecTextEnd : 0u), -1, text, pos});
    }
    const std::vector<TypeRow> rows = {{0, 6, 0, 2, 3, u"the"}, {1, 1, 0, 1, 1, u"cat"}, {2, 8, 0, 2, 2, u"sat"},
                                       {3, 3, 0, 1, 1, u"on"},  {5, 5, 0, 1, 1, u"mat"}, {7, 7, 0, 1, 1, u"dog"}};
    WriteIndex(NameOf("mw"), tokens, rows, TinySettings(true), {u"/t/one.txt", u"/t/two.txt"});
    TSectionStartsList markup;
    markup.Add(new TSectionStartHolder({0, u"Head"}));
    markup.Add(new TSectionStartHolder({8, u"Body"}));
    ASSERT_TRUE(markup.SaveToFile(NameOf("mw.markup")));

    auto h = NewHolder();
    ASSERT_TRUE(h->OpenAnIndexAndLoadWords(NameOf("mw.tokens")));
    TMovingWindowFNamesRec names{u"x", u"y"};
    EXPECT_TRUE(h->MakeAndSaveMovingWindow(3, 1, names));
    EXPECT_EQ(names.TXTFName, u"");
    EXPECT_EQ(names.PlotFName, u"");
    EXPECT_FALSE(std::filesystem::exists(PathOf("mw_moving_window.txt")));

    EXPECT_FALSE(h->MakeAndSaveMovingWindow(0, 2, names));
    EXPECT_FALSE(h->MakeAndSaveMovingWindow(3, 0, names));

    ASSERT_TRUE(h->MakeAndSaveMovingWindow(3, 2, names));
    EXPECT_EQ(names.TXTFName, NameOf("mw_moving_window.txt"));
    EXPECT_EQ(names.PlotFName, NameOf("mw_moving_window.plotdata"));
    TFileStream plot(names.PlotFName, fmOpenRead);
    TMovingWindowPlotDataHolder back(0, 0);
    ASSERT_TRUE(back.ReadPlotDataFromStream(plot));
    EXPECT_EQ(back.PlannedRuns, 2);
    EXPECT_EQ(back.window_size, 3);
    EXPECT_EQ(back.Total_Tokens, 9);
    // Sections by the token's position within its own text; "Head" again in
    // text 2 is not added twice. Run 1's windows: tokens 0-1, then 2-4...
    ASSERT_EQ(back.Sections_Info->Count(), 2);
    EXPECT_EQ((*back.Sections_Info)[0], u"Head");
    EXPECT_EQ((*back.Sections_Info)[1], u"Body");
    EXPECT_EQ(back.Sections_Info->ObjectAsInt(1), 2);
    TStringList report;
    report.LoadFromFile(names.TXTFName);
    EXPECT_EQ(report.Encoding(), encUTF16LE);
    EXPECT_EQ(report[0], u"FOR EXCEL");
    EXPECT_NE(report.Text().find(u"\tHead-Body\t...the cat sat......the cat sat...\r\n"), std::u16string::npos);
}

TEST_F(MovingWindowHolderTest, GrammarWordsAreTheMainListsFirstRows) {
    using namespace index_test;
    WriteTinyIndex(NameOf("tiny"), true);
    auto h = NewHolder();
    ASSERT_TRUE(h->OpenAnIndexAndLoadWords(NameOf("tiny.tokens")));
    // A main list in frequency order; "dog" is no type of the index.
    h->fWLWords->AddWord(u"dog", 9, 1);
    h->fWLWords->AddWord(u"sat", 5, 1);
    h->fWLWords->AddWord(u"cat", 1, 1);
    const TMovingWindowSettings saved = GetTypedMovingWindowSettings();
    TMovingWindowSettings s = saved;
    s.max_grammar_words = 2;
    SetTypedMovingWindowSettings(s);
    TMovingWindowFNamesRec names;
    const bool ok = h->MakeAndSaveMovingWindow(2, 1, names);
    SetTypedMovingWindowSettings(saved);
    ASSERT_TRUE(ok);
    const TTypeIndexTree& tree = *h->fIndexHandler->TypeIndexTree;
    EXPECT_EQ(tree.GrammarWordList->Count(), 2);
    EXPECT_EQ(tree.grammar_word_numbers, (std::vector<uint32_t>{2}));
}

}  // namespace
}  // namespace cv
