/*
 * Registers the lemmatiser's single unit with a unit table, so that starting the package runs
 * CV7CorvaneLemmatiser_initialization and stopping it runs CV7CorvaneLemmatiser_finalization.
 */
#include "suite/lemmatiser/lemmatiser_startup.h"

#include "runtime/records/runtime_startup.h"
#include "suite/lemmatiser/CV7CorvaneLemmatiser.h"

namespace cv {

namespace {

constexpr TUnitSteps kUnits[] = {
    {CV7CorvaneLemmatiser_initialization, CV7CorvaneLemmatiser_finalization},
};

TUnitTable package_units{kUnits};

}  // namespace

void LemmatiserPackageStart() { package_units.Start(); }
void LemmatiserPackageStop() { package_units.Stop(); }
bool LemmatiserPackageStarted() { return package_units.Started(); }

}  // namespace cv
