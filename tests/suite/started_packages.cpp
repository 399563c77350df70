/*
 * Registers a StartedPackages global test environment with gtest during static initialisation.
 */
#include "tests/support/started_packages.h"

namespace cv {
namespace {

[[maybe_unused]] const ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new testing_support::StartedPackages());

}  // namespace
}  // namespace cv
