// The keyness passes with a scripted statistics routine, so that the filters,
// the second pass and the trimming are tested apart from the formulas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "keywords/keyness_passes.h"
#include "runtime/identity/my_types.h"

namespace cv {
namespace {

// What the scripted statistics answer, by (study, reference) frequency; a
// pair without a line is a strong positive key word. Every call is recorded.
struct TScript {
    // Scripted answers keyed by the (study frequency, reference frequency) pair. The pair is all
    // ScriptedStats looks at, so two words with the same pair get the same line.
    std::map<std::pair<int32_t, int32_t>, TKeyword_entry_rec> lines;
    // Each call's frequencies and running-word totals, in call order.
    std::vector<std::pair<Ttwo_KWlongints, Ttwo_KWlongints>> calls;
};
// ScriptedStats reaches the fixture's script through this pointer; SetUp points it at the
// fixture's script and TearDown clears it.
TScript* script = nullptr;

// Unscripted pairs get LL 50, BIC 40 and log ratio 5, all above the SetUp thresholds, so the word
// passes. f is overwritten with the queried pair, so the stored entry carries the frequencies the
// tests read back.
TKeyword_entry_rec ScriptedStats(const Ttwo_KWlongints& f, const Ttwo_KWlongints& running) {
    script->calls.emplace_back(f, running);
    auto it = script->lines.find({f[0], f[1]});
    TKeyword_entry_rec d{};
    if (it != script->lines.end()) {
        d = it->second;
    } else {
        d.LL = 50;
        d.BIC_Score = 40;
        d.LogRatio = 5;
    }
    d.f = f;
    return d;
}

TKeyword_entry_rec Line(float LL, float ratio = 5, float bic = 40) {
    TKeyword_entry_rec d{};
    d.LL = LL;
    d.LogRatio = ratio;
    d.BIC_Score = bic;
    // negative_score follows the sign of LL alone.
    d.negative_score = LL < 0;
    return d;
}

struct TWord {
    std::u16string w;
    int32_t f;
    // The number of texts the word occurs in, as read by the minimum-texts filter.
    int32_t n_files = 1;
};

class KeynessPasses : public ::testing::Test {
protected:
    void SetUp() override {
        script = &script_;
        kws = CreateList<TKeyWordList>(nullptr, 1, true, 1252, 0x0409);
        CV_keywords_settings_type32& s = kws->Settings;
        s.min_LL_P_value = 0.05f;
        s.min_freq = 1;
        s.max_wanted = 1000;
        s.log_ratio_threshold = 1;
        s.BIC_score_threshold = 1;
        // 1000 running words in the study against 50000 in the reference. With
        // KW_each_word_in_little only study words are examined; the second-pass tests switch to
        // KW_each_word_in_both.
        s.source_text_running_words[0] = 1000;
        s.source_text_running_words[1] = 50000;
        s.handle_amount = KW_each_word_in_little;
    }
    void TearDown() override { script = nullptr; }

    static TCVListPtr<TCVWordList> List(const std::vector<TWord>& words) {
        auto list = CreateList<TCVWordList>(nullptr, 1, lt_word_list, true, 1252, 0x0409);
        for (const TWord& w : words) list->AddWord(w.w, w.f, w.n_files);
        // Every list is sorted ascending before use.
        list->DoAlphabeticalAscendingSort();
        return list;
    }
    int32_t Run(const std::vector<TWord>& study, const std::vector<TWord>& reference, int32_t study_texts = 1,
                tool_type tool = tt_keywords, TKWStatsFunction stats = ScriptedStats) {
        study_ = List(study);
        reference_ = List(reference);
        // Only the study side carries a number of texts. The counters belong to the fixture, so
        // they persist between runs within one test.
        KeynessSide sides[2] = {{study_.get(), nullptr, study_texts}, {reference_.get(), nullptr, 0}};
        TKeynessRun run{*kws, counters};
        run.tool = tool;
        run.stats = stats;
        return CompareWithReferenceWordlist(run, sides);
    }
    std::vector<std::u16string> Words() const {
        std::vector<std::u16string> out;
        for (int32_t i = 0; i < kws->Count(); ++i) out.push_back(kws->KeywordAsString(i));
        return out;
    }
    std::vector<std::u16string> SortedWords() const {
        std::vector<std::u16string> out = Words();
        std::sort(out.begin(), out.end());
        return out;
    }
    // Linear search by text; a missing word records a test failure and returns an empty record.
    TKeyword_entry_rec Data(const std::u16string& w) const {
        for (int32_t i = 0; i < kws->Count(); ++i)
            if (kws->KeywordAsString(i) == w) return kws->Entry(i)->data;
        ADD_FAILURE() << "no key word";
        return {};
    }

