/*
 * Starts and stops the library through one table of unit start and stop steps, some of them empty,
 * held by library_units, which the three ApiLibrary functions forward to. On unload, the detach
 * handler clears the host's callbacks and frees the engine's holders, each step guarded, and only
 * then do the units stop.
 */
#include "api/CV_General_API_DLL.h"

#include "api/CV_General_API_holders.h"
#include "api/CV_General_API_non_export_stuff.h"
#include "api/CV_General_API_types.h"
#include "api/CV_and_Aligner_favourite_lang_unit.h"
#include "api/CV_shell_Only_Unit.h"
#include "api/exception_handling_unit.h"
#include "api/cv7_api.h"
#include "api/inifileU.h"
#include "corpus/input/corpus_startup.h"
#include "grid/grid_startup.h"
#include "keywords/multi_tool_base.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/records/runtime_startup.h"
#include "suite/tokenpool/TOKENPOOL7.h"

namespace cv {

namespace {

// After the runtime package and the suite's libraries, which are loaded
// before this one. Add a unit here and nowhere else.
constexpr TUnitSteps kUnits[] = {
    {CorpusPackageStart, CorpusPackageStop},
    {nullptr, MultiToolBaseStop},
    {exception_handling_unit_initialization, exception_handling_unit_finalization},
    {CV_and_Aligner_favourite_lang_unit_initialization,
     CV_and_Aligner_favourite_lang_unit_finalization},
    {inifileU_initialization, inifileU_finalization},
    {CV_shell_Only_Unit_initialization, CV_shell_Only_Unit_finalization},
    {CV_General_API_types_initialization, CV_General_API_types_finalization},
    {CV_General_API_non_export_stuff_initialization, CV_General_API_non_export_stuff_finalization},
    {GridUnitsStart, nullptr},
};

TUnitTable library_units{kUnits};

// Runs one step and drops any exception it throws, so a failing free neither skips the steps after
// it nor escapes the detach handler.
template <class Step>
void Swallowing(Step&& step) noexcept {
    try {
        step();
    } catch (...) {
    }
}

}  // namespace

void ApiLibraryStart() { library_units.Start(); }
void ApiLibraryStop() { library_units.Stop(); }
bool ApiLibraryStarted() { return library_units.Started(); }

void DLLDetachHandler(int32_t reason) {
    // Any reason other than 0 returns without freeing anything.
    if (reason != 0) return;
    // The caller's procedures may have gone before the library (an
    // interpreter ending): freeing calls none of them.
    AYieldProcessProc = {};
    APIProgressShowProc = {};
    APIProgressBarPositionProc = {};
    Swallowing(FreeKeywordsHolder);
    Swallowing(::FreeUpWordlist);
    Swallowing(::FreeUpConc);
    Swallowing(::FreeFilesToProcess);
    Swallowing(FreeSearchItemLists);
    Swallowing(FreeEveryFilesToProcessList);
    Swallowing([] {
        // Resets the shell window only while it is still the one registered here, so a window set
        // since stays; the registered value is cleared either way.
        if (APIRegisteredShellWnd != 0 && GetShellWnd() == APIRegisteredShellWnd) SetShellWnd(0);
        APIRegisteredShellWnd = 0;
    });
}

void ApiLibraryUnload() {
    // Holders are freed while the units are still started; the units stop afterwards.
    DLLDetachHandler(0);
    ApiLibraryStop();
}

}  // namespace cv
