// Start-up and shut-down of the settings buffer package's units, in dependency order
// (see runtime/records/runtime_startup.h).
#pragma once

namespace cv {

void TokenpoolPackageStart();
void TokenpoolPackageStop();
bool TokenpoolPackageStarted();

}  // namespace cv
