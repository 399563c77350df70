#include <gtest/gtest.h>

#include <string>

#include "corpus/input/batch_procs.h"
#include "runtime/records/wdef.h"

using namespace cv;

namespace {

class BatchProcsTest : public ::testing::Test {
protected:
    void SetUp() override { batch_procs_initialization(); }
    void TearDown() override { batch_procs_finalization(); }
};

}  // namespace

TEST_F(BatchProcsTest, FreshRecordIsZeroedWithQuietHandlers) {
    const TBatchProceduresRec& r = BatchProcedures;
    EXPECT_EQ(r.mode, simple_list);
    EXPECT_EQ(r.ExtraFoldersUsed, 0);
    EXPECT_EQ(r.Files_to_Process, 0);
    EXPECT_EQ(r.files_saved, 0);
    EXPECT_EQ(r.BatchTempFileNames, nullptr);
    EXPECT_TRUE(r.BatchFullFilename.empty() && r.BatchRootFolder.empty() &&
                r.BatchRootCopyTo.empty() && r.ZipShortFilename.empty());
    EXPECT_FALSE(r.ZipToStream || r.Computations_In_Place_Not_temp_dir || r.UseExtraFolders ||
                 r.Delete_Results_After_Zipping || r.Zip_Too);
    // The archiver's events stay unassigned; the three notifications answer quietly.
    EXPECT_FALSE(r.OnAddingToZip);
    EXPECT_FALSE(r.OnZipProgress);
    ASSERT_TRUE(r.OnBatchFileNameAndMaxN && r.OnProgressing && r.OnZippingASection);
    EXPECT_NO_THROW(r.OnProgressing(3));
    EXPECT_NO_THROW(r.OnBatchFileNameAndMaxN(u"batch.zip", u"creating", 12));
    EXPECT_NO_THROW(r.OnZippingASection(0, 511, true));
}

TEST_F(BatchProcsTest, StartUpAgainGivesAFreshRecordAndShutDownEmptiesIt) {
    BatchProcedures.mode = folder_batchfiles_holding_individual_data;
    BatchProcedures.BatchRootFolder = u"/tmp/batch";
    BatchProcedures.files_saved = 4;
    int heard = -1;
    BatchProcedures.OnProgressing = [&](int32_t n) { heard = n; };
    BatchProcedures.OnProgressing(9);
    EXPECT_EQ(heard, 9);

    batch_procs_finalization();
    // Nothing left pointing at freed handlers: the events do nothing.
    EXPECT_NO_THROW(BatchProcedures.OnProgressing(2));
    EXPECT_NO_THROW(BatchProcedures.OnBatchFileNameAndMaxN(u"b", u"p", 1));
    EXPECT_EQ(heard, 9);
    EXPECT_TRUE(BatchProcedures.BatchRootFolder.empty());

    batch_procs_initialization();
    EXPECT_EQ(BatchProcedures.mode, simple_list);
    EXPECT_EQ(BatchProcedures.files_saved, 0);
    BatchProcedures.OnProgressing(1);
    EXPECT_EQ(heard, 9);
}

TEST(BatchDummy, HandlersDoNothing) {
    TDummy d;
    d.Fred(u"", u"", -1);
    d.Jim(0);
    d.Wally(-1, -1, false);
    SUCCEED();
}
