// Cluster word lists of an index run: clusters and phrase frames become rows
// of one list per text (in batch) or of one list, saved as
// "<text>_clusters.lst" and zipped as "lst cluster lists.zip".
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/zip/ZipArchive.h"
#include "tests/wordlists/word_list_holder_support.h"

namespace cv {
namespace {

using testing_support::Ascii;
using testing_support::RowsOf;
using testing_support::WriteFileBytes;

// The fixture writes two identical texts, builds the index "idx.tokens" over both and saves it
// before any test runs; Clusters then opens that saved index read-only. Because the texts match, a
// cluster such as "THE CAT SAT" comes out as 2 occurrences in 2 texts over the whole index, or as
// 1 in 1 within each text.
class ClusterListsTest : public testing_support::WordListHolderFixture {
protected:
    void SetUp() override {
        WordListHolderFixture::SetUp();
        WriteFileBytes(PathOf("a.txt"), Ascii("the cat sat. the dog sat.\r\n"));
        WriteFileBytes(PathOf("b.txt"), Ascii("the cat sat. the dog sat.\r\n"));
        auto files = Files({"a.txt", "b.txt"});
        auto h = NewHolder();
        ASSERT_TRUE(h->StartAnIndexHandler(NameOf("idx.tokens"), ifom_create));
        ASSERT_TRUE(h->fIndexHandler->LoadedTheFiles());
        int32_t conversions = 0;
        ASSERT_TRUE(h->MakeWordlist(*files, simple_list, conversions, lt_wordlist_index_list));
        ASSERT_TRUE(h->SaveToFile(NameOf("idx.tokens"), 0, 0, 0));
        // SaveTempClusterWordlists writes under this folder (the tests read "batch/a_clusters.lst"
        // and "batch/lst cluster lists.zip"); BatchProcedures is shared, so zipping is turned off
        // and earlier saved results are cleared for each test.
        BatchProcedures.BatchRootFolder = NameOf("batch");
        BatchProcedures.Zip_Too = false;
        BatchProcedures.BatchSavedResults.clear();
    }

    // A holder with the index open and its clusters computed into cluster lists.
    std::unique_ptr<T_WholeWordlistHolder> Clusters(bool in_batch, int32_t min_show) {
        // Order matters: stage 0 of SetupIndexClusterProcess comes before the temporary lists are
        // set up, ComputeClusters fills them, and stage 1 follows, after which the word list must
        // no longer be busy.
        auto h = NewHolder();
        EXPECT_NE(h->OpenIndexReadOnly(NameOf("idx.tokens")), nullptr);
        TIndexHandler& index = *h->fIndexHandler;
        index.IndexSettings.in_batch = in_batch;
        index.IndexSettings.process_all = true;
        index.IndexSettings.min_show_frequency = min_show;
        TWordClusterSettingsRec& cs = index.IndexSettings.cluster_settings;
        cs.cluster_size_min = 2;
        cs.cluster_size_max = 3;
        cs.stop_at = coll_stop_none;
        cs.max_working_percent = 100;
        cs.max_seconds_per_word = 0;
        cs.save_no_phrase_frames = false;  // phrase frames wanted
        h->SetupIndexClusterProcess(0);
        h->SetupTempWordlists();
        EXPECT_TRUE(index.ComputeClusters());
        h->SetupIndexClusterProcess(1);
        EXPECT_FALSE(h->fWLWords->ListBusy());
        return h;
    }
};

// With stop_at set to none, clusters run across the full stop, hence "SAT THE" and "SAT THE DOG".
// The frame "THE * SAT" counts 4 because "the cat sat" and "the dog sat" occur once each in both
// texts.
TEST_F(ClusterListsTest, OverTheIndexWithPhraseFrames) {
    auto h = Clusters(false, 2);
    // Outside a batch, every cluster goes into a single list.
    ASSERT_EQ(h->temp_cluster_wordlists.size(), 1u);
    TCVWordList& list = *h->temp_cluster_wordlists[0];
    std::vector<std::string> rows = RowsOf(list);
    std::sort(rows.begin(), rows.end());
    const std::vector<std::string> want = {
        "CAT SAT 2 2", "CAT SAT THE 2 2", "DOG SAT 2 2", "SAT THE 2 2", "SAT THE DOG 2 2", "THE * SAT 4 0",
        "THE CAT 2 2", "THE CAT SAT 2 2", "THE DOG 2 2", "THE DOG SAT 2 2",
    };
    EXPECT_EQ(rows, want);
    // The frame's clusters are joined under it.
    int32_t frame = -1;
    for (int32_t i = 0; i < list.Count(); ++i)
        if (list.Entry(i)->MainWordOnly(true) == u"THE * SAT") frame = i;
    ASSERT_GE(frame, 0);
    EXPECT_TRUE(list.Entry(frame)->HasJoined());

    // Outside a batch, the single list is saved as "a_clusters.lst" in the batch folder, and
    // reading it back gives the same number of rows.
    ASSERT_TRUE(h->SaveTempClusterWordlists());
    auto loaded = NewHolder();
    ASSERT_TRUE(loaded->ReadWholeFromFile(NameOf("batch/a_clusters.lst"), tt_wordlist));
    EXPECT_EQ(loaded->fWLWords->Count(), list.Count());
    EXPECT_TRUE(NotesHave(*loaded, u"based on 1 files"));
    // The cluster lists stay with the holder.
    EXPECT_EQ(h->temp_cluster_wordlists[0]->Count(), 10);
}

TEST_F(ClusterListsTest, PerTextListsSavedAndZipped) {
    // In a batch each text gets its own list, and a minimum of 1 keeps the single occurrence each
    // text has.
    auto h = Clusters(true, 1);
    ASSERT_EQ(h->temp_cluster_wordlists.size(), 2u);
    for (const auto& list : h->temp_cluster_wordlists) {
        std::vector<std::string> rows = RowsOf(*list);
        EXPECT_NE(std::find(rows.begin(), rows.end(), "THE CAT SAT 1 1"), rows.end());
    }
    // With zipping and deleting on, both per-text files end up as exactly the two entries of one
    // archive.
    BatchProcedures.Zip_Too = true;
    BatchProcedures.Delete_Results_After_Zipping = true;
    ASSERT_TRUE(h->SaveTempClusterWordlists());
    TZipArchive zip(NameOf("batch/lst cluster lists.zip"), zmRead);
    ASSERT_EQ(zip.EntryCount(), 2);
    EXPECT_GE(zip.FindEntry(u"a_clusters.lst"), 0);
    EXPECT_GE(zip.FindEntry(u"b_clusters.lst"), 0);
}

TEST_F(ClusterListsTest, ListNumbersOutsideTheListsGoToListZero) {
    auto h = Clusters(false, 2);
    const int32_t before = h->temp_cluster_wordlists[0]->Count();
    TNeighbourRec rec;
    rec.freq = 7;
    rec.neighbour_n_files = 1;
    rec.neighbours = {0, 1, 0};
    // There is only one list outside a batch, so file numbers 5 and -1 (out of range) and 1 all
    // add to list 0, and its count rises by 3.
    for (const int32_t file_number : {5, -1, 1})
        h->ClusterAddToWordlist(h->fIndexHandler.get(), nullptr, 0, rec, 0, 1, file_number, 6);
    EXPECT_EQ(h->temp_cluster_wordlists[0]->Count(), before + 3);

}

}  // namespace
}  // namespace cv
