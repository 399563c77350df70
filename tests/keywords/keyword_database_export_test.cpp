// The key-words database's text export: exact bytes of the file.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "corpus/results/stats_unit.h"
#include "keywords/keyword_database.h"
#include "keywords/keyword_database_export.h"
#include "runtime/identity/myKpSmall.h"
#include "tests/support/temp_folder.h"

namespace cv {
namespace {

using testing_support::MarkedUtf16Bytes;
using testing_support::ReadFileBytes;

// Each test works in its own temporary folder, reached through NameOf and PathOf, and owns one
// statistics list plus one database built on it.
class KWDBTextExport : public testing_support::TempFolderTest {
protected:
    KWDBTextExport() : TempFolderTest("kwdb_export_") {}
    void TearDown() override {
        // Resetting panic_mode here keeps the stop set in MismatchedArraysAndStop from cutting
        // short the exports of later tests.
        panic_mode = panic_no_panic;
        TempFolderTest::TearDown();
    }

    struct Row {
        std::u16string word;
        std::vector<int32_t> texts, freqs;
    };
    // Texts are added to the statistics list in the given order, so their 1-based numbers follow
    // that order; frequencies are not checked against the texts, which lets a row carry mismatched
    // arrays.
    void Fill(const std::vector<std::u16string>& texts, const std::vector<Row>& rows) {
        for (const auto& name : texts) {
            TOne_text_stats_rec rec;
            rec.filename = name;
            stats->AddEntry(rec);
        }
        for (const Row& r : rows) {
            auto* e = new TKWDBEntry(db.get(), true);
            e->data.base_word_entry_number = db->BaseWords.Add(r.word);
            e->data.n_files = static_cast<int32_t>(r.texts.size());
            e->KWDB_file_numbers_1Based = r.texts;
            e->KW_freqs_0Based = r.freqs;
            db->Add(e);
        }
    }

    TCVListPtr<TCVStatsList> stats = CreateList<TCVStatsList>();
    // The database is made with the statistics list, so stats must stay declared first: members
    // are initialised in declaration order.
    TCVListPtr<TKWDBList> db = CreateList<TKWDBList>(nullptr, stats.get());
};

TEST_F(KWDBTextExport, TwoTextsThreeWordsOneWithoutTexts) {
    Fill({u"/c/a.txt", u"/d/b.txt"},
         {{u"apple", {1, 2}, {4, 6}}, {u"pear", {}, {}}, {u"plum", {2}, {1}}});
    ASSERT_TRUE(ExportAsText(*db, NameOf("db.txt")));
    // A texts block numbered from 1 and the word list come first, then each word with a line of
    // "text (frequency)" pairs; pear, with no texts, gets a line holding only a tab.
    const std::u16string expected =
        u"texts\r\n"
        u"\ttext  (1) /c/a.txt\r\n"
        u"\ttext  (2) /d/b.txt\r\n"
        u"\r\n"
        u"Keywords Database\r\n"
        u"3 words\r\n"
        u"\tword 1 = apple\r\n"
        u"\tword 2 = pear\r\n"
        u"\tword 3 = plum\r\n"
        u"\r\n"
        u"3 words: text file (frequency)\r\n"
        u"apple\r\n"
        u"\t\t1 (4)\t2 (6)\r\n"
        u"pear\r\n"
        u"\t\r\n"
        u"plum\r\n"
        u"\t\t2 (1)\r\n";
    // The file is compared byte for byte with what MarkedUtf16Bytes gives for the expected text.
    EXPECT_EQ(ReadFileBytes(PathOf("db.txt")), MarkedUtf16Bytes(expected, false));
}

TEST_F(KWDBTextExport, EmptyDatabase) {
    // With no texts and no rows, only the headers remain, with counts of 0.
    ASSERT_TRUE(ExportAsText(*db, NameOf("db.txt")));
    EXPECT_EQ(ReadFileBytes(PathOf("db.txt")),
              MarkedUtf16Bytes(u"texts\r\n\r\nKeywords Database\r\n0 words\r\n\r\n0 words: text file (frequency)\r\n",
                               false));
}

// Mismatched arrays leave out the pairs line; a stop leaves out the word block
// but the file is still written.
TEST_F(KWDBTextExport, MismatchedArraysAndStop) {
    // odd names one text but has no frequency, so its pairs line is left out and the word itself
    // is the last line.
    Fill({u"a"}, {{u"odd", {1}, {}}});
    auto lines = KWDBTextExportLines(*db);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), u"odd");
    // With the stop set, the export still reports success, but the word block ends at its header
    // line.
    panic_mode = panic_stop_asap;
    ASSERT_TRUE(ExportAsText(*db, NameOf("db.txt")));
    lines = KWDBTextExportLines(*db);
    EXPECT_EQ(lines.back(), u"1 words: text file (frequency)");
}

}  // namespace
}  // namespace cv
