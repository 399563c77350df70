// Load and unload of the package: its units start in dependency order and
// finish in reverse order.
#include "corpus/input/corpus_startup.h"
#include "runtime/records/runtime_startup.h"

namespace {

cv::TPackageEntry<cv::CorpusPackageStart, cv::CorpusPackageStop> package;

}  // namespace
