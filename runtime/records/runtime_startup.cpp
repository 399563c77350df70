#include "runtime/records/runtime_startup.h"

#include "platform/vcl/SaveTargets.h"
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

// The package's units in dependency order: each starts after the units it
// uses and stops before them. Add a unit here and nowhere else.
constexpr TUnitSteps kUnits[] = {
    // First: the descriptors open now are the caller's, none yet the library's.
    {StartSaveTargets, nullptr},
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

TUnitTable package_units{kUnits};

}  // namespace

void RuntimePackageStart() { package_units.Start(); }
void RuntimePackageStop() { package_units.Stop(); }
bool RuntimePackageStarted() { return package_units.Started(); }

}  // namespace cv
