#include "corpus/input/corpus_startup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "corpus/input/batch_procs.h"
#include "corpus/input/corv_minimal.h"
#include "corpus/input/corv_minimal_progress.h"
#include "corpus/input/html_utils.h"
#include "platform/vcl/StringLists.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Library.h"
#include "runtime/identity/my_types_mini.h"
#include "runtime/records/wdef.h"

using namespace cv;

namespace {

// Every global the corpus units' start-up sets, as one comparable value.
struct Snapshot {
    std::vector<std::u16string> texts;
    std::vector<intptr_t> numbers;
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

Snapshot TakeSnapshot() {
    Snapshot s;
    const TBatchProceduresRec& b = BatchProcedures;
    s.texts = {b.BatchFullFilename, b.BatchRootFolder, b.BatchRootCopyTo, b.ZipShortFilename,
               CurrentActivity.caption, CurrentActivity.routine};
    s.texts.insert(s.texts.end(), collocates_stop_at_strings.begin(), collocates_stop_at_strings.end());
    s.numbers = {b.mode, b.ExtraFoldersUsed, b.Files_to_Process, b.files_saved,
                 reinterpret_cast<intptr_t>(b.BatchTempFileNames), b.ZipToStream,
                 b.Computations_In_Place_Not_temp_dir, b.UseExtraFolders,
                 b.Delete_Results_After_Zipping, b.Zip_Too, static_cast<bool>(b.OnAddingToZip),
                 static_cast<bool>(b.OnZipProgress), GlobalProgress != nullptr,
                 EntityList ? EntityList->Count() : -1, CustomSortStrings ? CustomSortStrings->Count() : -1,
                 static_cast<intptr_t>(global_own_HWnd),
                 reinterpret_cast<intptr_t>(OKtoReplaceWithNewVersionWithBackupDialog),
                 reinterpret_cast<intptr_t>(FailedToSaveDialog)};
    if (GlobalProgress) {
        s.numbers.push_back(GlobalProgress->Hidden);
        s.numbers.push_back(GlobalProgress->AtShellOrTool);
        s.numbers.push_back(GlobalProgress->Using_statusbar_progress_THIS());
        std::vector<uint8_t> params(sizeof(tProgressParams));
        std::memcpy(params.data(), &GlobalProgress->Params(), params.size());
        s.numbers.insert(s.numbers.end(), params.begin(), params.end());
    }
    for (const TInstallableFile& f : InstallableFiles) s.numbers.insert(s.numbers.end(), f.values.begin(), f.values.end());
    return s;
}

// Changes every global a run may change.
void DisturbGlobals() {
    BatchProcedures.mode = folder_batchfiles_holding_individual_data;
    BatchProcedures.files_saved = 4;
    BatchProcedures.BatchRootFolder = u"/x";
    BatchProcedures.Zip_Too = true;
    BatchProcedures.OnZipProgress = [](TObject*, const std::u16string&, double, TZFProcessOperation,
                                       TZFProgressPhase, bool&) {};
    SetCurrentActivity(u"sorting", u"Sort");
    collocates_stop_at_strings[2] = u"x";
    CustomSortStrings->Add(u"ab");
    EntityList->Clear();
    GlobalProgress->ProgressShortMessage(u"busy");
    GlobalProgress->Hidden = true;
    GlobalProgress->AtShellOrTool = t_Tool;
    global_own_HWnd = 77;
    OKtoReplaceWithNewVersionWithBackupDialog = [](const std::u16string&) { return 0; };
    FailedToSaveDialog = [](const std::u16string&) {};
    InstallableFiles[1].values = {5, 6, 7};
}

void CallTheNotifications(const TBatchProceduresRec& r) {
    r.OnBatchFileNameAndMaxN(u"batch.zip", u"word list", 3);
    r.OnZippingASection(1, 2, true);
    r.OnProgressing(1);
}

}  // namespace

// A record made anywhere can have its notifications called without a test.
TEST(BatchProceduresRecord, FreshRecordsNotificationsDoNothing) {
    const TBatchProceduresRec fresh;
    EXPECT_NO_THROW(CallTheNotifications(fresh));
    EXPECT_FALSE(fresh.OnAddingToZip);
    EXPECT_FALSE(fresh.OnZipProgress);
}

TEST(CorpusStartUp, UnitsAreStartedInTestsAndRestartCleanly) {
    ASSERT_TRUE(CorpusPackageStarted());
    ASSERT_NE(GlobalProgress, nullptr);
    ASSERT_NE(EntityList, nullptr);
    const Snapshot first = TakeSnapshot();
    EXPECT_EQ(EntityList->Count(), 3);
    EXPECT_EQ(collocates_stop_at_strings[0], u"no limits");

    DisturbGlobals();
    CorpusPackageStop();
    EXPECT_FALSE(CorpusPackageStarted());
    EXPECT_EQ(GlobalProgress, nullptr);
    EXPECT_EQ(EntityList, nullptr);
    EXPECT_EQ(CustomSortStrings, nullptr);
    EXPECT_EQ(global_own_HWnd, 0u);
    EXPECT_NO_THROW(CallTheNotifications(BatchProcedures));  // none left calling a freed handler
    CorpusPackageStop();  // a stop when stopped does nothing

    CorpusPackageStart();
    EXPECT_TRUE(CorpusPackageStarted());
    EXPECT_TRUE(TakeSnapshot() == first);
    EXPECT_NO_THROW(CallTheNotifications(BatchProcedures));
}

TEST(CorpusStartUp, ASecondStartDoesNothing) {
    TProgressClass* progress = GlobalProgress;
    BatchProcedures.files_saved = 2;
    CorpusPackageStart();
    EXPECT_EQ(GlobalProgress, progress);
    EXPECT_EQ(BatchProcedures.files_saved, 2);
    BatchProcedures.files_saved = 0;
}

// The library, loaded by name, starts its units when loaded and can be
// stopped and started again through its own entry points.
TEST(CorpusPackageLoad, StartsOnLoadAndRestarts) {
    HMODULE package = LoadLibrary(UTF8ToString(CV_CORPUS_PACKAGE));
    ASSERT_NE(package, 0u);
    auto start = reinterpret_cast<void (*)()>(GetProcAddress(package, "_ZN2cv18CorpusPackageStartEv"));
    auto stop = reinterpret_cast<void (*)()>(GetProcAddress(package, "_ZN2cv17CorpusPackageStopEv"));
    auto started = reinterpret_cast<bool (*)()>(GetProcAddress(package, "_ZN2cv20CorpusPackageStartedEv"));
    auto* progress = static_cast<TProgressClass* const*>(GetProcAddress(package, "_ZN2cv14GlobalProgressE"));
    auto* batch = static_cast<const TBatchProceduresRec*>(GetProcAddress(package, "_ZN2cv15BatchProceduresE"));
    ASSERT_TRUE(start && stop && started && progress && batch);
    EXPECT_TRUE(started());
    EXPECT_NE(*progress, nullptr);
    EXPECT_NO_THROW(CallTheNotifications(*batch));
    stop();
    EXPECT_FALSE(started());
    EXPECT_EQ(*progress, nullptr);
    start();
    EXPECT_TRUE(started());
    EXPECT_NE(*progress, nullptr);
    EXPECT_TRUE(FreeLibrary(package));
}
