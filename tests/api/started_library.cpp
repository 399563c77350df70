#include "api/CV_General_API_DLL.h"
#include "tests/support/started_packages.h"

namespace cv {
namespace {

// The library's units after the suite's packages, stopped as the loader's
// unload would stop them.
constexpr TUnitSteps kApiLibrary[] = {{ApiLibraryStart, ApiLibraryUnload}};

[[maybe_unused]] const ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new testing_support::StartedPackages(kApiLibrary));

}  // namespace
}  // namespace cv
