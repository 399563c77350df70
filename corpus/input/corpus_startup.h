// Start-up and shut-down of the corpus-analysis library package's units: one
// ordered table (see runtime/records/runtime_startup.h), started when the
// library loads and stopped in reverse when it unloads; tests may stop and
// start it again, which leaves every global as the first start left it.
#pragma once

#include <span>

#include "runtime/records/runtime_startup.h"

namespace cv {

// Starts the units in order; does nothing when started. A failing unit's
// error passes on after the units before it are stopped again.
void CorpusPackageStart();
// Stops the units in reverse order; does nothing when stopped.
void CorpusPackageStop();
bool CorpusPackageStarted();
// The table, in start order.
std::span<const TUnitSteps> CorpusPackageUnits();

}  // namespace cv