    TScript script_;
    TCVListPtr<TKeyWordList> kws;
    TKeynessCounters counters;
    TCVListPtr<TCVWordList> study_, reference_;
};

TEST_F(KeynessPasses, MinimumTextsTruncatesTheShareOfTexts) {
    kws->Settings.min_texts_percent = 50;
    const std::vector<TWord> study = {{u"one", 5, 1}, {u"two", 6, 2}, {u"three", 7, 3}};
    // Four texts: Trunc(4 x 0.5) = 2, the word in one text is ignored.
    EXPECT_EQ(Run(study, {}, 4), 2);
    EXPECT_EQ(counters.temp_words_ignored_by_consistency, 1);
    EXPECT_EQ(SortedWords(), (std::vector<std::u16string>{u"three", u"two"}));
    // Three texts: Trunc(1.5) = 1, none is.
    kws->ClearButNotGridHeadings();
    EXPECT_EQ(Run(study, {}, 3), 3);
    EXPECT_EQ(counters.temp_words_ignored_by_consistency, 0);
    // Examined adds up both runs, 3 + 3 = 6, while the consistency count reads 0 after the second
    // run.
    EXPECT_EQ(counters.temp_words_examined, 6);
}

TEST_F(KeynessPasses, FiltersKeepOrDropAWord) {
    struct Case {
        const char* what;
        TKeyword_entry_rec line;
        float max_p;
        bool exclude_negatives;
        bool kept;
    } cases[] = {
        // LL 0 has the p value 1 exactly.
        {"p value equal to the maximum", Line(0), 1.0f, false, true},
        {"p value above the maximum", Line(0), 0.5f, false, false},
        {"log ratio below the threshold", Line(50, 0.5f), 0.05f, false, false},
        {"BIC score below the threshold", Line(50, 5, 0.5f), 0.05f, false, false},
        {"both at the thresholds", Line(50, 1, 1), 0.05f, false, true},
        {"negative key word past both tests", Line(-50, -3, -5), 0.05f, false, true},
        {"negative key word excluded", Line(-50, -3, -5), 0.05f, true, false},
        {"negative key word with a large p value", Line(-0.5f, -3, -5), 0.05f, false, false},
    };
    // Equal p values, and a log ratio and BIC equal to their thresholds, pass, so these limits are
    // inclusive. A negative word's negative ratio and BIC still pass thresholds of 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The word has frequency 7 in the study and 3 in the reference, so the pair (7, 3) selects
        // the case's line.
        script_.lines = {{{7, 3}, c.line}};
        kws->ClearButNotGridHeadings();
        kws->Settings.min_LL_P_value = c.max_p;
        kws->Settings.exclude_negatives = c.exclude_negatives;
        EXPECT_EQ(Run({{u"word", 7}}, {{u"word", 3}}), c.kept ? 1 : 0);
    }
}

TEST_F(KeynessPasses, MinimumFrequencyAndLookUp) {
    kws->Settings.min_freq = 3;
    // rare falls below min_freq 3 and is never looked up, so one word is found and one is not.
    // zebra exists only in the reference, and this mode never examines it.
    EXPECT_EQ(Run({{u"rare", 2}, {u"cat", 3}, {u"dog", 9}}, {{u"cat", 40}, {u"zebra", 1}}), 2);
    EXPECT_EQ(counters.temp_wds_found_this_file, 1);
    EXPECT_EQ(counters.temp_wds_not_found_this_file, 1);
    // f pairs the study frequency with the reference one, which is 0 when the word is absent
    // there.
    EXPECT_EQ(Data(u"cat").f, (Ttwo_KWlongints{3, 40}));
    EXPECT_EQ(Data(u"dog").f, (Ttwo_KWlongints{9, 0}));
    EXPECT_EQ(Data(u"dog").n_texts, 1);
}

TEST_F(KeynessPasses, SecondPassKeepsFrequenciesWithTheirRunningWords) {
    kws->Settings.handle_amount = KW_each_word_in_both;
    kws->Settings.min_texts_percent = 50;
    // "seen" is a first-pass key word; "few" is ignored in the first pass
    // for its texts; "absent" is only in the reference list.
    EXPECT_EQ(Run({{u"seen", 5, 4}, {u"few", 3, 1}}, {{u"seen", 50}, {u"few", 1}, {u"absent", 7}}, 4), 3);
    EXPECT_EQ(SortedWords(), (std::vector<std::u16string>{u"absent", u"few", u"seen"}));
    const Ttwo_KWlongints running{1000, 50000};
    // Every statistics call, in either pass, receives the same running-word totals.
    for (const auto& [f, r] : script_.calls) EXPECT_EQ(r, running);
    // A word from the second pass keeps its own frequency pair, study side first.
    EXPECT_EQ(Data(u"absent").f, (Ttwo_KWlongints{0, 7}));
    EXPECT_EQ(Data(u"few").f, (Ttwo_KWlongints{3, 1}));
    // Found in the second pass: seen and few; Dice over 2 and 3 types.
    EXPECT_EQ(kws->wds_considered_for_Dice, (Ttwo_KWlongints{1, 3}));
    EXPECT_FLOAT_EQ(kws->DiceCoefficient, Dice_Coefficient(2, 1, 3));

    // With the real statistics, the absent word scores as (0, 7) against
    // (study, reference) running words.
    kws->ClearButNotGridHeadings();
    // The thresholds are relaxed so that absent passes whatever its real scores are.
    kws->Settings.min_LL_P_value = 1;
    kws->Settings.log_ratio_threshold = -100;
    kws->Settings.BIC_score_threshold = -100;
    ASSERT_GE(Run({{u"seen", 5, 4}}, {{u"seen", 50}, {u"absent", 7}}, 4, tt_keywords, KWStatsCalculated), 2);
    // Recomputing directly with the same pair and running words must give identical values.
    const TKeyword_entry_rec expected = KWStatsCalculated({0, 7}, running);
    EXPECT_EQ(Data(u"absent").LL, expected.LL);
    EXPECT_EQ(Data(u"absent").BIC_Score, expected.BIC_Score);
    EXPECT_EQ(Data(u"absent").LogRatio, expected.LogRatio);
    EXPECT_TRUE(Data(u"absent").negative_score);
}

TEST_F(KeynessPasses, TrimmingToTheMaximumWanted) {
    // 75 positive key words of keyness 1 .. 75 and 75 negative ones of
    // keyness -3 .. -225.
    std::vector<TWord> study;
    std::vector<float> keyness;
    for (int32_t i = 1; i <= 150; ++i) {
        const float LL = i <= 75 ? float(i) : -3.0f * float(i - 75);
        // Frequency i selects line {i, 0}, so the i-th word gets that keyness.
        script_.lines[{i, 0}] = Line(LL);
        // Names built from i / 26 and i % 26 are distinct for all 150 words.
        study.push_back({u"w" + std::u16string(1, char16_t(u'A' + i / 26)) + char16_t(u'a' + i % 26), i});
        keyness.push_back(LL);
    }
    kws->Settings.min_LL_P_value = 1;
    kws->Settings.max_wanted = 100;
    auto keyness_of_list = [&] {
        std::vector<float> out;
        for (int32_t i = 0; i < kws->Count(); ++i) out.push_back(kws->Entry(i)->data.LL);
        return out;
    };
    struct Case {
        tool_type tool;
        bool by_absolute;
    } cases[] = {{tt_keywords, false}, {tt_wordlist, false}, {tt_kwicker, true}};
    // The keywords and word list tools keep the 100 highest signed values: all 75 positives plus
    // the 25 negatives from -3 to -75. The kwicker keeps the 100 largest magnitudes. In every case
    // the rows end in descending signed order.
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.tool));
        kws->ClearButNotGridHeadings();
        ASSERT_EQ(Run(study, {}, 1, c.tool), 100);
        // All 150 count as obtained, although only 100 rows remain.
        EXPECT_EQ(kws->n_actually_obtained, 150);
        std::vector<float> expected = keyness;
        if (c.by_absolute)
            std::sort(expected.begin(), expected.end(), [](float a, float b) { return std::fabs(a) > std::fabs(b); });
        else
            std::sort(expected.begin(), expected.end(), std::greater<>());
        expected.resize(100);
        std::sort(expected.begin(), expected.end(), std::greater<>());
        EXPECT_EQ(keyness_of_list(), expected);
    }
    // A maximum below 1 keeps one.
    kws->ClearButNotGridHeadings();
    kws->Settings.max_wanted = 0;
    EXPECT_EQ(Run(study, {}), 1);
    // The one kept is the highest, 75.
    EXPECT_EQ(kws->Entry(0)->data.LL, 75.0f);
}

