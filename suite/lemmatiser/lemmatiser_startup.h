// Start-up and shut-down of the lemmatiser package's units, in dependency order
// (see runtime/records/runtime_startup.h).
#pragma once

namespace cv {

void LemmatiserPackageStart();
void LemmatiserPackageStop();
bool LemmatiserPackageStarted();

}  // namespace cv
