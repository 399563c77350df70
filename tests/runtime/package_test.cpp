#include <gtest/gtest.h>

#include <string>

#include "platform/win/Library.h"
#include "platform/vcl/SysUtils.h"

using namespace cv;

// The package loads (its units start), exports the runtime's symbols and
// unloads (its units finish) without help from the host.
TEST(RuntimePackage, LoadsAndUnloads) {
    HMODULE package = LoadLibrary(UTF8ToString(CV_RUNTIME_PACKAGE));
    ASSERT_NE(package, 0u);
    EXPECT_NE(GetProcAddress(package, "_ZN2cv10panic_modeE"), nullptr);
    // Start-up ran after the units' own constructors: the temporary folder is set.
    auto* temp_path = static_cast<const std::u16string*>(
        GetProcAddress(package, "_ZN2cv12my_temp_pathB5cxx11E"));
    ASSERT_NE(temp_path, nullptr);
    ASSERT_FALSE(temp_path->empty());
    EXPECT_EQ(temp_path->back(), u'/');
    EXPECT_NE(GetProcAddress(package, "_ZN2cv12AddToLogFileERKNSt7__cxx1112basic_stringIDsSt11char_traitsIDsESaIDsEEEb"),
              nullptr);
    // The archive layer answers the batch-archive test.
    auto* summary_proc = static_cast<void* const*>(GetProcAddress(package, "_ZN2cv21ZipArchiveSummaryProcB5cxx11E"));
    ASSERT_NE(summary_proc, nullptr);
    EXPECT_NE(*summary_proc, nullptr);
    EXPECT_TRUE(FreeLibrary(package));
}
