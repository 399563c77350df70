// Load and unload of the package: its units start in dependency order and
// finish in reverse order.
#include "runtime/records/runtime_startup.h"
#include "styledcontrols/styledcontrols_startup.h"

namespace {

cv::TPackageEntry<cv::StyledControlsPackageStart, cv::StyledControlsPackageStop> package;

}  // namespace
