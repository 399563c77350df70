// Start-up and shut-down of the second runtime package's units, in dependency order
// (see runtime/records/runtime_startup.h).
#pragma once

namespace cv {

void RuntimePack2PackageStart();
void RuntimePack2PackageStop();
bool RuntimePack2PackageStarted();

}  // namespace cv
