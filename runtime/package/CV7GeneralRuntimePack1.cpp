// Load and unload of the runtime package: its units start in dependency
// order and finish in reverse order. This object is linked after the units,
// so the start-up runs once their static constructors have run, and the
// shut-down before their static destructors.
#include "runtime/files/file_utils.h"
#include "runtime/identity/GeneralRuntime1Const.h"
#include "runtime/identity/logging_utilities.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/records/wdef.h"
#include "runtime/strings/WinGenOk.h"

namespace {

__attribute__((constructor)) void PackageLoad() {
    cv::logging_utilities_initialization();
    cv::GeneralRuntime1Const_initialization();
    cv::myKpSmall_initialization();
    cv::WinGenOk_initialization();
    cv::file_utils_initialization();
    cv::wdef_initialization();
}

__attribute__((destructor)) void PackageUnload() {
    cv::file_utils_finalization();
    cv::WinGenOk_finalization();
    cv::myKpSmall_finalization();
    cv::GeneralRuntime1Const_finalization();
    cv::logging_utilities_finalization();
}

}  // namespace
