// Load and unload of the package: its units start in dependency order and
// finish in reverse order.
#include "suite/runtimepack2/runtimepack2_startup.h"
#include "runtime/records/runtime_startup.h"

namespace {

cv::TPackageEntry<cv::RuntimePack2PackageStart, cv::RuntimePack2PackageStop> package;

}  // namespace
