/*
 * Registers a global gtest environment that starts the corpus package before the tests run and
 * stops it after them.
 */
#include "tests/support/started_packages.h"

#include "corpus/input/corpus_startup.h"

namespace cv {
namespace {

constexpr TUnitSteps kCorpusPackage[] = {{CorpusPackageStart, CorpusPackageStop}};

[[maybe_unused]] const ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new testing_support::StartedPackages(kCorpusPackage));

}  // namespace
}  // namespace cv
