// The record that describes a batch run (many texts processed without
// interaction, each text's results saved into a batch folder and optionally
// zipped), and the quiet default handlers of its notification events.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/Objects.h"
#include "platform/zip/ZipEvents.h"

namespace cv {

enum TBatchMode : uint8_t;  // runtime/records/wdef.h
class TStringList;

using TNotifyFilenameAndMaxN = std::function<void(
    const std::u16string& aBatchFName, const std::u16string& aProcess, int32_t MaxToDo)>;
using TZippingNotifySection =
    std::function<void(int32_t upto, int32_t end_of_section, bool is_last_of_all)>;
using TNotifyBatchProgress = std::function<void(int32_t n)>;

struct TBatchProceduresRec {
    TBatchMode mode{};  // simple_list
    uint8_t spare[104] = {};
    int32_t ExtraFoldersUsed = 0;  // sub-folders the batch folder was split into
    int32_t Files_to_Process = 0;
    int32_t files_saved = 0;
    // Handed to the archiver, which tests them; unassigned unless a run sets them.
    TZFOnStoreFileEvent OnAddingToZip;
    TZFFileProgressEvent OnZipProgress;
    // Called without a test, so they never start unassigned: a fresh record's
    // do nothing, start-up points them at a TDummy, a batch run sets its own.
    // Batch file being made, process, steps:
    TNotifyFilenameAndMaxN OnBatchFileNameAndMaxN = [](const std::u16string&, const std::u16string&,
                                                       int32_t) {};
    // Before each section is zipped:
    TZippingNotifySection OnZippingASection = [](int32_t, int32_t, bool) {};
    // After each text's results are saved:
    TNotifyBatchProgress OnProgressing = [](int32_t) {};
    TStringList* BatchTempFileNames = nullptr;  // not owned: its maker frees it
    // Every result saved by the batch since the last packing: the only files
    // packing adds to an archive (and may delete). Emptied by each packing.
    std::vector<std::u16string> BatchSavedResults;
    std::u16string BatchFullFilename;
    std::u16string BatchRootFolder;  // the results are saved here
    std::u16string BatchRootCopyTo;  // and copied here
    std::u16string ZipShortFilename;  // the archive's name, without folder
    bool ZipToStream = false;
    bool Computations_In_Place_Not_temp_dir = false;
    bool UseExtraFolders = false;
    bool Delete_Results_After_Zipping = false;
    bool Zip_Too = false;
};

// The one batch record, read and written directly by whatever batch runs.
extern TBatchProceduresRec BatchProcedures;

// Handlers that do nothing, so the events can be called without a test.
class TDummy : public TObject {
public:
    void Fred(const std::u16string& aBatchFName, const std::u16string& aProcess,
              int32_t MaxToDo);
    void Jim(int32_t n);
    void Wally(int32_t upto, int32_t end_of_section, bool is_last_of_all);
};

// Start-up: a fresh record whose three notification events call a TDummy's
// handlers (the two archiver events stay empty). Shut-down: the record is
// fresh again (its events doing nothing, so none is left calling the freed
// TDummy) and the TDummy freed; the string list is left to its maker.
void batch_procs_initialization();
void batch_procs_finalization();

}  // namespace cv
