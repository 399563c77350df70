// The whole-dadezidance holder, less common roads: a reference word list
// loaded from a saved word list, the texts with hits handed back as chosen
// texts, and a batch saving one result per text with hits.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "corpus/input/batch_procs.h"
#include "dadezidance/kwicker_base_holder.h"
#include "runtime/records/wdef.h"
#include "tests/dadezidance/kwicker_holder_fixture.h"
#include "tests/wordlists/word_list_holder_support.h"

namespace cv {
namespace {

namespace fs = std::filesystem;
using testing_support::Ascii;
using testing_support::KwickerHolder;
using testing_support::WriteFileBytes;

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
        current_tool_var = tt_kwicker;
        ASSERT_TRUE(saved);
    }
    WriteFileBytes(PathOf("bad.lst"), Ascii("not a word list"));
    struct Case {
        const char* file;
        bool loaded;
    };
    const Case cases[] = {{"ref.lst", true}, {"bad.lst", false}, {"missing.lst", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto h = NewKwicker();
        // A list loaded before is dropped when the next one fails.
        if (!c.loaded) {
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
    const Case cases[] = {
        {nullptr, true, {NameOf("a.txt"), NameOf("c.txt")}},
        {"c.txt", false, {NameOf("a.txt")}},
        {"a.txt", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.removed ? c.removed : "none");
        if (c.removed) fs::remove(PathOf(c.removed));
        TSharedChosenFilesClass chosen(false, TNotifyEvent{}, tt_kwicker);
        ASSERT_TRUE(chosen.ToolAddAFile(NameOf("b.txt")));
        EXPECT_EQ(h->CopyFilenamesToChosenTexts(chosen), c.all);
        std::vector<std::u16string> names;
        for (int32_t i = 0; i < chosen.FileCount(); ++i) {
            const TChosenFileDetailsFullRec d = chosen.GetFullFileDetails(i);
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
    const TBatchProceduresRec saved = BatchProcedures;
    BatchProcedures = TBatchProceduresRec{};
    BatchProcedures.BatchRootFolder = NameOf("out");
    std::vector<int32_t> progress;
    BatchProcedures.OnProgressing = [&progress](int32_t n) { progress.push_back(n); };
    auto files = Texts({"a.txt", "b.txt", "c.txt"});
    auto h = NewKwicker();
    TSearchWordItems items(TIgnore_tag_type{}, 0x0409, false);
    TIntegerDynArray added;
    items.AddedSearchWords(u"cat", added);
    int32_t converted = 0;
    const bool made = h->MakeDadezidance(*files, items, {}, {}, nullptr, nullptr, nullptr, 0, converted,
                                         lt_dadezidance_list, one_batchfile_holding_individual_data, false);
    const std::vector<std::u16string> results = BatchProcedures.BatchSavedResults;
    const int32_t counted = BatchProcedures.files_saved;
    BatchProcedures = saved;
    Global_batch_mode = simple_list;
    ASSERT_TRUE(made);
    EXPECT_EQ(h->fDadezidanceList->Count(), 0);
    EXPECT_EQ(results, (std::vector<std::u16string>{NameOf("out/a.cnc"), NameOf("out/c.cnc")}));
    EXPECT_FALSE(fs::exists(PathOf("out/b.cnc")));
    // Results are numbered by the batch's count of saved results, so the
    // text without hits between them leaves no gap.
    EXPECT_EQ(counted, 2);
    EXPECT_EQ(progress, (std::vector<int32_t>{1, 2}));
    // Each result holds the lines of its own text only, and its number.
    struct Expected {
        const char* file;
        std::vector<std::string> lines;
        std::u16string number;
    };
    const Expected expected[] = {{"out/a.cnc", {"@a.txt"}, u"# 1"},
                                 {"out/c.cnc", {"and@c.txt", "@c.txt"}, u"# 2"}};
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.file);
        auto loaded = NewKwicker();
        ASSERT_TRUE(loaded->ReadWholeFromFile(NameOf(e.file), tt_kwicker));
        EXPECT_EQ(WordsAfterHits(*loaded), e.lines);
        ASSERT_GE(loaded->fNotes->Count(), 2);
        EXPECT_EQ((*loaded->fNotes)[1], e.number);
    }
}

}  // namespace
}  // namespace cv
