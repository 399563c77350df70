// Key words end to end: word lists made and saved by the word-list holder,
// compared by the key-words holder, and through the word-list holder's
// comparison.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "keywords/keywords_base.h"
#include "platform/vcl/StoredFields.h"
#include "platform/vcl/StringLists.h"
#include "platform/win/Prompts.h"
#include "platform/zip/ZipArchive.h"
#include "runtime/records/general_plotU.h"
#include "runtime/records/wdef.h"
#include "suite/tokenpool/TOKENPOOL7.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"
#include "tests/keywords/keywords_compute_fixture.h"
#include "tests/keywords/list_stream_bytes.h"

namespace cv {
namespace {

using testing_support::Ascii;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

class KeywordsCompute : public testing_support::KeywordsComputeFixture {};

// The study has 11 running words: 6 in "The cat sat on the mat." and 5 in "The cat ate the fish."
// The reference has 26: 14 in r1 and 12 in r2.
TEST_F(KeywordsCompute, StudyAgainstReferenceGivesRowsSettingsAndNotes) {
    SaveStudyAndReference();
    auto kw = NewKeywords();
    ASSERT_TRUE(Compute(*kw, {NameOf("study.lst")}, NameOf("reference.lst")));
    EXPECT_FALSE(zip_failed);
    const TKeyWordList& list = *kw->fKWList;
    // Every study word is kept (p value limit 1, thresholds far below).
    EXPECT_EQ(Words(list), (std::vector<std::u16string>{u"ATE", u"CAT", u"FISH", u"MAT", u"ON", u"SAT", u"THE"}));
    TKeyword_entry_rec cat;
    for (int32_t i = 0; i < list.Count(); ++i)
        if (list.KeywordAsString(i) == u"CAT") list.KeywordData(i, cat);
    // CAT occurs twice in the study and never in the reference.
    EXPECT_EQ(cat.f, (Ttwo_KWlongints{2, 0}));
    EXPECT_FALSE(cat.negative_score);
    const CV_keywords_settings_type32& s = list.Settings;
    EXPECT_EQ(s.source_text_running_words[0], 11);
    EXPECT_EQ(s.source_text_running_words[1], 26);
    // ATE, FISH, ON, SAT, THE of 7 types: 71 %.
    EXPECT_EQ(s.percent_little_wds_found_in_rc, 71);
    EXPECT_EQ(FixedWideToString(s.ref_corpus_wordlist_filename), NameOf("reference.lst"));
    EXPECT_EQ(FixedWideToString(s.source_wordlists), NameOf("study.lst"));
    EXPECT_EQ(FixedWideToString(s.source_text_filename), NameOf("s.txt"));
    // Below 600 running words a minimum frequency of 1 stays.
    EXPECT_EQ(s.min_freq, 1);
    // Sorted on keyness, descending.
    for (int32_t i = 1; i < list.Count(); ++i) EXPECT_GE(list.Entry(i - 1)->data.LL, list.Entry(i)->data.LL);

    // The notes of the key-word list.
    kw->MainNotes().Clear();
    // The notes are cleared first, so only the lines this call appends are searched.
    kw->AppendTextSettingsNotes();
    const std::u16string notes = kw->MainNotes().Text();
    for (const char16_t* line :
         {u"\tcurrent settings for key words:", u"\t\treference corpus=", u"\t\tmaximum wanted = 500",
          u"\t\tnegative KWs excluded = False", u"\twords found in reference corpus = 71 %", u"\tkey words: 7 found",
          u"\tminimal processing"})
        EXPECT_NE(notes.find(line), std::u16string::npos) << UTF8Encode(line);
    // The "***!" marker must not appear in the notes of a run without problems.
    EXPECT_EQ(notes.find(u"***!"), std::u16string::npos);
}

TEST_F(KeywordsCompute, SecondPassAddsReferenceWords) {
    SaveStudyAndReference();
    auto kw = NewKeywords();
    // With KW_each_word_in_both, the reference-only words DOG, LOG, MAN, BREAD, AND, A, WALKED,
    // ROAD, TO and TOWN are added.
    ASSERT_TRUE(Compute(*kw, {NameOf("study.lst")}, NameOf("reference.lst"), KW_each_word_in_both));
    const std::vector<std::u16string> words = Words(*kw->fKWList);
    EXPECT_EQ(words.size(), 7u + 10u);  // the study types and the reference-only ones
    EXPECT_EQ(std::count(words.begin(), words.end(), u"THE"), 1);
    // 7 is the number of study types and 15 the number of reference types.
    EXPECT_EQ(kw->fKWList->wds_considered_for_Dice, (Ttwo_KWlongints{7, 15}));
}

TEST_F(KeywordsCompute, MinimumFrequencyLoweredOnlyBelow600RunningWords) {
    CV_keywords_settings_type32 kw;
    GetKeywordsSettings(kw);
    kw.min_freq = 5;
    SetKeywordsSettings(kw);
    // 599 and 600 bracket the limit below which the minimum frequency is lowered.
    for (int32_t running : {599, 600}) {
        std::string text;
        // Alternating dog and cat makes the running words exactly equal to the count.
        for (int32_t i = 0; i < running; ++i) text += (i % 2 ? "cat " : "dog ");
        SaveList("study.lst", {{"s.txt", text}});
        SaveList("reference.lst", {{"r.txt", "the dog and the cat"}});
        auto h = NewKeywords();
        ASSERT_TRUE(Compute(*h, {NameOf("study.lst")}, NameOf("reference.lst"))) << running;
        EXPECT_EQ(h->fKWList->Settings.source_text_running_words[0], running);
        // At 599 running words the set minimum of 5 comes out as 2; at 600 it stays 5.
        EXPECT_EQ(h->fKWList->Settings.min_freq, running < 600 ? 2 : 5) << running;
    }
}

// Every case returns false. Only the unreadable reference reports anything the test sees: a
// failure message when quiet, and one dialog when not.
TEST_F(KeywordsCompute, FailuresAnswerFalseWithTheirMessages) {
    SaveStudyAndReference();
    WriteFileBytes(PathOf("garbage.lst"), Ascii("not a word list at all, but long enough to have a head......"));
    struct Case {
        const char* what;
        std::vector<std::u16string> study;
        std::u16string reference;
        bool quiet;
        std::u16string failure;  // Global_FailureMessage when quiet
        size_t shown;            // dialogs when not quiet
    } cases[] = {
        {"no study name", {}, NameOf("reference.lst"), false, u"", 0},
        {"missing study file", {NameOf("none.lst")}, NameOf("reference.lst"), false, u"", 0},
        {"missing reference", {NameOf("study.lst")}, NameOf("none.lst"), false, u"", 0},
        {"unreadable reference, quiet", {NameOf("study.lst")}, NameOf("garbage.lst"), true,
         u"Failed to read " + NameOf("garbage.lst"), 0},
        {"unreadable reference", {NameOf("study.lst")}, NameOf("garbage.lst"), false, u"", 1},
        {"unreadable study file", {NameOf("study.lst"), NameOf("garbage.lst")}, NameOf("reference.lst"), false, u"",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Dialogs shown while prompts is in scope are recorded instead of displayed.
        TRecordingPrompts prompts;
        Global_run_without_error_messages = c.quiet;
        Global_FailureMessage.clear();
        auto kw = NewKeywords();
        EXPECT_FALSE(Compute(*kw, c.study, c.reference));
        EXPECT_EQ(Global_FailureMessage, c.failure);
        EXPECT_EQ(prompts.shown.size(), c.shown);
        // The busy flag must be cleared again after each failure.
        EXPECT_FALSE(Global_Busy_Dont_Show_Data);
    }
}

TEST_F(KeywordsCompute, LanguageMismatchIsShownOnceAndYieldsNoKeyWords) {
    SaveStudyAndReference();
    // Both French lists carry an lcid that differs from the study and reference lists.
    SaveList("french1.lst", {{"f1.txt", "le chat"}}, 0x040C);
    SaveList("french2.lst", {{"f2.txt", "le chien"}}, 0x040C);
    TRecordingPrompts prompts;
    auto kw = NewKeywords();
    // The run goes on past each mismatched list; the last yields nothing.
    EXPECT_TRUE(Compute(*kw, {NameOf("french1.lst"), NameOf("french2.lst")}, NameOf("reference.lst")));
    EXPECT_EQ(kw->fKWList->Count(), 0);
    // Two lists mismatch, yet only one dialog mentions languages.
    EXPECT_EQ(std::count_if(prompts.shown.begin(), prompts.shown.end(),
                            [](const TRecordingPrompts::Shown& d) { return d.text.find(u"languages") != std::u16string::npos; }),
              1);

    // When quiet, the mismatch message goes to Global_FailureMessage and the call still returns
    // true.
    Global_run_without_error_messages = true;
    auto quiet = NewKeywords();
    EXPECT_TRUE(Compute(*quiet, {NameOf("french1.lst")}, NameOf("reference.lst")));
    EXPECT_EQ(Global_FailureMessage, u"Can't compute key words if languages differ");
}

TEST_F(KeywordsCompute, ReferenceMismatchAnsweredYesStopsTheRun) {
    std::string text;
    // The study holds 120 distinct words, w0 to w119, none of them in the reference.
    for (int32_t i = 0; i < 120; ++i) text += "w" + std::to_string(i) + " ";
    SaveList("study.lst", {{"s.txt", text}});
    SaveList("reference.lst", {{"r.txt", "nothing in common here"}});
    // Answer 6 stops the run with false and no rows; answer 7 lets it go on to all 120 study
    // words.
    for (int32_t answer : {6, 7}) {
        TRecordingPrompts prompts;
        prompts.answers.push_back(answer);
        auto kw = NewKeywords();
        EXPECT_EQ(Compute(*kw, {NameOf("study.lst")}, NameOf("reference.lst")), answer != 6) << answer;
        // The mismatch is recorded as 1 whatever the answer.
        EXPECT_EQ(kw->ref_corpus_and_KW_mismatch, 1);
        EXPECT_EQ(kw->fKWList->Count(), answer == 6 ? 0 : 120) << answer;
    }
}

TEST_F(KeywordsCompute, ZipOfStudyListsAndAForeignEntry) {
    SaveStudyAndReference();
    SaveList("study2.lst", {{"s2.txt", "A fish and a cat."}});
    {
        TZipArchive zip(NameOf("lists.zip"), zmCreate);
        zip.AddFromFile(NameOf("study.lst"), u"study.lst");
        zip.AddFromFile(NameOf("study2.lst"), u"study2.lst");
        zip.Close();
    }
    auto kw = NewKeywords();
    // The archive is read as its two word lists in turn, and each is compared with the reference.
    ASSERT_TRUE(Compute(*kw, {NameOf("lists.zip")}, NameOf("reference.lst")));
    EXPECT_FALSE(zip_failed);
    // The last list's key words remain.
    EXPECT_EQ(Words(*kw->fKWList), (std::vector<std::u16string>{u"A", u"AND", u"CAT", u"FISH"}));

    // An entry that is no word list (here the key-word results just made)
    // fails the archive.
    ASSERT_TRUE(kw->AddToZipFile(NameOf("lists.zip"), u"results.kws"));
    auto other = NewKeywords();
    EXPECT_FALSE(Compute(*other, {NameOf("lists.zip")}, NameOf("reference.lst")));
    EXPECT_TRUE(zip_failed);
}

TEST_F(KeywordsCompute, ZipEntryAboveTheSizeCapFailsItsArchive) {
    SaveStudyAndReference();
    {
        TZipArchive zip(NameOf("lists.zip"), zmCreate);
        zip.AddFromFile(NameOf("study.lst"), u"study.lst");
        zip.Close();
    }
    // The cap equal to the list's size still reads the entry; a cap one byte smaller fails it.
    const int64_t size = static_cast<int64_t>(ReadFileBytes(PathOf("study.lst")).size());
    struct Case {
        int64_t cap;
        bool read;
    } cases[] = {{size, true}, {size - 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cap);
        auto kw = NewKeywords();
        kw->max_zipped_wordlist_bytes = c.cap;
        EXPECT_EQ(Compute(*kw, {NameOf("lists.zip")}, NameOf("reference.lst")), c.read);
        EXPECT_EQ(zip_failed, !c.read);
        // A failed archive leaves no rows.
        EXPECT_EQ(kw->fKWList->Count() > 0, c.read);
    }
}

TEST_F(KeywordsCompute, AddToZipFileReportsTheAddedEntry) {
    SaveStudyAndReference();
    auto kw = NewKeywords();
    ASSERT_TRUE(Compute(*kw, {NameOf("study.lst")}, NameOf("reference.lst")));
    ASSERT_TRUE(kw->AddToZipFile(NameOf("out.zip"), u"first.kws"));
    ASSERT_TRUE(kw->AddToZipFile(NameOf("out.zip"), u"second.kws"));
    // After adding to the zip file, the main file's list type is the key-word list.
    EXPECT_EQ(kw->MainFile.ListType, lt_keyword_list);
    TZipArchive zip(NameOf("out.zip"), zmRead);
    // Both calls added their own entry to out.zip.
    EXPECT_EQ(zip.EntryCount(), 2);
    // A name the archive cannot take is no success.
    zip.Close();
    // The bad name escapes as an EZipError exception rather than a false result.
    EXPECT_THROW((void)kw->AddToZipFile(NameOf("out.zip"), u"../bad.kws"), EZipError);
}

// The plots are checked against the positive key words, once with LL keyness and once with BIC
// scores.
TEST_F(KeywordsCompute, PlotsOfThePositiveKeyWordsThroughTheDadezidance) {
    SaveStudyAndReference();
    TConcSettingsRec32 conc;
    GetConcSaveRec(conc);
    // These shared concordance settings are set to values the run must leave alone, and they are
    // checked after it.
    SetConcSaveRecEntriesWantedPerSw(77);
    SetConcSaveRecSkipPunctuation(false);
    // Minimal processing is turned off for this test so that the plots are computed.
    SetFastMinimalProcessing(false);
    for (bool bic : {false, true}) {
        SCOPED_TRACE(bic);
        CV_keywords_settings_type32 settings;
        GetKeywordsSettings(settings);
        // plot_keyness_uses_BIC_score chooses whether a plot row's keyness is the BIC score or LL.
        settings.plot_keyness_uses_BIC_score = bic;
        SetKeywordsSettings(settings);
        auto kw = NewKeywords();
        ASSERT_TRUE(Compute(*kw, {NameOf("study.lst")}, NameOf("reference.lst")));
        const TKeyWordList& list = *kw->fKWList;
        EXPECT_TRUE(list.Settings.plot_computed);
        const TKWPlotList& plots = *kw->fPlots;
        int32_t positives = 0, hits = 0;
        for (int32_t i = 0; i < list.Count(); ++i) {
            const TKeyword_entry_rec& d = list.Entry(i)->data;
            // Negative key words get no plot row, so they are skipped.
            if (d.negative_score) continue;
            ++positives;
            const std::u16string word = list.KeywordAsString(i);
            const TKWPlotEntry* row = nullptr;
            // The plot row is found by its word.
            for (int32_t r = 0; r < plots.Count(); ++r)
                if (plots.Entry(r)->w == word) row = plots.Entry(r);
            ASSERT_NE(row, nullptr) << UTF8Encode(word);
            EXPECT_EQ(row->data.hits, d.f[0]) << UTF8Encode(word);
            EXPECT_EQ(row->data.plot_keyness, bic ? d.BIC_Score : d.LL);
            EXPECT_EQ(row->plot_positions->Count(), d.f[0]);
            hits += d.f[0];
        }
        EXPECT_GT(positives, 0);
        EXPECT_EQ(plots.Count(), positives);
        // Plot rows are numbered 1 to Count() in their own order, so the link numbers count as
        // reliable.
        for (int32_t r = 0; r < plots.Count(); ++r) EXPECT_EQ(plots.Entry(r)->data.wd_entry_number, r + 1);
        EXPECT_TRUE(plots.reliable_Kwlink_numbers);
        const TKWPlotEntry& overall = *plots.OverallPlotEntry;
        EXPECT_EQ(overall.w, u"Overall");
        EXPECT_EQ(overall.data.hits, hits);
        int32_t largest = 0;
        // The overall row takes the largest words_in_file of the rows, not their sum.
        for (int32_t r = 0; r < plots.Count(); ++r) largest = std::max(largest, plots.Entry(r)->data.words_in_file);
        EXPECT_GT(largest, 0);
        EXPECT_EQ(overall.data.words_in_file, largest);
        ASSERT_EQ(overall.plot_positions->Count(), hits);
        // The overall row's hits are in non-decreasing position order.
        for (int32_t h = 1; h < hits; ++h) {
            TV2GeneralPlotDataRec a, b;
            overall.plot_positions->GetPlotDatum(h - 1, a);
            overall.plot_positions->GetPlotDatum(h, b);
            EXPECT_LE(a.position, b.position);
        }
        // The shared dadezidance settings are as they were.
        TConcSettingsRec32 after;
        GetConcSaveRec(after);
        EXPECT_EQ(after.entries_wanted_per_sw, 77);
        EXPECT_FALSE(after.skip_punctuation);

        // A busy plot list is refused.
        kw->fPlots->SetListBusy(true);
        // ComputePlots returns false while the plot list is busy, and the flag is cleared again
        // afterwards.
        EXPECT_FALSE(kw->ComputePlots());
        kw->fPlots->SetListBusy(false);
    }
    // The concordance settings are restored from conc for later tests.
    SetConcSaveRecEntriesWantedPerSw(conc.entries_wanted_per_sw);
    SetConcSaveRecSkipPunctuation(conc.skip_punctuation);
}

// The plot's dadezidance builds lines of a plot's own length when nothing
// looks at their text, and full lines when the plot keeps context strings,
// also when fewer hits than the study list's frequencies promise are found
// (the study text changed after its list was saved). Each plot list saves as
// the one made with full lines throughout (context words asked for, none
// given: they filter nothing but need whole lines), and as the one made with
// tags wanted (no tags in the text, but lines that may mark the text's kinds:
// its words are sought without an index of the kinds).
TEST_F(KeywordsCompute, PlotsWithLinesOfThePlotsOwnLengthSaveAsWithFullLines) {
    // Words enough for the dadezidance to index the text, long enough for
    // an index of its unit pairs.
    std::string filler;
    // The filler is 25 copies of a 16-word sentence, placed on both sides of the key-word text.
    for (int i = 0; i < 25; ++i)
        filler += "Bright green frogs leap over quiet ponds while seven lazy owls watch silver moons rise above "
                  "distant hills. ";
    const std::string study = filler + "The cat sat on the mat. The cat ate the fish. " + filler;
    // The changed text drops "The cat ate the fish.", so fewer hits are found than the saved list
    // promises.
    const std::string changed = filler + "The cat sat on the mat. " + filler;
    SaveList("study.lst", {{"s.txt", study}});
    SaveList("reference.lst", {{"r1.txt", "The dog sat on the log. The man ate the bread and the fish."},
                               {"r2.txt", "A man and a dog walked on the road to the town."}});
    TConcSettingsRec32 conc;
    GetConcSaveRec(conc);
    TGeneralPlotSettings plot;
    GetPlotSettings(plot);
    // The tags setting is kept and restored at the end, together with the concordance and plot
    // settings.
    const bool tags_wanted = GetTagsWanted();
    SetFastMinimalProcessing(false);
    // The hits the study list's frequencies promise.
    int64_t expected = 0;
    {
        // A first computation counts the positive key words' study frequencies as the expected
        // hits.
        auto kw = NewKeywords();
        ASSERT_TRUE(Compute(*kw, {NameOf("study.lst")}, NameOf("reference.lst")));
        const TKeyWordList& list = *kw->fKWList;
        for (int32_t i = 0; i < list.Count(); ++i)
            if (!list.Entry(i)->data.negative_score) expected += list.Entry(i)->data.f[0];
    }
    struct Case {
        const char* what;
        bool contexts;          // the plot keeps context strings
        int32_t below_expected;  // the most hits with contexts: the expected hits less this; -1: 5000
        bool text_changed;
    };
    const Case cases[] = {
        {"no context strings", false, -1, false},
        {"context strings for every hit", true, -1, false},
        {"more hits than contexts are kept for", true, 1, false},
        {"fewer hits than expected, contexts kept", true, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The study text is rewritten after its list was saved, changed or not as the case asks.
        WriteFileBytes(PathOf("s.txt"), Ascii(c.text_changed ? changed : study));
        std::vector<uint8_t> saved[3];
        // Way 0 keeps the settings as they come, way 1 turns with_context on, and way 2 turns tags
        // wanted on.
        for (const int way : {0, 1, 2}) {  // as it comes, full lines, tags wanted
            TConcSettingsRec32 with = conc;
            with.with_context = way == 1;
            SetConcSaveRec(with);
            SetTagsWanted(way == 2);
            TGeneralPlotSettings p = plot;
            p.include_context_strings_in_compute = c.contexts;
            p.context_len = 1000;
            // The limit is 5000 or the expected hits less below_expected, so with below_expected 1
            // the hits are one more than the contexts kept.
            p.max_source_entries = c.below_expected < 0 ? 5000 : static_cast<int32_t>(expected) - c.below_expected;
            SetPlotSettings(p);
            auto kw = NewKeywords();
            ASSERT_TRUE(Compute(*kw, {NameOf("study.lst")}, NameOf("reference.lst")));
            ASSERT_TRUE(kw->fKWList->Settings.plot_computed);
            const TKWPlotList& plots = *kw->fPlots;
            const int32_t hits = plots.OverallPlotEntry->data.hits;
            // The hits fall below the expected count only when the text was changed.
            EXPECT_EQ(hits < expected, c.text_changed);
            // Context strings reach past a short line: the full line's are kept.
            const bool kept = c.contexts && hits <= p.max_source_entries;
            for (int32_t r = 0; r < plots.Count(); ++r) {
                TV2GeneralPlotDataRec hit;
                plots.Entry(r)->plot_positions->GetPlotDatum(0, hit);
                // With context_len 1000, context strings longer than 200 show that full lines were
                // used.
                EXPECT_EQ(hit.context_string.size() > 200, kept) << UTF8Encode(plots.Entry(r)->w);
            }
            // The saved bytes of each way are kept for the comparison below.
            saved[way] = SavedListBytes(*kw->fPlots);
        }
        // All three ways must save byte for byte the same plot list.
        EXPECT_EQ(saved[0], saved[1]);
        EXPECT_EQ(saved[0], saved[2]);
    }
    SetConcSaveRec(conc);
    SetPlotSettings(plot);
    SetTagsWanted(tags_wanted);
}

TEST_F(KeywordsCompute, WordListComparisonTakesTheKeyWordList) {
    SaveStudyAndReference();
    // The key-words holder creator is registered for the comparison, and the previous creator is
    // kept.
    TKeywordsHolderCreator before = RegisterKeywordsHolderCreator(NewKeywordsHolder);
    auto h = NewHolder();
    const bool ok = h->ComparedWordlists(NameOf("study.lst"), NameOf("reference.lst"), false);
    // The previous creator is restored before any assertion, so a failed assertion does not leave
    // it registered.
    RegisterKeywordsHolderCreator(std::move(before));
    ASSERT_TRUE(ok);
    ASSERT_TRUE(h->fKeywordsList);
    // The key-word list's Patrao is the comparing holder itself.
    EXPECT_EQ(h->fKeywordsList->Patrao, h.get());
    EXPECT_EQ(Words(*h->fKeywordsList),
              (std::vector<std::u16string>{u"ATE", u"CAT", u"FISH", u"MAT", u"ON", u"SAT", u"THE"}));
    ASSERT_TRUE(h->fKeywordsList->fKWStats);
    EXPECT_EQ(h->fKeywordsList->fKWStats->Count(), 1);
    // Without the second pass, both counts are the 7 study types, against 7 and 15 when reference
    // words are added.
    EXPECT_EQ(h->fKeywordsList->wds_considered_for_Dice, (Ttwo_KWlongints{7, 7}));
}

}  // namespace
}  // namespace cv
