// The packages a corpus benchmark starts, in start-up order.
#pragma once

#include "corpus/input/corpus_startup.h"
#include "runtime/records/runtime_startup.h"
#include "suite/lemmatiser/lemmatiser_startup.h"
#include "suite/runtimepack2/runtimepack2_startup.h"
#include "suite/tokenpool/tokenpool_startup.h"

namespace benchindex {

// Each entry pairs a package's start routine with its stop routine; the runtime package comes
// first and the corpus package last, so moving an entry changes which package starts before
// another.
inline constexpr cv::TUnitSteps kPackages[] = {
    {cv::RuntimePackageStart, cv::RuntimePackageStop},
    {cv::TokenpoolPackageStart, cv::TokenpoolPackageStop},
    {cv::RuntimePack2PackageStart, cv::RuntimePack2PackageStop},
    {cv::LemmatiserPackageStart, cv::LemmatiserPackageStop},
    {cv::CorpusPackageStart, cv::CorpusPackageStop},
};

}  // namespace benchindex
