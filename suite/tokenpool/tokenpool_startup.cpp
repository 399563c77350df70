#include "suite/tokenpool/tokenpool_startup.h"

#include "runtime/records/runtime_startup.h"
#include "suite/tokenpool/TOKENPOOL7.h"

namespace cv {

namespace {

constexpr TUnitSteps kUnits[] = {
    {TOKENPOOL7_initialization, TOKENPOOL7_finalization},
};

TUnitTable package_units{kUnits};

}  // namespace

void TokenpoolPackageStart() { package_units.Start(); }
void TokenpoolPackageStop() { package_units.Stop(); }
bool TokenpoolPackageStarted() { return package_units.Started(); }

}  // namespace cv
