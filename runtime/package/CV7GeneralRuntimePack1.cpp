// Load and unload of the runtime package: its units start in dependency
// order and finish in reverse order. This object is linked after the units,
// so the start-up runs once their static constructors have run, and the
// shut-down before their static destructors.
#include "runtime/identity/GeneralRuntime1Const.h"
#include "runtime/identity/logging_utilities.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/records/zip_archive_summary.h"

namespace {

__attribute__((constructor)) void PackageLoad() {
    cv::logging_utilities_initialization();
    cv::GeneralRuntime1Const_initialization();
    cv::myKpSmall_initialization();
    cv::InstallZipArchiveSummary();  // the batch-archive test reads zip archives
}

__attribute__((destructor)) void PackageUnload() {
    cv::UninstallZipArchiveSummary();
    cv::myKpSmall_finalization();
    cv::GeneralRuntime1Const_finalization();
    cv::logging_utilities_finalization();
}

}  // namespace
