#include "runtime/records/runtime_startup.h"

#include <cstddef>

#include "runtime/files/file_utils.h"
#include "runtime/files/inifileU2.h"
#include "runtime/files/zip_utils.h"
#include "runtime/identity/GeneralRuntime1Const.h"
#include "runtime/identity/logging_utilities.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/records/languages_and_locales.h"
#include "runtime/records/lemma_list_texts.h"
#include "runtime/records/wdef.h"
#include "runtime/records/zip_archive_summary.h"
#include "runtime/strings/WinGenOk.h"
#include "runtime/styles/MyTMSStyleBase.h"
#include "runtime/styles/colour_utils.h"
#include "runtime/strings/myUnicodeNew.h"

namespace cv {

namespace {

struct UnitSteps {
    void (*start)();  // nullptr: nothing to start
    void (*stop)();   // nullptr: nothing to stop
};

// The package's units in dependency order: each starts after the units it
// uses and stops before them. Add a unit here and nowhere else.
constexpr UnitSteps kUnits[] = {
    {logging_utilities_initialization, logging_utilities_finalization},
    {GeneralRuntime1Const_initialization, GeneralRuntime1Const_finalization},
    {myKpSmall_initialization, myKpSmall_finalization},
    {WinGenOk_initialization, WinGenOk_finalization},
    {file_utils_initialization, file_utils_finalization},
    {myUnicodeNew_initialization, myUnicodeNew_finalization},
    {languages_and_locales_initialization, nullptr},
    {lemma_list_texts_initialization, lemma_list_texts_finalization},
    {wdef_initialization, wdef_finalization},
    {MyTMSStyleBase_initialization, nullptr},
    {colour_utils_initialization, colour_utils_finalization},
    {inifileU2_initialization, inifileU2_finalization},
    {InstallZipArchiveSummary, UninstallZipArchiveSummary},
    {nullptr, zip_utils_finalization},
};

TUnitStartCounter package_counter;

}  // namespace

void RuntimePackageStart() {
    if (!package_counter.Start()) return;
    for (const UnitSteps& unit : kUnits)
        if (unit.start != nullptr) unit.start();
}

void RuntimePackageStop() {
    if (!package_counter.Stop()) return;
    for (size_t i = std::size(kUnits); i-- > 0;)
        if (kUnits[i].stop != nullptr) kUnits[i].stop();
}

bool RuntimePackageStarted() { return package_counter.Started(); }

}  // namespace cv
