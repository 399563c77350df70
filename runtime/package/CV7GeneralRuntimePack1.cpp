// Load and unload of the runtime package: its units start in dependency
// order and finish in reverse order (RuntimePackageStart/RuntimePackageStop).
//
// This object is linked after the units, so it is constructed after their
// static objects; its destructor was therefore registered last and runs
// first at unload, while the units' globals still exist.
#include "runtime/records/runtime_startup.h"

namespace {

struct RuntimePackage {
    RuntimePackage() { cv::RuntimePackageStart(); }
    ~RuntimePackage() { cv::RuntimePackageStop(); }
};

RuntimePackage package;

}  // namespace
