// Load and unload of the package: its units start in dependency order and
// finish in reverse order.
#include "suite/tokenpool/tokenpool_startup.h"
#include "runtime/records/runtime_startup.h"

namespace {

cv::TPackageEntry<cv::TokenpoolPackageStart, cv::TokenpoolPackageStop> package;

}  // namespace
