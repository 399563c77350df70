// Load and unload of the runtime package: its units start in dependency
// order and finish in reverse order.
//
// This object is linked after the units, so it is constructed after their
// static objects; its destructor was therefore registered last and runs
// first at unload, while the units' globals still exist.
#include "runtime/files/file_utils.h"
#include "runtime/files/inifileU2.h"
#include "runtime/files/zip_utils.h"
#include "runtime/identity/GeneralRuntime1Const.h"
#include "runtime/identity/logging_utilities.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/records/wdef.h"
#include "runtime/records/zip_archive_summary.h"
#include "runtime/strings/WinGenOk.h"
#include "runtime/strings/myUnicodeNew.h"

namespace {

struct RuntimePackage {
    RuntimePackage() {
        cv::logging_utilities_initialization();
        cv::GeneralRuntime1Const_initialization();
        cv::myKpSmall_initialization();
        cv::WinGenOk_initialization();
        cv::file_utils_initialization();
        cv::myUnicodeNew_initialization();
        cv::wdef_initialization();
        cv::inifileU2_initialization();
        cv::InstallZipArchiveSummary();
    }
    ~RuntimePackage() {
        cv::zip_utils_finalization();
        cv::UninstallZipArchiveSummary();
        cv::inifileU2_finalization();
        cv::myUnicodeNew_finalization();
        cv::file_utils_finalization();
        cv::WinGenOk_finalization();
        cv::myKpSmall_finalization();
        cv::GeneralRuntime1Const_finalization();
        cv::logging_utilities_finalization();
    }
};

RuntimePackage package;

}  // namespace
