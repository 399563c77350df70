// Load and unload of the corpus-analysis library: its units start in
// dependency order; on unload the detach handler runs, then the units finish
// in reverse order.
#include "api/CV_General_API_DLL.h"
#include "runtime/records/runtime_startup.h"

namespace {

cv::TPackageEntry<cv::ApiLibraryStart, cv::ApiLibraryUnload> package;

}  // namespace
