// The detailed consistency run: saved word lists (plain, zipped, of another
// language, damaged) compared word by word, and the result saved and read
// back as a results file.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "corpus/results/GridHeadingsU.h"
#include "platform/vcl/DateUtils.h"
#include "platform/zip/ZipArchive.h"
#include "runtime/files/zip_utils.h"
#include "runtime/records/wdef.h"
#include "tests/support/temp_folder.h"
#include "tests/wordlists/word_list_holder_support.h"
#include "wordlists/holder/WordlistHolder.h"

namespace cv {
namespace {

using testing_support::Ascii;
using testing_support::WriteFileBytes;

// A list row reduced to its word and its per-list frequencies. The defaulted == lets whole tables
// be compared with EXPECT_EQ.
struct TRow {
    std::string word;
    std::vector<int32_t> freqs;
    bool operator==(const TRow&) const = default;
};

// Reads each word through GetAWordAsString and turns each UTF-16 unit into one char, so only ASCII
// words come out intact.
std::vector<TRow> RowsOf(TDetailedConsistencyList& list) {
    std::vector<TRow> out;
    for (int32_t i = 0; i < list.Count(); ++i) {
        TDetailedConsistencyEntry* e = list.Entry(i);
        const std::u16string w = e->GetAWordAsString(i, 1, true);
        out.push_back({std::string(w.begin(), w.end()), e->data.freqs});
    }
    return out;
}

// One expected relation row: the two list names, each list's count of word types, the types they
// share, and the relation.
struct TPair {
    std::string first, second;
    int32_t first_total, second_total, matches;
    float relation;
};

// Asserts the count first so the loop never indexes past pairs. SCOPED_TRACE labels any failure
// with its row number.
void ExpectPairs(TDetailedConsistencyRelationsList& rel, const std::vector<TPair>& pairs) {
    ASSERT_EQ(rel.Count(), static_cast<int32_t>(pairs.size()));
    for (int32_t i = 0; i < rel.Count(); ++i) {
        const TInterFileRelation& d = rel.Entry(i)->dcr_data;
        const TPair& p = pairs[static_cast<size_t>(i)];
        SCOPED_TRACE(i);
        EXPECT_EQ(d.file1_name, std::u16string(p.first.begin(), p.first.end()));
        EXPECT_EQ(d.file2_name, std::u16string(p.second.begin(), p.second.end()));
        EXPECT_EQ(d.file1_Total, p.first_total);
        EXPECT_EQ(d.file2_total, p.second_total);
        EXPECT_EQ(d.word_type_matches, p.matches);
        EXPECT_FLOAT_EQ(d.relation, p.relation);
    }
}

class ConsistencyRunTest : public testing_support::WordListHolderFixture {
protected:
    // A word list of one text saved as name; lcid the language it records.
    void SaveList(const std::string& name, const std::string& text, uint32_t lcid = 0x0409) {
        WriteFileBytes(PathOf(name + ".txt"), Ascii(text));
        auto files = Files({name + ".txt"});
        auto h = NewHolder();
        int32_t conversions = 0;
        ASSERT_TRUE(h->MakeWordlist(*files, simple_list, conversions, lt_word_list));
        // The language record is read, changed and written back, so that only the lcid differs
        // from what the holder made.
        fixed_lang_details_rec32 language = h->TextSettings_Language();
        language.lcid = lcid;
        h->SetTextSettings_Language(language);
        ASSERT_TRUE(h->SaveToFile(NameOf(name + ".lst"), 0, 0, 0));
    }
};

// Five inputs: a and b share a language, c records another lcid, junk is not a list and missing
// does not exist. Only c is reported as a dud.
TEST_F(ConsistencyRunTest, ListsOfOneLanguageAreComparedAnotherIsRejected) {
    SaveList("a", "the cat the\r\n");
    SaveList("b", "cat sat\r\n");
    SaveList("c", "le chat\r\n", 0x040C);
    WriteFileBytes(PathOf("junk.lst"), Ascii("not a word list at all, not at all"));
    auto h = NewHolder();
    ASSERT_TRUE(h->MakeDetailedConsistencyList(
        {NameOf("a.lst"), NameOf("junk.lst"), NameOf("missing.lst"), NameOf("b.lst"), NameOf("c.lst")}));
    TDetailedConsistencyList& list = *h->fDetailedConsistencyList;
    EXPECT_EQ(h->MainFile.ListType, lt_detailed_consistency_list);
    ASSERT_EQ(list.dudfiles->Count(), 1);
    EXPECT_EQ((*list.dudfiles)[0], NameOf("c.lst"));
    // Four lists counted, two read: only those two have columns and a pair.
    EXPECT_EQ(list.DetConsistSettings.BasedOnNFiles, 2);
    EXPECT_EQ(global_DetailedConsistency_files, 2);
    // a gives THE 2 and CAT 1; b gives CAT 1 and SAT 1. Rows are sorted by word, and the columns
    // are in input order a, b.
    EXPECT_EQ(RowsOf(list), (std::vector<TRow>{{"CAT", {1, 1}}, {"SAT", {0, 1}}, {"THE", {2, 0}}}));
    // Each list has 2 types and they share CAT, so 2·1/(2+2) = 0.5.
    ExpectPairs(list.Relations(), {{"a.lst", "b.lst", 2, 2, 1, 0.5f}});
    // The per-list columns begin at heading 6, each named by its list without the extension.
    EXPECT_EQ(list.GridHeadings()->GetHeadingText(6), u"a");
    EXPECT_EQ(list.GridHeadings()->GetHeadingText(7), u"b");
    EXPECT_EQ(h->WordlistCounts.entries_count, 4);
    EXPECT_EQ(h->TotalTextsToProcess(), 5);
    // Only the prefix is compared; the eight characters after it depend on the clock.
    const std::u16string suggested = NameOf("consistency(5_files)");
    EXPECT_EQ(h->SuggestedFilename.substr(0, suggested.size()), suggested);
    EXPECT_EQ(h->SuggestedFilename.size(), suggested.size() + 8);  // ddmmhhnn
}

// When no input can be read, the run returns false and the list stays empty.
TEST_F(ConsistencyRunTest, NothingReadGivesFalse) {
    WriteFileBytes(PathOf("junk.lst"), Ascii("xx"));
    auto h = NewHolder();
    EXPECT_FALSE(h->MakeDetailedConsistencyList({NameOf("junk.lst"), NameOf("missing.lst")}));
    EXPECT_EQ(h->fDetailedConsistencyList->Count(), 0);
}

// empty.lst counts as an archive entry but gives no column. x3 is stored first and inside a
// folder, yet it still becomes the third column.
TEST_F(ConsistencyRunTest, ZipOfThreeListsGivesThreeColumnsAndSavesAsAResultsFile) {
    SaveList("x3", "dog\r\n");
    SaveList("x1", "the cat the\r\n");
    SaveList("x2", "cat sat the\r\n");
    WriteFileBytes(PathOf("empty.lst"), {});
    {
        TZipArchive zip(NameOf("lists.zip"), zmCreate);
        // Stored out of order and in a folder: read in the order of the short names.
        zip.AddFromFile(NameOf("x3.lst"), u"sub/x3.lst");
        zip.AddFromFile(NameOf("x2.lst"), u"x2.lst");
        zip.AddFromFile(NameOf("x1.lst"), u"x1.lst");
        zip.AddFromFile(NameOf("empty.lst"), u"empty.lst");
        zip.Close();
    }
    auto h = NewHolder();
    ASSERT_TRUE(h->MakeDetailedConsistencyList({NameOf("lists.zip")}));
    TDetailedConsistencyList& list = *h->fDetailedConsistencyList;
    EXPECT_EQ(list.DetConsistSettings.BasedOnNFiles, 3);
    // DOG occurs only in x3, so only the third column is set.
    EXPECT_EQ(RowsOf(list), (std::vector<TRow>{{"CAT", {1, 1, 0}},
                                               {"DOG", {0, 0, 1}},
                                               {"SAT", {0, 1, 0}},
                                               {"THE", {2, 1, 0}}}));
    // x1 and x2 share THE and CAT: 2·2/(2+3) = 0.8. x3 shares nothing with either list, so its
    // relations are 0.
    ExpectPairs(list.Relations(), {{"x1.lst", "x2.lst", 2, 3, 2, 0.8f},
                                   {"x1.lst", "x3.lst", 2, 1, 0, 0.0f},
                                   {"x2.lst", "x3.lst", 3, 1, 0, 0.0f}});
    EXPECT_EQ(list.GridHeadings()->GetHeadingText(6), u"x1");
    EXPECT_EQ(list.GridHeadings()->GetHeadingText(8), u"x3");
    const std::u16string suggested = NameOf("consistency(4_files)");  // the archive's entries
    EXPECT_EQ(h->SuggestedFilename.substr(0, suggested.size()), suggested);

    // Saving and reading back as a word list must restore the list type, every row and all three
    // relations.
    ASSERT_TRUE(h->SaveToFile(NameOf("result.lst"), 0, 0, 0));
    auto back = NewHolder();
    ASSERT_TRUE(back->ReadWholeFromFile(NameOf("result.lst"), tt_wordlist));
    EXPECT_EQ(back->MainFile.ListType, lt_detailed_consistency_list);
    EXPECT_EQ(RowsOf(*back->fDetailedConsistencyList), RowsOf(list));
    EXPECT_EQ(back->fDetailedConsistencyList->Relations().Count(), 3);
}

// x3 is a copy of x1, so its size equals the limit and it is read. x2 is larger, so it is skipped.
TEST_F(ConsistencyRunTest, AZipEntryAboveTheLimitIsSkipped) {
    SaveList("x1", "the cat\r\n");
    SaveList("x2", "the cat sat on the mat\r\n");
    {
        TZipArchive zip(NameOf("lists.zip"), zmCreate);
        zip.AddFromFile(NameOf("x1.lst"), u"x1.lst");
        zip.AddFromFile(NameOf("x2.lst"), u"x2.lst");
        zip.AddFromFile(NameOf("x1.lst"), u"x3.lst");
        zip.Close();
    }
    const int64_t saved_limit = max_zip_text_entry_bytes;
    max_zip_text_entry_bytes = static_cast<int64_t>(std::filesystem::file_size(PathOf("x1.lst")));
    auto h = NewHolder();
    const bool ok = h->MakeDetailedConsistencyList({NameOf("lists.zip")});
    // The global is restored before the ASSERT, so a failed assertion cannot leave the lowered
    // limit in place for later tests.
    max_zip_text_entry_bytes = saved_limit;
    ASSERT_TRUE(ok);
    TDetailedConsistencyList& list = *h->fDetailedConsistencyList;
    EXPECT_EQ(list.DetConsistSettings.BasedOnNFiles, 2);
    EXPECT_EQ(RowsOf(list), (std::vector<TRow>{{"CAT", {1, 1}}, {"THE", {1, 1}}}));
    // Identical lists: 2·2/(2+2) = 1.0.
    ExpectPairs(list.Relations(), {{"x1.lst", "x3.lst", 2, 2, 2, 1.0f}});
}

}  // namespace
}  // namespace cv
