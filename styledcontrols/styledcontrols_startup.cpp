/*
 * Runs the package's stateful units through one table, which the start, stop and started queries
 * below all forward to.
 */
#include "styledcontrols/styledcontrols_startup.h"

#include "runtime/records/runtime_startup.h"
#include "styledcontrols/tool_imagelist_master.h"

namespace cv {

namespace {

// Each entry pairs a unit's initialization with its finalization, so a new stateful unit is added
// here as one more pair.
constexpr TUnitSteps kUnits[] = {
    {tool_imagelist_master_initialization, tool_imagelist_master_finalization},
};

TUnitTable package_units{kUnits};

}  // namespace

void StyledControlsPackageStart() { package_units.Start(); }
void StyledControlsPackageStop() { package_units.Stop(); }
bool StyledControlsPackageStarted() { return package_units.Started(); }

}  // namespace cv
