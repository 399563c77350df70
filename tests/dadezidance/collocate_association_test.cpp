// Association values of collocates against a reference word list: values
// worked out by hand, a collocate the list lacks, phrase frequencies, the
// token total, missing search words, and the holder's entry point with a
// word-list file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "corpus/results/GridHeadingsU.h"
#include "corpus/results/stats_unit.h"
#include "dadezidance/kwicker_base_holder.h"
#include "runtime/identity/logging_utilities.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"
#include "tests/dadezidance/collocate_support.h"

namespace cv {
namespace {

using testing_support::Ascii;
using testing_support::CollocateHolder;
using testing_support::CollocRow;
using testing_support::WriteFileBytes;

// The seven values for joint 2, f1 4, f2 2, 40 tokens and span 2 + 2.
constexpr float kSatValues[kMutualInfoStatsCount] = {
    0.666667f,  // Dice 2 * 2 / (4 + 2)
    1.321928f,  // MI log2(2 / 0.8), E = 4 * 2 * 4 / 40
    3.321928f,  // MI3 log2(8 / 0.8)
    1.341641f,  // Z (2 - 0.8) / sqrt(0.8)
    3.824574f,  // log-likelihood over 2, 14, 0, 24
    0.848528f,  // T (2 - 0.8) / sqrt(2)
    2.584963f,  // log ratio log2((2 / 16) / (0.5 / 24))
};

// Compares every association measure of the entry with the expected table to within 1e-4, and
// labels each failure with the row's name and the measure index.
void ExpectValues(const TCollocateEntry& e, const float (&expected)[kMutualInfoStatsCount], const char* what) {
    for (size_t m = 0; m < kMutualInfoStatsCount; ++m)
        EXPECT_NEAR(e.data.further_data.association_values[m], expected[m], 1e-4) << what << " measure " << m;
}

// Requires exact 0.0f in every measure, which is what a row holds when the computation never wrote
// to it or reset it.
void ExpectZero(const TCollocateEntry& e, const char* what) {
    for (size_t m = 0; m < kMutualInfoStatsCount; ++m)
        EXPECT_EQ(e.data.further_data.association_values[m], 0.0f) << what << " measure " << m;
}

// Saves the word-list index settings in SetUp and restores them in TearDown, so a test that flips
// recompute_total_tokens does not leave it set for later tests.
class CollocateAssociation : public CollocateHolder {
protected:
    void SetUp() override {
        CollocateHolder::SetUp();
        // The snapshot has to be taken before any test body changes the settings, because TearDown
        // writes it back unchanged.
        GetWordlistIndexSettings(saved_index_);
    }
    void TearDown() override {
        // Logging is switched off and the log file name cleared first, so nothing written during
        // the restore below goes into a test's log file.
        keeping_log = false;
        SetLogFilename(u"");
        SetWordlistIndexSettings(saved_index_);
        CollocateHolder::TearDown();
    }
    // Reads the whole settings block, changes the single byte of the recompute_total_tokens field
    // of the TMutual_info_settings32 stored at a fixed offset inside it, and writes the whole
    // block back. Other settings in the block are left as they were.
    static void SetRecomputeTotalTokens(bool on) {
        uint8_t block[kWordlistIndexSettingsSize];
        GetWordlistIndexSettings(block);
        block[3032 + offsetof(TMutual_info_settings32, recompute_total_tokens)] = on ? 1 : 0;
        SetWordlistIndexSettings(block);
    }
    // A reference word list of the given words and frequencies with a token total.
    std::unique_ptr<T_WholeWordlistHolder> Reference(const std::vector<std::pair<std::u16string, int32_t>>& words,
                                                     int32_t tokens) {
        // Builds an in-memory reference word list and sets its token total directly, so the total
        // need not equal the sum of the word frequencies. The token-total test relies on this: its
        // words sum to 40 while the stored total is 1000.
        auto ref = NewHolder();
        for (const auto& [w, f] : words) ref->fWLWords->AddWord(w, f, 1);
        ref->fStats->Overall_stats.base.overall_token_count = tokens;
        return ref;
    }
    // Passes the reference list's words and stats together with the holder's collocate list,
    // search words and span to the free function. The joint column defaults to the total column.
    static TCollocateAssociationOutcome Compute(T_WholeWordlistHolder& ref, T_WholeKwickerHolder& h,
                                                const TPhraseFrequencyEvent& phrase = {},
                                                int32_t joint_column = TCollocateList::kTotalColumn) {
        TCollocateAssociationOutcome outcome;
        // Preset to -1 so a test can tell whether the computation wrote a reason at all.
        outcome.reason = -1;
        ComputeCollocateRelationships(*ref.fWLWords, ref.fStats.get(), *h.fCollocateList, *h.fSWs,
                                      h.fSettings.colloc_horizons, joint_column, false, true, phrase, outcome);
        return outcome;
    }

