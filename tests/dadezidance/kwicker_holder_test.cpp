// The whole-dadezidance holder end to end over tiny texts in three encodings:
// lines, source texts, texts without hits, the sort, stop-word and duplicate
// removal with the counts noted, merging two holders and the recount of the
// source texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "corpus/input/corv_minimal_progress.h"
#include "dadezidance/kwicker_base_holder.h"
#include "platform/vcl/StringLists.h"
#include "platform/win/Prompts.h"
#include "suite/tokenpool/TOKENPOOL7_colours.h"
#include "suite/lemmatiser/CV7CorvaneLemmatiser.h"
#include "tests/dadezidance/kwicker_holder_fixture.h"
#include "tests/wordlists/word_list_holder_support.h"

namespace cv {
namespace {

using testing_support::Ascii;
using testing_support::Bytes;
using testing_support::KwickerHolder;
using testing_support::MarkedUtf16Bytes;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

// Four texts: single-byte text with one non-ASCII byte, marked UTF-8, marked UTF-16 with a
// non-ASCII character, and d.txt with no hit.
TEST_F(KwickerHolder, TextsInThreeEncodingsGiveSortedLinesTheirTextsAndTheTextsWithoutHits) {
    WriteFileBytes(PathOf("a.txt"), Ascii("one cat zebra caf\xE9\r\n"));
    const Bytes marked = Ascii("\xEF\xBB\xBF" "caf\xC3\xA9 cat mouse\r\n");
    WriteFileBytes(PathOf("b.txt"), marked);
    WriteFileBytes(PathOf("c.txt"), MarkedUtf16Bytes(u"cat apple \u03A9 cat kiwi\r\n", false));
    WriteFileBytes(PathOf("d.txt"), Ascii("no dog here\r\n"));
    // d.txt is chosen second, yet it must still be left out of the texts with hits.
    auto files = Texts({"a.txt", "d.txt", "b.txt", "c.txt"});
    auto h = NewKwicker();
    SetFastMinimalProcessing(true, tt_kwicker);
    // converted starts at -1, so the later check for 0 proves that the run wrote it.
    int32_t converted = -1;
    ASSERT_TRUE(Run(*h, *files, {u"cat"}, converted));
    EXPECT_EQ(converted, 0);
    // Nothing was asked, so the marked UTF-8 text is left as it was.
    EXPECT_EQ(ReadFileBytes(PathOf("b.txt")), marked);

    // Sorted on the word after the hit; each line names its own text.
    EXPECT_EQ(WordsAfterHits(*h),
              (std::vector<std::string>{"apple@c.txt", "kiwi@c.txt", "mouse@b.txt", "zebra@a.txt"}));
    // The texts with hits keep their chosen order a, b, c. Row 0 is a.txt with one hit, and row 2
    // is c.txt with its two hits, "cat apple" and "cat kiwi".
    ASSERT_EQ(h->fTextFilesWithSearchWord->Count(), 3);
    EXPECT_EQ(h->fTextFilesWithSearchWord->GetFileData(0).other_data.hits_this_file, 1);
    EXPECT_EQ(h->fTextFilesWithSearchWord->GetFileData(2).other_data.hits_this_file, 2);
    ASSERT_EQ(h->fTextFilesWithoutSearchWord->Count(), 1);
    EXPECT_EQ(h->fTextFilesWithoutSearchWord->GetUnusedFile(0).filename, NameOf("d.txt"));
    // "no dog here" counts three words.
    EXPECT_EQ(h->fTextFilesWithoutSearchWord->GetUnusedFile(0).old.wordcount, 3);
    ASSERT_EQ(h->NotFoundFilesForNotesList->Count(), 1);
    EXPECT_EQ((*h->NotFoundFilesForNotesList)[0], u"d.txt");
    // The chosen set itself keeps all four texts.
    EXPECT_EQ(files->Files().Count(), 4);

    // No derived list is computed.
    EXPECT_FALSE(h->work_done.Collocates_computed || h->work_done.Clusters_computed ||
                 h->work_done.Patterns_computed || h->work_done.Plot_computed || h->work_done.Timeline_computed);
    EXPECT_EQ(Notes(*h, u"dadezidance lines found"), (std::vector<std::u16string>{u"\t4 dadezidance lines found"}));
    EXPECT_EQ(Notes(*h, u"not found"),
              (std::vector<std::u16string>{u"\ttotal search-word not found = 1", u"\t\tnot found in d.txt"}));
    EXPECT_EQ(Notes(*h, u"minimal processing").size(), 1u);
    // The busy flag is cleared again once the run ends.
    EXPECT_FALSE(Global_Busy_Dont_Show_Data);
}

TEST_F(KwickerHolder, SpellingsThatDifferInCaseAreOneWordToALevelIgnoringCase) {
    // Sorted on L1, then R1: ignoring case the jury lines go by the word after
    // the hit; a case-sensitive L1 keeps the three spellings apart.
    const std::u16string text =
        u"The Jury said zebra. The jury said apple. The JURY said mango. The jury said banana.\r\n";
    struct TCase {
        bool case_sensitive;
        std::vector<std::string> expected;
    };
    // Ignoring case, every line has the same left word, so the right word decides: apple, banana,
    // mango, zebra. Case-sensitive, the two "jury" lines come first, then "Jury", then "JURY".
    const TCase cases[] = {
        {false, {"apple.@t.txt", "banana.@t.txt", "mango.@t.txt", "zebra.@t.txt"}},
        {true, {"apple.@t.txt", "banana.@t.txt", "zebra.@t.txt", "mango.@t.txt"}},
    };
    for (const bool utf16 : {false, true})
        for (const TCase& c : cases) {
            SCOPED_TRACE(testing::Message() << "UTF-16 " << utf16 << " case sensitive " << c.case_sensitive);
            // The text is all ASCII, so the non-UTF-16 case writes it as UTF-8 bytes.
            WriteFileBytes(PathOf("t.txt"), utf16 ? MarkedUtf16Bytes(text, false) : Ascii(UTF8Encode(text)));
            TConcSettingsRec32 s;
            GetConcSaveRec(s);
            s.Treblesort[0] = cs_left1;
            s.Treblesort[1] = cs_right1;
            s.Treblesort[2] = cs_filename;
            // Index 0 is the level sorted on the first word to the left, index 1 the level sorted
            // on the first word to the right.
            s.sort_features.case_sensitive[0] = TStoredBoolean(c.case_sensitive);
            s.sort_features.case_sensitive[1] = TStoredBoolean(false);
            // With 40 characters saved, the whole next word stays in the line. WordsAfterHits cuts
            // only at spaces, so the full stop stays with each word.
            s.characters_to_save_on_disk = 40;
            SetConcSaveRec(s);
            auto files = Texts({"t.txt"});
            auto h = NewKwicker();
            SetFastMinimalProcessing(true, tt_kwicker);
            int32_t converted = -1;
            ASSERT_TRUE(Run(*h, *files, {u"said"}, converted));
            // The list works in Unicode only when the text was UTF-16.
            EXPECT_EQ(h->fDadezidanceList->OperatingInUnicode(), utf16);
            EXPECT_EQ(WordsAfterHits(*h), c.expected);
        }
}

TEST_F(KwickerHolder, StopWordAndDuplicateRemovalLeaveTheCountsOfTheLinesKept) {
    WriteFileBytes(PathOf("stop.txt"), MarkedUtf16Bytes(u"the\r\n", false));
    ASSERT_EQ(LoadedOne(tt_kwicker, NameOf("stop.txt").c_str(), as_stop, {}, {}, 0x0409), -1);
    TConcSettingsRec32 s;
    GetConcSaveRec(s);
    // With the stop list applied to the search words too, every "the" hit is dropped.
    s.stoplist_on_sw_too = true;
    SetConcSaveRec(s);
    SetRemoveDuplicatesAutomatically(tt_kwicker, true);
    // Three "cat" lines, of which the last two are the same; every "the"
    // line goes with the stop list.
    WriteFileBytes(PathOf("t.txt"), Ascii("the cat sat on mats. the cat sat on mats. the cat sat on mats.\r\n"));
    auto files = Texts({"t.txt"});
    auto h = NewKwicker(true);
    int32_t converted = 0;
    ASSERT_TRUE(Run(*h, *files, {u"cat", u"the"}, converted));
    EXPECT_EQ(h->fDadezidanceList->Count(), 2);
    // The counters follow the search words in order: "cat" keeps two of its three lines after the
    // duplicate goes, and "the" keeps none. That gives the 100.00 % and 0.00 % in the notes.
    EXPECT_EQ(h->fDadezidanceList->sws_found_counter, (std::vector<int32_t>{2, 0}));
    EXPECT_EQ(h->fSWs->GetHitsFound(0), 2);
    EXPECT_EQ(h->fSWs->GetHitsFound(1), 0);
    EXPECT_EQ(Notes(*h, u"dadezidance lines found"),
              (std::vector<std::u16string>{u"\t2 dadezidance lines found",
                                           u"\t2 dadezidance lines found for 'cat' (100.00 %)",
                                           u"\t0 dadezidance lines found for 'the' (0.00 %)"}));
    // The dadezidance's stop lines, then the collocates' (none at the minima).
    EXPECT_EQ(Notes(*h, u"stop list items found"),
              (std::vector<std::u16string>{u"\t0 stop list items found", u"3 stop list items found"}));
}

TEST_F(KwickerHolder, IdenticalLinesApartInTheirRunAreRemoved) {
    SetRemoveDuplicatesAutomatically(tt_kwicker, true);
    // Same centre and first word to the left, so one run; the two identical
    // lines are not neighbours in it.
    WriteFileBytes(PathOf("t.txt"), Ascii("........ a cat b. ........ a cat c. ........ a cat b. ........\r\n"));
    auto files = Texts({"t.txt"});
    auto h = NewKwicker();
    int32_t converted = 0;
    ASSERT_TRUE(Run(*h, *files, {u"cat"}, converted));
    EXPECT_EQ(h->fDadezidanceList->Count(), 2);
    EXPECT_EQ(h->fDadezidanceList->sws_found_counter, (std::vector<int32_t>{2}));
}

TEST_F(KwickerHolder, MergingTakesTheOtherSearchWordsAndTextsAndRecountsOnce) {
    WriteFileBytes(PathOf("a.txt"), Ascii("one cat zebra\r\n"));
    WriteFileBytes(PathOf("c.txt"), Ascii("cat apple cat kiwi\r\n"));
    auto first = NewKwicker();
    auto second = NewKwicker();
    int32_t converted = 0;
    auto a = Texts({"a.txt"});
    auto c = Texts({"c.txt"});
    // The first holder finds "cat" once in a.txt; the second finds "apple" once in c.txt.
    ASSERT_TRUE(Run(*first, *a, {u"cat"}, converted));
    ASSERT_TRUE(Run(*second, *c, {u"apple"}, converted));
    ASSERT_TRUE(first->MergeWith(second.get(), u"second"));

    ASSERT_EQ(first->fSWs->Count(), 2);
    EXPECT_EQ(first->SearchWord(1), u"apple");
    TDadezidanceList& list = *first->fDadezidanceList;
    ASSERT_EQ(list.Count(), 2);
    // The merged line takes the other holder's search word as number 1 and its text as c.txt,
    // while the first holder's own line still names a.txt.
    EXPECT_EQ(list.Line(1)->fData.base.sw_number, 1);
    EXPECT_EQ(first->fTextFilesWithSearchWord->GetFilename(list.Line(1)->fData.base.filename_num_original - 1, true),
              NameOf("c.txt"));
    EXPECT_EQ(first->fTextFilesWithSearchWord->GetFilename(list.Line(0)->fData.base.filename_num_original - 1, true),
              NameOf("a.txt"));
    EXPECT_FALSE(list.Dud_CNC_Filenames_found);
    EXPECT_EQ(list.sws_found_counter, (std::vector<int32_t>{1, 1}));

    // All lines of c.txt deleted: it joins the texts without hits once,
    // however often the lists are brought up to date.
    list.Remove(1);
    first->CheckBothTextFileListsUptoDate();
    first->CheckBothTextFileListsUptoDate();
    ASSERT_EQ(first->fTextFilesWithoutSearchWord->Count(), 1);
    EXPECT_EQ(first->fTextFilesWithoutSearchWord->GetUnusedFile(0).filename, NameOf("c.txt"));
    const int32_t row_c = first->fTextFilesWithSearchWord->IndexOfAFilename(NameOf("c.txt"));
    ASSERT_GE(row_c, 0);
    // c.txt stays a row of the texts with hits, marked as no longer in the list and with zero
    // hits.
    EXPECT_FALSE(first->fTextFilesWithSearchWord->GetEntryStillInDadezidance(row_c));
    EXPECT_EQ(first->fTextFilesWithSearchWord->GetFileData(row_c).other_data.hits_this_file, 0);
}

TEST_F(KwickerHolder, MergedLinesWhoseTextIsMissingAreDuds) {
    WriteFileBytes(PathOf("a.txt"), Ascii("one cat zebra\r\n"));
    auto first = NewKwicker();
    auto second = NewKwicker();
    int32_t converted = 0;
    auto a = Texts({"a.txt"});
    ASSERT_TRUE(Run(*first, *a, {u"cat"}, converted));
    ASSERT_TRUE(Run(*second, *a, {u"cat"}, converted));
    // With the second holder's text list emptied, its line has no text to map to in the merge.
    second->fTextFilesWithSearchWord->Remove(0);
    ASSERT_TRUE(first->MergeWith(second.get(), u"second"));
    TDadezidanceList& list = *first->fDadezidanceList;
    ASSERT_EQ(list.Count(), 2);
    // The unmapped line gets text number 0 and search word 0, and the list is flagged as having
    // dud names.
    EXPECT_EQ(list.Line(1)->fData.base.filename_num_original, 0);
    EXPECT_EQ(list.Line(1)->fData.base.sw_number, 0);
    EXPECT_TRUE(list.Dud_CNC_Filenames_found);
}

TEST_F(KwickerHolder, ATextIsConvertedOnceWhenTheHostSaysYesAndItsLinesComeFromTheSecondReading) {
    const uint8_t options = GetConvertTextFileOptions();
    SetConvertTextFileOptions(static_cast<uint8_t>(options | 8 | 4));  // ask, and ask each time
    const Bytes marked = Ascii("\xEF\xBB\xBF" "caf\xC3\xA9 cat mouse\r\n");
    WriteFileBytes(PathOf("u.txt"), marked);
    TRecordingPrompts prompts;
    // Two yes answers are ready, but only one prompt is shown, so the text is asked about and
    // converted once.
    prompts.answers = {mrYes, mrYes};
    auto files = Texts({"u.txt"});
    auto h = NewKwicker();
    int32_t converted = 0;
    EXPECT_TRUE(Run(*h, *files, {u"cat"}, converted));
    // The options are restored before the checks, so a failing check cannot leave them changed for
    // later tests.
    SetConvertTextFileOptions(options);
    EXPECT_EQ(converted, 1);
    EXPECT_EQ(prompts.shown.size(), 1u);
    // The untouched bytes are kept beside the converted text, with ".original" added to its name.
    EXPECT_EQ(ReadFileBytes(PathOf("u.txt.original")), marked);
    EXPECT_EQ(WordsAfterHits(*h), (std::vector<std::string>{"mouse@u.txt"}));
    // The byte position checked is the hit's position in the text as read the second time.
    EXPECT_EQ(h->fDadezidanceList->Line(0)->fData.base.byte_position, 12u);
}

TEST_F(KwickerHolder, ThePerTextReportNamesEachTextWithItsWordsAndHits) {
    WriteFileBytes(PathOf("a.txt"), Ascii("one cat zebra\r\n"));
    WriteFileBytes(PathOf("c.txt"), Ascii("cat apple cat kiwi\r\n"));
    WriteFileBytes(PathOf("d.txt"), Ascii("no dog here\r\n"));
    // saved.cnc only needs to exist, so that SavedFilename names a real file.
    WriteFileBytes(PathOf("saved.cnc"), Ascii("x"));
    auto files = Texts({"a.txt", "c.txt", "d.txt"});
    auto h = NewKwicker();
    int32_t converted = 0;
    ASSERT_TRUE(Run(*h, *files, {u"cat"}, converted));
    h->SavedFilename = NameOf("saved.cnc");
    ASSERT_TRUE(h->CopyFilenameDetailsToNotepad(u"", true));
    const std::vector<std::u16string> noted = Notes(*h, u"Statistics List: ");
    ASSERT_EQ(noted.size(), 1u);
    // The report's file name follows the note's prefix, which is 17 characters long.
    const std::u16string name = noted[0].substr(noted[0].find(u"Statistics List: ") + 17);
    TStringList report;
    report.LoadFromFile(name);
    std::vector<std::u16string> lines;
    for (int32_t i = 0; i < report.Count(); ++i) lines.push_back(report[i]);
    // The word and hit counts come from the run: three words and one "hit" for a.txt, four words
    // and two "hits" for c.txt. d.txt, which has no hit, gets only a word count.
    EXPECT_EQ(lines, (std::vector<std::u16string>{
                         u"dadezidancing \"cat\"", u"2 texts contain \"cat\"",
                         u"(1) " + NameOf("a.txt") + u"\t3 words\t1 hit",
                         u"(2) " + NameOf("c.txt") + u"\t4 words\t2 hits", u"1 texts do not contain \"cat\"",
                         u"(1) " + NameOf("d.txt") + u"\t3 words"}));
}

TEST_F(KwickerHolder, SourceTextNumbersAreRepairedFromASavedCopy) {
    WriteFileBytes(PathOf("a.txt"), Ascii("one cat zebra\r\n"));
    WriteFileBytes(PathOf("c.txt"), Ascii("cat apple cat kiwi\r\n"));
    WriteFileBytes(PathOf("d.txt"), Ascii("no dog here\r\n"));
    auto files = Texts({"a.txt", "c.txt", "d.txt"});
    auto h = NewKwicker();
    int32_t converted = 0;
    ASSERT_TRUE(Run(*h, *files, {u"cat"}, converted));
    ASSERT_TRUE(h->SaveToFile(NameOf("good.cnc"), 0, 0, 0));
    // The source-text list loses c.txt and gains a placeholder.
    TKwickerFilenamelist& texts = *h->fTextFilesWithSearchWord;
    // The saved copy, good.cnc, still lists c.txt. The changed list lacks c.txt and holds a copy
    // of row 0 under a name that does not exist.
    texts.Remove(texts.IndexOfAFilename(NameOf("c.txt")));
    TKwickerFilenameEntryRecPlus lost = texts.GetFileData(0);
    lost.base.full_filename = u"lost_filename.txt";
    texts.Add(TKwickerFilenameEntry::CreateCopy(texts, lost));
    texts.EnsureOrderTableAllocated();
    h->fDadezidanceList->Dud_CNC_Filenames_found = true;
    // The report goes beside the saved file.
    h->SavedFilename = NameOf("good.cnc");

    ASSERT_TRUE(h->CopyFilenameDetailsToNotepad(NameOf("good.cnc"), true));
    EXPECT_EQ(texts.IndexOfAFilename(u"lost_filename.txt"), -1);
    EXPECT_GE(texts.IndexOfAFilename(NameOf("c.txt")), 0);
    // Reading good.cnc puts c.txt back, drops the placeholder and clears the dud flag.
    EXPECT_FALSE(h->fDadezidanceList->Dud_CNC_Filenames_found);
    // Lines by byte position, then word number, each naming its text again.
    EXPECT_EQ(WordsAfterHits(*h), (std::vector<std::string>{"apple@c.txt", "zebra@a.txt", "kiwi@c.txt"}));

    // A file that is not there repairs nothing; the recount still runs.
    ASSERT_TRUE(h->CopyFilenameDetailsToNotepad(NameOf("missing.cnc"), true));
    EXPECT_EQ(WordsAfterHits(*h), (std::vector<std::string>{"apple@c.txt", "zebra@a.txt", "kiwi@c.txt"}));
}

TEST_F(KwickerHolder, TogglesFlipTheirOptionAndStoreBothOptionSets) {
    auto h = NewKwicker();
    struct Case {
        int32_t tag;
        bool state;
        bool hides_sentences;
    };
    // The cases share one holder, so the second toggle of 118 turns back off what the first turned
    // on. Only 118 changes whether sentence tags are hidden.
    const Case cases[] = {{118, true, true}, {118, false, false}, {105, false, false}, {100, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(h->ToggleHidetags(c.tag), c.state);
        TConcSettingsRec32 stored;
        GetConcSaveRec(stored);
        EXPECT_EQ(stored.hideOptions.Contains(hide_sentence_tags), c.hides_sentences);
        EXPECT_EQ(GetMenuItemChecked(c.tag), c.state);
    }
    // Turning sentence-only display on also stores the option to hide tag-file tags. The second
    // call turns sentence-only off and answers false.
    EXPECT_TRUE(h->ToggleSentenceOnly(conc_sentence_only));
    TConcSettingsRec32 stored;
    GetConcSaveRec(stored);
    EXPECT_TRUE(stored.conc_display_setting.Contains(conc_sentence_only));
    EXPECT_TRUE(stored.conc_display_setting.Contains(conc_hide_tag_file_tags));
    EXPECT_FALSE(h->ToggleSentenceOnly(conc_sentence_only));
}

TEST_F(KwickerHolder, SamplingDrawsFromTheGivenGenerator) {
    SetRandomising(true);
    SetRandomRange(2);
    WriteFileBytes(PathOf("t.txt"), Ascii("cat a cat b cat c cat d cat e\r\n"));
    auto files = Texts({"t.txt"});
    auto h = NewKwicker();
    int32_t draws = 0;
    // The generator is called once per hit with the set range. Here it returns 0, 1, 0, 1, 0 over
    // the five hits.
    h->Random = [&draws](uint32_t range) {
        EXPECT_EQ(range, 2u);
        return static_cast<uint32_t>(draws++ % 2);  // keeps every other hit
    };
    int32_t converted = 0;
    ASSERT_TRUE(Run(*h, *files, {u"cat"}, converted));
    SetRandomising(false);
    // Five draws for the five "cat" hits. The kept lines are sorted before the check, so only
    // which hits survive is tested, not their order.
    EXPECT_EQ(draws, 5);
    std::vector<std::string> words = WordsAfterHits(*h);
    std::sort(words.begin(), words.end());
    EXPECT_EQ(words, (std::vector<std::string>{"a@t.txt", "c@t.txt", "e@t.txt"}));
}

TEST_F(KwickerHolder, NoTextsAnswersFalseWithTheProblemMessage) {
    // No names give an empty chosen set.
    auto files = Texts({});
    auto h = NewKwicker();
    int32_t converted = 0;
    EXPECT_FALSE(Run(*h, *files, {u"cat"}, converted));
    ASSERT_NE(GlobalProgress, nullptr);
    // The progress message names the list type, followed by " in ".
    EXPECT_EQ(GlobalProgress->LongMessage(), u"problem making " + list_type_as_string[lt_dadezidance_list] + u" in ");
    EXPECT_EQ(h->fDadezidanceList->Count(), 0);
    EXPECT_FALSE(Global_Busy_Dont_Show_Data);
}

}  // namespace
}  // namespace cv
