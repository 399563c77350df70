// Start-up and shut-down of the styled controls package's units that keep
// state (see runtime/records/runtime_startup.h).
#pragma once

namespace cv {

void StyledControlsPackageStart();
void StyledControlsPackageStop();
bool StyledControlsPackageStarted();

}  // namespace cv