// Words that cannot survive the trimming get no row but count as obtained;
// a first-pass key word left out so still keeps its twin out of the second pass.
TEST_F(KeynessPasses, WordsBelowTheTrimmingBoundCountButMakeNoRow) {
    kws->Settings.handle_amount = KW_each_word_in_both;
    kws->Settings.max_wanted = 1;
    script_.lines[{9, 0}] = Line(90);
    script_.lines[{2, 3}] = Line(10);
    script_.lines[{0, 5}] = Line(20);
    // Only high (LL 90) can survive max_wanted 1. low (LL 10) and other, which is only in the
    // reference (LL 20), are scored and counted but get no row.
    EXPECT_EQ(Run({{u"high", 9}, {u"low", 2}}, {{u"low", 3}, {u"other", 5}}), 1);
    EXPECT_EQ(Words(), (std::vector<std::u16string>{u"high"}));
    EXPECT_EQ(kws->n_actually_obtained, 3);  // high, low and other
}

TEST_F(KeynessPasses, ShareFoundRoundsHalvesToEven) {
    struct Case {
        int32_t found;
        int32_t percent;
    } cases[] = {{99, 50}, {97, 48}, {0, 0}, {200, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.found);
        std::vector<TWord> study, reference;
        for (int32_t i = 0; i < 200; ++i) {
            std::u16string w = u"w" + std::u16string(1, char16_t(u'a' + i / 26)) + char16_t(u'a' + i % 26);
            study.push_back({w, 5});
            if (i < c.found) reference.push_back({w, 5});
        }
        kws->ClearButNotGridHeadings();
        Run(study, reference);
        EXPECT_EQ(kws->Settings.percent_little_wds_found_in_rc, c.percent);
    }
}

