// Start-up and shut-down of the corpus-analysis library package's units, in dependency order
// (see runtime/records/runtime_startup.h).
#pragma once

namespace cv {

void CorpusPackageStart();
void CorpusPackageStop();
bool CorpusPackageStarted();

}  // namespace cv
