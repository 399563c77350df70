// Test executables run with the units of the libraries they test started,
// as a host that has loaded those libraries has them: one environment starts
// the packages in load order before the first test and stops them in
// reverse after the last. Tests may stop and start them again.
#pragma once

#include <gtest/gtest.h>

#include <span>

#include "runtime/records/runtime_startup.h"
#include "suite/lemmatiser/lemmatiser_startup.h"
#include "suite/runtimepack2/runtimepack2_startup.h"
#include "suite/tokenpool/tokenpool_startup.h"

namespace cv::testing_support {

// The runtime package, then the suite's libraries, in load order.
inline constexpr TUnitSteps kSuitePackages[] = {
    {RuntimePackageStart, RuntimePackageStop},
    {TokenpoolPackageStart, TokenpoolPackageStop},
    {RuntimePack2PackageStart, RuntimePack2PackageStop},
    {LemmatiserPackageStart, LemmatiserPackageStop},
};

// The suite's packages, then those loaded after them (`more`).
class StartedPackages : public ::testing::Environment {
public:
    explicit StartedPackages(std::span<const TUnitSteps> more = {}) : more_(more) {}
    void SetUp() override {
        suite_.Start();
        more_.Start();
    }
    void TearDown() override {
        more_.Stop();
        suite_.Stop();
    }

private:
    TUnitTable suite_{kSuitePackages};
    TUnitTable more_;
};

}  // namespace cv::testing_support