    uint8_t saved_index_[kWordlistIndexSettingsSize] = {};
};

TEST_F(CollocateAssociation, HolderComputesValuesFromAWordListFileAndLeavesMissingCollocatesAtZero) {
    current_tool_var = tt_wordlist;
    // Four CAT, two SAT and thirty-four X make 40 tokens. These are the N = 40, f1 = 4 and f2 = 2
    // that kSatValues is based on.
    std::string text = "cat cat cat cat sat sat";
    for (int i = 0; i < 34; ++i) text += " x";
    WriteFileBytes(PathOf("ref.txt"), Ascii(text + "\r\n"));
    {
        auto ref = NewHolder();
        auto files = Files({"ref.txt"});
        int32_t conversions = 0;
        // The list is built while the tool is set to word list; the tool is switched to kwicker
        // only after the file is saved.
        ASSERT_TRUE(ref->MakeWordlist(*files, simple_list, conversions, lt_word_list));
        ASSERT_EQ(ref->fStats->Overall_stats.base.overall_token_count, 40);
        ASSERT_TRUE(ref->SaveToFile(NameOf("ref.lst"), 0, 0, 0));
    }
    current_tool_var = tt_kwicker;

    // Two lines with a span of two on each side, so the expected count is E = 4 * 2 * 4 / 40 =
    // 0.8.
    auto h = HolderWithLines(2, {2, 2});
    TCollocateList& list = *h->fCollocateList;
    // Arguments are total, left, right, texts and the five positions L2, L1, centre, R1, R2: here
    // one hit at L1 and one at R1.
    list.AddCollocate(CollocRow(2, 1, 1, 1, {0, 1, 0, 1, 0}), u"SAT");
    // ZEBRA has a joint count but is not in the reference list, so it is expected to stay at zero.
    list.AddCollocate(CollocRow(3, 2, 1, 1, {1, 1, 0, 1, 0}), u"ZEBRA");
    TCollocateEntryRec32 never = CollocRow(0, 0, 0, 0, {0, 0, 0, 0, 0});
    never.further_data.association_values[MI_MI] = 9;
    list.AddCollocate(never, u"X");
    // Shares are shown but the joint count is the raw total.
    h->fSettings.show_percents_not_raw_numbers = TStoredBoolean(true);
    for (int32_t c = TCollocateList::kFirstAssociationColumn; c <= TCollocateList::kLastAssociationColumn; ++c)
        list.GridHeadings()->SetHeadingVisible(c, false);

    TCollocateAssociationOutcome outcome;
    h->ComputeCollocateAssociation(NameOf("ref.lst"), TCollocateList::kTotalColumn, false, true, {}, outcome);
    EXPECT_EQ(outcome.reason, 0);
    EXPECT_TRUE(outcome.computed);
    ExpectValues(*list.Entry(0), kSatValues, "SAT");
    ExpectZero(*list.Entry(1), "ZEBRA");
    EXPECT_EQ(list.Entry(2)->data.further_data.association_values[MI_MI], 9.0f);  // joint 0: untouched
    EXPECT_TRUE(static_cast<bool>(h->fSettings.show_percents_not_raw_numbers));
    EXPECT_TRUE(list.CollocateSettings.saved_relationships_computed);
    EXPECT_TRUE(h->work_done.Association_computed);
    EXPECT_EQ(h->preferred_column_for_joint, TCollocateList::kTotalColumn);
    EXPECT_TRUE(list.ListModified.Contains(mod_computation));
    for (int32_t c = TCollocateList::kFirstAssociationColumn; c <= TCollocateList::kLastAssociationColumn; ++c)
        EXPECT_TRUE(list.GridHeadings()->GetAGridHeading(c).heading_visible) << c;
    EXPECT_TRUE(list.AssociationComputed());
}

TEST_F(CollocateAssociation, MissingOrUnreadableFilesComputeNothing) {
    auto h = HolderWithLines(2, {2, 2});
    TCollocateList& list = *h->fCollocateList;
    TCollocateAssociationOutcome outcome;
    // An empty collocate list: only the joint column is kept.
    h->ComputeCollocateAssociation(NameOf("missing.lst"), TCollocateList::kTotalLeftColumn, false, true, {}, outcome);
    EXPECT_EQ(h->preferred_column_for_joint, TCollocateList::kTotalLeftColumn);
    EXPECT_FALSE(h->work_done.Association_computed);

    list.AddCollocate(CollocRow(2, 1, 1, 1, {0, 1, 0, 1, 0}), u"SAT");
    // A file that does not exist leaves both the outcome and work_done unset.
    h->ComputeCollocateAssociation(NameOf("missing.lst"), TCollocateList::kTotalColumn, false, true, {}, outcome);
    EXPECT_FALSE(outcome.computed);
    EXPECT_FALSE(h->work_done.Association_computed);

    // This file exists but is not a word list.
    WriteFileBytes(PathOf("junk.lst"), Ascii("not a word list at all"));
    list.CollocateSettings.saved_relationships_computed = true;
    h->fSettings.show_percents_not_raw_numbers = TStoredBoolean(true);
    // Unlike the missing file, this one marks the work as done and clears
    // saved_relationships_computed. The reason stays 0, the percent setting survives and no values
    // are written.
    h->ComputeCollocateAssociation(NameOf("junk.lst"), TCollocateList::kTotalColumn, false, true, {}, outcome);
    EXPECT_FALSE(outcome.computed);
    EXPECT_EQ(outcome.reason, 0);
    EXPECT_FALSE(list.CollocateSettings.saved_relationships_computed);
    EXPECT_TRUE(h->work_done.Association_computed);
    EXPECT_TRUE(static_cast<bool>(h->fSettings.show_percents_not_raw_numbers));
    ExpectZero(*list.Entry(0), "SAT");
}

TEST_F(CollocateAssociation, CheckValuesWithASpanOfOneOnEitherSide) {
    // Manning and Schuetze: MI 18.378 for 20 / 42 / 20, T 0.999932 for 8 / 15,828 / 4,675.
    for (const Tdouble_smallint_type span : {Tdouble_smallint_type{0, 1}, Tdouble_smallint_type{1, 0}}) {
        auto h = HolderWithLines(2, span);
        TIntegerDynArray added;
        // OF is added as a second search word so that rows with OF as their node are computed.
        h->fSWs->AddedSearchWords(u"of", added);
        TCollocateList& list = *h->fCollocateList;
        // With one position column on the span's side, the left/right split differs between the
        // two spans but the values must not.
        list.AddCollocate(CollocRow(20, 0, 20, 1, {0, 20}, u"CAT"), u"AYATOLLAH");
        list.AddCollocate(CollocRow(8, 0, 8, 1, {0, 8}, u"OF"), u"NEW");
        auto ref = Reference({{u"CAT", 42}, {u"AYATOLLAH", 20}, {u"OF", 15828}, {u"NEW", 4675}}, 14307668);
        const TCollocateAssociationOutcome outcome = Compute(*ref, *h);
        EXPECT_TRUE(outcome.computed);
        EXPECT_NEAR(list.Entry(0)->data.further_data.association_values[MI_MI], 18.378, 1e-3) << span.to_left;
        // For NEW, E = 15828 * 4675 / 14307668 ≈ 5.172, and T = (8 - 5.172) / sqrt(8) ≈ 0.99993.
        EXPECT_NEAR(list.Entry(1)->data.further_data.association_values[MI_T_Score], 0.999932, 1e-5)
            << span.to_left;
    }
}

TEST_F(CollocateAssociation, PhraseFrequencyStandsForANodeTheListLacks) {
    auto h = HolderWithLines(2, {2, 2});
    TIntegerDynArray added;
    // NEW YORK is a search word that the reference list does not contain.
    h->fSWs->AddedSearchWords(u"new york", added);
    TCollocateList& list = *h->fCollocateList;
    list.AddCollocate(CollocRow(2, 1, 1, 1, {0, 1, 0, 1, 0}, u"NEW YORK"), u"SAT");
    list.AddCollocate(CollocRow(2, 1, 1, 1, {0, 1, 0, 1, 0}, u"CAT"), u"SAT");
    auto ref = Reference({{u"CAT", 4}, {u"SAT", 2}}, 40);
    std::vector<std::u16string> asked;
    // The callback stands in for the missing node's frequency. It records each phrase it is asked
    // about and answers 12.
    const TCollocateAssociationOutcome outcome = Compute(*ref, *h, [&](const std::u16string& phrase) {
        asked.push_back(phrase);
        return 12;
    });
    EXPECT_TRUE(outcome.computed);
    // It is asked exactly once, and only for the node that the list lacks; CAT is found in the
    // list.
    EXPECT_EQ(asked, (std::vector<std::u16string>{u"NEW YORK"}));
    // f1 12: Dice 2 * 2 / (12 + 2); then CAT's own 4 from the list.
    EXPECT_NEAR(list.Entry(0)->data.further_data.association_values[MI_Dice], 4.0 / 14, 1e-6);
    ExpectValues(*list.Entry(1), kSatValues, "CAT");
}

TEST_F(CollocateAssociation, RecomputedTokenTotalIsTheRunningWordsOfTheList) {
    // Span {0, 1} gives a span size of 1, so MI = log2(2 * N / 8).
    auto h = HolderWithLines(2, {0, 1});
    TCollocateList& list = *h->fCollocateList;
    list.AddCollocate(CollocRow(2, 0, 2, 1, {0, 2}), u"SAT");
    struct Case {
        bool recompute;
        double mi;
    };
    // log2(2 * N / (4 * 2 * 1)): N 1000 as stored, or 40, the sum of the list's frequencies.
    for (const Case c : {Case{false, 7.965784}, Case{true, 3.321928}}) {
        // The flag is set before the reference is built, once per case. With it on, N = 4 + 2 + 34
        // = 40 and log2(10) = 3.3219; with it off, N = 1000 and log2(250) = 7.9658.
        SetRecomputeTotalTokens(c.recompute);
        auto ref = Reference({{u"CAT", 4}, {u"SAT", 2}, {u"X", 34}}, 1000);
        EXPECT_TRUE(Compute(*ref, *h).computed);
        EXPECT_NEAR(list.Entry(0)->data.further_data.association_values[MI_MI], c.mi, 1e-4) << c.recompute;
    }
}

TEST_F(CollocateAssociation, MissingSearchWordsStopOrSkipTheirRows) {
    auto h = HolderWithLines(2, {2, 2});
    TCollocateList& list = *h->fCollocateList;
    list.AddCollocate(CollocRow(2, 1, 1, 1, {0, 1, 0, 1, 0}), u"SAT");
    // The reference has DOG but not CAT, the node of rows built without a node argument.
    auto ref = Reference({{u"DOG", 4}, {u"SAT", 2}}, 40);
    // One search word the list lacks: reason 4700, nothing computed.
    TCollocateAssociationOutcome outcome = Compute(*ref, *h);
    // With a single search word missing from the list, the whole computation stops with this
    // reason.
    EXPECT_EQ(outcome.reason, 4700);
    EXPECT_FALSE(outcome.computed);
    ExpectZero(*list.Entry(0), "SAT");

    // With a second search word, the lacking node's rows are passed over.
    TIntegerDynArray added;
    // With DOG as a second search word, the computation goes ahead and only rows whose node is
    // missing are skipped.
    h->fSWs->AddedSearchWords(u"dog", added);
    list.AddCollocate(CollocRow(2, 1, 1, 1, {0, 1, 0, 1, 0}, u"DOG"), u"SAT");
    list.AddCollocate(CollocRow(2, 1, 1, 1, {0, 1, 0, 1, 0}, u"CAT"), u"SAT");
    outcome = Compute(*ref, *h);
    EXPECT_EQ(outcome.reason, 0);
    EXPECT_TRUE(outcome.computed);
    ExpectZero(*list.Entry(0), "CAT SAT");
    // DOG's frequency of 4 matches CAT's in kSatValues, so the DOG row gets the same seven values.
    ExpectValues(*list.Entry(1), kSatValues, "DOG SAT");
    ExpectZero(*list.Entry(2), "CAT SAT again");
}

TEST_F(CollocateAssociation, JointColumnChoosesTheCountAndZeroCountsKeepTheirValues) {
    auto h = HolderWithLines(2, {2, 2});
    TCollocateList& list = *h->fCollocateList;
    // Total 9, left 0, right 2. Each joint column therefore gives a different joint count.
    TCollocateEntryRec32 r = CollocRow(9, 0, 2, 1, {0, 0, 0, 1, 1});
    r.further_data.association_values[MI_Dice] = 7;
    list.AddCollocate(r, u"SAT");
    auto ref = Reference({{u"CAT", 4}, {u"SAT", 2}}, 40);
    // The left total is 0, so nothing is computed and the preset Dice value of 7 stays.
    EXPECT_FALSE(Compute(*ref, *h, {}, TCollocateList::kTotalLeftColumn).computed);
    EXPECT_EQ(list.Entry(0)->data.further_data.association_values[MI_Dice], 7.0f);
    // The right total of 2 with the same span of four reproduces kSatValues, not the values for
    // the total of 9.
    EXPECT_TRUE(Compute(*ref, *h, {}, TCollocateList::kTotalRightColumn).computed);
    ExpectValues(*list.Entry(0), kSatValues, "right total");
}

TEST_F(CollocateAssociation, LogNamesTheInputsAndTheRowsCounted) {
    auto h = HolderWithLines(2, {2, 2});
    TIntegerDynArray added;
    // The added search word makes the two search words reported in the log.
    h->fSWs->AddedSearchWords(u"dog", added);
    TCollocateList& list = *h->fCollocateList;
    list.AddCollocate(CollocRow(2, 1, 1, 1, {0, 1, 0, 1, 0}), u"SAT");
    list.AddCollocate(CollocRow(2, 1, 1, 1, {0, 1, 0, 1, 0}), u"ZEBRA");         // counted, not in the list
    list.AddCollocate(CollocRow(2, 1, 1, 1, {0, 1, 0, 1, 0}, u"DOG"), u"SAT");  // node not in the list
    list.AddCollocate(CollocRow(0, 0, 0, 0, {0, 0, 0, 0, 0}), u"X");            // joint 0
    auto ref = Reference({{u"CAT", 4}, {u"SAT", 2}}, 40);
    // The log file is created empty before logging starts.
    WriteFileBytes(PathOf("debug.log"), {});
    SetLogFilename(NameOf("debug.log"));
    keeping_log = true;
    EXPECT_TRUE(Compute(*ref, *h).computed);
    // Logging is switched off before the file is read back.
    keeping_log = false;

    const testing_support::Bytes b = testing_support::ReadFileBytes(PathOf("debug.log"));
    std::u16string log;
    // The log is read as UTF-16 little-endian: each byte pair becomes one char16_t, and a trailing
    // odd byte is dropped.
    for (size_t i = 0; i + 1 < b.size(); i += 2) log += static_cast<char16_t>(b[i] | (b[i + 1] << 8));
    EXPECT_NE(log.find(u"Case sensitive: False. 2 search-words, WList has 2 words, Collocates = 4, column=12"),
              std::u16string::npos);
    EXPECT_NE(log.find(u"2 found out of 4"), std::u16string::npos);
}

}  // namespace
}  // namespace cv
