// Load and unload of the runtime package: its units start in dependency
// order and finish in reverse order (RuntimePackageStart/RuntimePackageStop).
#include "runtime/records/runtime_startup.h"

namespace {

cv::TPackageEntry<cv::RuntimePackageStart, cv::RuntimePackageStop> package;

}  // namespace