TEST(KeynessCursor, AnswersAsFindWordOnRandomListsWithCaseVariants) {
    std::mt19937 random(35);  // only for building the lists
    // Upper-case letters and an accented one give words that differ only by case or accent.
    const std::u16string letters = u"abcAB\u00e9";
    auto random_word = [&] {
        std::u16string w;
        const int n = 1 + int(random() % 3);
        for (int i = 0; i < n; ++i) w += letters[random() % letters.size()];
        return w;
    };
    for (int round = 0; round < 20; ++round) {
        auto a = CreateList<TCVWordList>(nullptr, 1, lt_word_list, true, 1252, 0x0409);
        auto b = CreateList<TCVWordList>(nullptr, 1, lt_word_list, true, 1252, 0x0409);
        for (int i = 0; i < 60; ++i) a->AddWord(random_word(), 1);
        for (int i = 0; i < 60; ++i) b->AddWord(random_word(), 1);
        a->DoAlphabeticalAscendingSort();
        b->DoAlphabeticalAscendingSort();
        // The cursor is queried in a's ascending order and must answer as Find_Word on b for each
        // entry, found or not.
        TOtherListCursor cursor(*b);
        for (int32_t i = 0; i < a->Count(); ++i) {
            const TWordlist_entry_rec& d = a->Entry(i)->data;
            // Each field passes through OrEmptyString, and the same pointers go to both lookups.
            const void* w = OrEmptyString(d.w);
            const void* p = OrEmptyString(d.prefix_or_tag);
            const void* s = OrEmptyString(d.suffix);
            const int32_t by_cursor = cursor.Find(w, p, s);
            EXPECT_EQ(by_cursor, b->Find_Word(w, p, s)) << round << " " << i;
        }
    }
}

}  // namespace
}  // namespace cv
