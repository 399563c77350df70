/*
 * Lists this package's units in a table that the package entry points forward to for start, stop
 * and state. Its only unit is the tool image initialization, which has no stop step.
 */
#include "suite/runtimepack2/runtimepack2_startup.h"

#include "runtime/records/runtime_startup.h"
#include "suite/runtimepack2/Tool_image_basics.h"

namespace cv {

namespace {

constexpr TUnitSteps kUnits[] = {
    {Tool_image_basics_initialization, nullptr},
};

TUnitTable package_units{kUnits};

}  // namespace

void RuntimePack2PackageStart() { package_units.Start(); }
void RuntimePack2PackageStop() { package_units.Stop(); }
bool RuntimePack2PackageStarted() { return package_units.Started(); }

}  // namespace cv
