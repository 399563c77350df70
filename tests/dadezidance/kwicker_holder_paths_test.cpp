// The whole-dadezidance holder, less common roads: a reference word list
// loaded from a saved word list, the texts with hits handed back as chosen
// texts, a batch saving one result per text with hits, the tags of a tag
// handler kept with the results, and the collocates' stop list.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "corpus/input/TagHandlingGeneral.h"
#include "corpus/input/batch_procs.h"
#include "dadezidance/kwicker_base_holder.h"
#include "runtime/records/wdef.h"
#include "suite/lemmatiser/CV7CorvaneLemmatiser.h"
#include "suite/tokenpool/TOKENPOOL7_colours.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"
#include "tests/support/temp_folder.h"
#include "tests/dadezidance/kwicker_holder_fixture.h"
#include "tests/wordlists/word_list_holder_support.h"

namespace cv {
namespace {

namespace fs = std::filesystem;
using testing_support::Ascii;
using testing_support::KwickerHolder;
using testing_support::WriteFileBytes;

// The empty subclass gives these tests their own suite name while they share the KwickerHolder
// setup.
class KwickerHolderPaths : public KwickerHolder {};

TEST_F(KwickerHolderPaths, ReferenceWordListFromASavedWordList) {
    WriteFileBytes(PathOf("ref.txt"), Ascii("the cat and the dog and the zebra\r\n"));
    {
        // Saved by the word-list tool.
        current_tool_var = tt_wordlist;
        auto files = std::make_unique<TSharedChosenFilesClass>(false, TNotifyEvent{}, tt_wordlist);
        ASSERT_TRUE(files->ToolAddAFile(NameOf("ref.txt")));
        auto words = std::make_unique<T_WholeWordlistHolder>(lt_word_list, TGetCentreOfMainFormEvent{},
                                                             TOnMainListEntriesKnown{}, TOnFileInformation{}, false,
                                                             false, nullptr, nullptr);
        int32_t conversions = 0;
        ASSERT_TRUE(words->MakeWordlist(*files, simple_list, conversions, lt_word_list));
        const bool saved = words->SaveToFile(NameOf("ref.lst"), 0, 0, 0);
        // The tool is switched back before the save is checked, so a failed save does not leave
        // the rest of the test or TearDown running as the word-list tool.
        current_tool_var = tt_kwicker;
        ASSERT_TRUE(saved);
    }
    WriteFileBytes(PathOf("bad.lst"), Ascii("not a word list"));
    struct Case {
        const char* file;
        bool loaded;
    };
    // The three cases are the saved list, a file whose content is not a word list, and a file that
    // does not exist.
    const Case cases[] = {{"ref.lst", true}, {"bad.lst", false}, {"missing.lst", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto h = NewKwicker();
        // A list loaded before is dropped when the next one fails.
        if (!c.loaded) {
            // The good list is loaded first, so a failing case shows that the failure clears
            // fReferenceCorpusWordlist rather than it simply never having been set.
            ASSERT_TRUE(h->LoadedAReferenceCorpusWordlist(NameOf("ref.lst")));
        }
        EXPECT_EQ(h->LoadedAReferenceCorpusWordlist(NameOf(c.file)), c.loaded);
        if (!c.loaded) {
            EXPECT_EQ(h->fReferenceCorpusWordlist, nullptr);
            continue;
        }
        ASSERT_NE(h->fReferenceCorpusWordlist, nullptr);
        EXPECT_EQ(h->ReferenceCorpusWordlistFilename, NameOf(c.file));
        // Sorted alphabetically: and, cat, dog, the, zebra.
        TCVWordList& list = *h->fReferenceCorpusWordlist->fWLWords;
        std::vector<std::string> rows = testing_support::RowsOf(list);
        ASSERT_EQ(rows.size(), 5u);
        // Each row must be strictly less than the next, so the rows are sorted and have no
        // repeats. The eight words of ref.txt, which has "the" three times and "and" twice,
        // collapse to five rows.
        for (size_t i = 1; i < rows.size(); ++i) EXPECT_LT(rows[i - 1], rows[i]);
    }
}

TEST_F(KwickerHolderPaths, TextsWithHitsBecomeTheChosenTexts) {
    WriteFileBytes(PathOf("a.txt"), Ascii("one cat\r\n"));
    WriteFileBytes(PathOf("b.txt"), Ascii("no dog here\r\n"));
    WriteFileBytes(PathOf("c.txt"), Ascii("a cat again\r\n"));
    auto files = Texts({"a.txt", "b.txt", "c.txt"});
    auto h = NewKwicker();
    int32_t converted = 0;
    ASSERT_TRUE(Run(*h, *files, {u"cat"}, converted));
    struct Case {
        const char* removed;  // before the copy; nullptr: none
        bool all;
        std::vector<std::u16string> chosen;
    };
    // The cases share one holder and the deletions add up. First nothing is removed and both texts
    // with hits are copied. Then c.txt is deleted and only a.txt remains. Then a.txt goes too and
    // nothing is copied. b.txt has no hit, so it is never among them.
    const Case cases[] = {
        {nullptr, true, {NameOf("a.txt"), NameOf("c.txt")}},
        {"c.txt", false, {NameOf("a.txt")}},
        {"a.txt", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.removed ? c.removed : "none");
        if (c.removed) fs::remove(PathOf(c.removed));
        // Each case starts from a fresh set holding b.txt. The expected names never include b.txt,
        // so the copy replaces what the set held before.
        TSharedChosenFilesClass chosen(false, TNotifyEvent{}, tt_kwicker);
        ASSERT_TRUE(chosen.ToolAddAFile(NameOf("b.txt")));
        // The copy answers true only in the first case, where every text with hits still exists on
        // disk.
        EXPECT_EQ(h->CopyFilenamesToChosenTexts(chosen), c.all);
        std::vector<std::u16string> names;
        for (int32_t i = 0; i < chosen.FileCount(); ++i) {
            const TChosenFileDetailsFullRec d = chosen.GetFullFileDetails(i);
            // The full name is rebuilt from the folder and the short name so it can be compared
            // with NameOf.
            names.push_back(FolderWithDelimiter(d.Path) + d.basics.ShortFileName);
        }
        EXPECT_EQ(names, c.chosen);
    }
}

TEST_F(KwickerHolderPaths, BatchSavesOneResultPerTextWithHits) {
    fs::create_directories(PathOf("out"));
    WriteFileBytes(PathOf("a.txt"), Ascii("one cat\r\n"));
    WriteFileBytes(PathOf("b.txt"), Ascii("no dog here\r\n"));
    WriteFileBytes(PathOf("c.txt"), Ascii("a cat and a cat\r\n"));
    // The global batch record is saved, replaced by a fresh one and restored before any ASSERT.
    // That way a failure cannot leave these batch settings in place for later tests.
    const TBatchProceduresRec saved = BatchProcedures;
    BatchProcedures = TBatchProceduresRec{};
    BatchProcedures.BatchRootFolder = NameOf("out");
    std::vector<int32_t> progress;
    // The callback records every value the batch reports, in order.
    BatchProcedures.OnProgressing = [&progress](int32_t n) { progress.push_back(n); };
    auto files = Texts({"a.txt", "b.txt", "c.txt"});
    auto h = NewKwicker();
    TSearchWordItems items(TIgnore_tag_type{}, 0x0409, false);
    TIntegerDynArray added;
    items.AddedSearchWords(u"cat", added);
    int32_t converted = 0;
    // This run passes one_batchfile_holding_individual_data where Run passes 0.
    const bool made = h->MakeDadezidance(*files, items, {}, {}, nullptr, nullptr, nullptr, 0, converted,
                                         lt_dadezidance_list, one_batchfile_holding_individual_data, false);
    const std::vector<std::u16string> results = BatchProcedures.BatchSavedResults;
    const int32_t counted = BatchProcedures.files_saved;
    BatchProcedures = saved;
    // Global_batch_mode is also set back to simple_list after the run.
    Global_batch_mode = simple_list;
    ASSERT_TRUE(made);
    // The holder's own list is empty afterwards; the lines are in the per-text results instead.
    EXPECT_EQ(h->fDadezidanceList->Count(), 0);
    // Each result is named after its text, with the .cnc extension, in the batch root folder.
    EXPECT_EQ(results, (std::vector<std::u16string>{NameOf("out/a.cnc"), NameOf("out/c.cnc")}));
    EXPECT_FALSE(fs::exists(PathOf("out/b.cnc")));
    // Results are numbered by the batch's count of saved results, so the
    // text without hits between them leaves no gap.
    EXPECT_EQ(counted, 2);
    // Progress is reported once per saved result, with the running count 1 and then 2.
    EXPECT_EQ(progress, (std::vector<int32_t>{1, 2}));
    // Each result holds the lines of its own text only, and its number.
    struct Expected {
        const char* file;
        std::vector<std::string> lines;
        std::u16string number;
    };
    // In c.txt, "a cat and a cat", the first hit is followed by "and" and the second hit has
    // nothing after it. In a.txt, "one cat", there is also nothing after the hit.
    const Expected expected[] = {{"out/a.cnc", {"@a.txt"}, u"# 1"},
                                 {"out/c.cnc", {"and@c.txt", "@c.txt"}, u"# 2"}};
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.file);
        auto loaded = NewKwicker();
        ASSERT_TRUE(loaded->ReadWholeFromFile(NameOf(e.file), tt_kwicker));
        EXPECT_EQ(WordsAfterHits(*loaded), e.lines);
        ASSERT_GE(loaded->fNotes->Count(), 2);
        // The second note of each result holds its number in the batch.
        EXPECT_EQ((*loaded->fNotes)[1], e.number);
    }
}

TEST_F(KwickerHolderPaths, TagHandlerTagsAreSavedWithTheResultsAndReadBack) {
    TMyCanvasColourRecAndTypeface defaults;
    GetWordHandlingColourRecAndTypefaceDEFAULT(GetTMSOfficeStyle(), wh_tags, defaults);
    // The default foreground of the tag styling is used for every tag except "<i>". So the second
    // case has one tag with its own colour, and the first case has none.
    const int32_t text = static_cast<int32_t>(defaults.colourset.colours[tct_text]);
    const int32_t background = static_cast<int32_t>(defaults.colourset.colours[tct_background]);
    struct Tag {
        const char16_t* tag;
        TTag_OnOffUnique type;
        bool string_only;
        bool media;
        int32_t foreground;
    };
    struct Case {
        const char* what;
        std::vector<Tag> tags;
        bool colour, media;
        std::u16string on, off;  // the last tags marked for tag-string-only display
    };
    // In the second case, "<b>", "</b>" and "<i>" are marked for string-only display. The last
    // marked on-tag in array order is "<i>", which displaces "<b>". "</b>" is the only marked
    // off-tag.
    const Case cases[] = {
        {"plain", {{u"<s>", on_tag, false, false, text}, {u"</s>", off_tag, false, false, text}}, false, false,
         u"", u""},
        {"marked, coloured, media",
         {{u"<b>", on_tag, true, false, text},
          {u"</b>", off_tag, true, false, text},
          {u"<i>", on_tag, true, false, 0x0000FF},
          {u"<play>", on_tag, false, true, text}},
         true, true, u"<i>", u"</b>"},
    };
    WriteFileBytes(PathOf("a.txt"), Ascii("one cat\r\n"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TKwickerTextTagHandler handler(0x0409, 1252);
        for (const Tag& t : c.tags) {
            TextTagRec rec;
            rec.FromSwapFile.tag = t.tag;
            rec.FromSwapFile.tag_type = t.type;
            rec.FromSwapFile.added.isTagForTagStringOnlyDisplay = t.string_only;
            rec.FromSwapFile.isMediaTag = t.media;
            rec.FromSwapFile.foreground_colour = t.foreground;
            rec.FromSwapFile.background_colour = background;
            handler.ArrayOfTagfileTags.push_back(rec);
        }
        auto h = NewKwicker();
        // TryToUpdateTags answers false while TextTagHandler is unset.
        EXPECT_FALSE(h->TryToUpdateTags());  // no handler yet
        h->TextTagHandler = &handler;
        auto files = Texts({"a.txt"});
        int32_t converted = 0;
        ASSERT_TRUE(Run(*h, *files, {u"cat"}, converted));
        // A fresh copy replaces whatever was saved before.
        h->fArrayOfSavedTags.push_back({});
        ASSERT_TRUE(h->TryToUpdateTags());
        ASSERT_TRUE(h->SaveToFile(NameOf("tags.cnc"), 0, 0, 0));
        auto loaded = NewKwicker();
        ASSERT_TRUE(loaded->ReadWholeFromFile(NameOf("tags.cnc"), tt_kwicker));
        // The same checks run on the holder that copied the tags and on one read back from the
        // saved file. This shows that saving and reading keep each tag's order, type, foreground
        // and media flag, as well as the list's string-only tags.
        for (T_WholeKwickerHolder* k : {h.get(), loaded.get()}) {
            SCOPED_TRACE(k == h.get() ? "copied" : "read back");
            ASSERT_EQ(k->fArrayOfSavedTags.size(), c.tags.size());
            for (size_t i = 0; i < c.tags.size(); ++i) {
                const TVisibleTagRec& v = k->fArrayOfSavedTags[i];
                EXPECT_EQ(v.stored.tag, c.tags[i].tag) << i;
                EXPECT_EQ(v.stored.tag_type, c.tags[i].type) << i;
                EXPECT_EQ(v.stored.foreground_colour, c.tags[i].foreground) << i;
                EXPECT_EQ(v.stored.isMediaTag, c.tags[i].media) << i;
                EXPECT_FALSE(v.sem_colorir) << i;
            }
            // The flags follow the tags: only the case with a foreground other than the default
            // has colour tags, and only the case with "<play>" has media tags.
            EXPECT_EQ(k->DataHasColourTags, c.colour);
            EXPECT_EQ(k->HasMediaTags, c.media);
            EXPECT_EQ(k->fDadezidanceList->tag_string_only_on, c.on);
            EXPECT_EQ(k->fDadezidanceList->tag_string_only_off, c.off);
        }
        // The run's own copy was noted.
        EXPECT_NE(h->MainNotes().Text().find(Format(u"%d tags handled", {static_cast<int32_t>(c.tags.size())})),
                  std::u16string::npos);
    }
}

TEST_F(KwickerHolderPaths, CollocateStopListLoadsOnceWhenWanted) {
    WriteFileBytes(PathOf("stop.txt"), testing_support::MarkedUtf16Bytes(u"the\r\nof\r\n", false));
    struct Case {
        const char* what;
        bool wanted;
        const char* file;
        bool already_loaded;
        bool loaded_after;
        bool found;  // "the" is a stop word afterwards
    };
    const Case cases[] = {
        {"not wanted", false, "stop.txt", false, false, false},
        {"wanted", true, "stop.txt", false, true, true},
        {"loaded before: not read again", true, "stop.txt", true, true, false},
        {"missing file", true, "missing.txt", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Finalising and re-initialising the lemmatiser empties any stop list left by the previous
        // case, so found reflects only what this case loads.
        CV7CorvaneLemmatiser_finalization();
        CV7CorvaneLemmatiser_initialization();
        Global_stopLemmaMatchLoaded[as_stop] = c.already_loaded;
        SetLemmaMatchStopWanted(tt_kwicker, as_stop, c.wanted);
        SetLemmaMatchStopFilename(tt_kwicker, as_stop, NameOf(c.file));
        auto h = NewKwicker();
        // The flag starts opposite to wanted, so the later check shows that LoadCollocateStopList
        // overwrites it with the wanted setting.
        h->fSettings.collocates_use_stoplist = !c.wanted;
        // When the list is already marked loaded, the file is not read, so "the" is not found even
        // though the loaded flag stays true. A missing file leaves the flag false.
        h->LoadCollocateStopList();
        EXPECT_EQ(h->fSettings.collocates_use_stoplist, c.wanted);
        EXPECT_EQ(Global_stopLemmaMatchLoaded[as_stop], c.loaded_after);
        EXPECT_EQ(FoundInTheList(tt_kwicker, u"the", as_stop) != nullptr, c.found);
    }
    // The stop-list globals are reset so later tests do not start with as_stop loaded or wanted.
    Global_stopLemmaMatchLoaded[as_stop] = false;
    SetLemmaMatchStopWanted(tt_kwicker, as_stop, false);
}

}  // namespace
}  // namespace cv
