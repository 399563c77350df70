/*
 * Checks that stopping and then starting each package puts its state back to what a fresh start
 * gives. The tokenpool settings buffer returns to its defaults and forgets registered windows, the
 * tool-image globals return to their initial sizes, and the lemmatiser drops the lists it had
 * loaded. The fixture tests first assert that their package is already started, and the lemmatiser
 * test writes its list into the fixture's temporary folder. The load test opens each package
 * library by name and finds its start, stop and started entry points by their mangled names. It
 * then runs the same stop–start cycle through those pointers before freeing the library.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/vcl/SysUtils.h"
#include "platform/win/Library.h"
#include "runtime/identity/my_types_mini.h"
#include "runtime/records/lemma_list_texts.h"
#include "suite/lemmatiser/CV7CorvaneLemmatiser.h"
#include "suite/lemmatiser/lemmatiser_startup.h"
#include "suite/runtimepack2/Tool_image_basics.h"
#include "suite/runtimepack2/runtimepack2_startup.h"
#include "suite/tokenpool/TOKENPOOL7.h"
#include "suite/tokenpool/tokenpool_startup.h"
#include "tests/support/temp_folder.h"

using namespace cv;

namespace {

// Fixture whose base, given the prefix suite_startup_, supplies a temporary folder for tests that
// write files.
class SuiteStartUp : public testing_support::TempFolderTest {
protected:
    SuiteStartUp() : TempFolderTest("suite_startup_") {}
};

}  // namespace

TEST_F(SuiteStartUp, SettingsBufferRestartsFresh) {
    ASSERT_TRUE(TokenpoolPackageStarted());
    // Values read before any change are what a fresh start must give back after the stop–start
    // cycle below.
    const bool within = GetTextSelectingWithin();
    const std::u16string zip_folder = GetTempZipFolder();
    SetTextSelectingWithin(!within);
    SetTempZipFolder(u"/x/zips/");
    SetShellWnd(5);
    SetWnd(tt_wordlist, 6);
    SetRandomising(true);
    SetRandomRange(20);
    SetCarryoutProcedureTagBoolean(58, false);
    ASSERT_FALSE(GetCarryoutProcedureTagBoolean(58));
    // Stop then start must rebuild the buffer rather than keep it, so every value changed above is
    // expected back at its default.
    TokenpoolPackageStop();
    EXPECT_FALSE(TokenpoolPackageStarted());
    TokenpoolPackageStart();
    EXPECT_EQ(GetTextSelectingWithin(), within);
    EXPECT_EQ(GetTempZipFolder(), zip_folder);
    // Window handles are registrations rather than settings, and a restart clears them to zero.
    EXPECT_EQ(GetShellWnd(), 0u);
    EXPECT_EQ(GetWnd(tt_wordlist), 0u);
    EXPECT_FALSE(GetRandomising());
    // A fresh buffer has random range 1 and procedure tags true, so the 20 and the false set above
    // must both be undone.
    EXPECT_EQ(GetRandomRange(), 1);
    EXPECT_TRUE(GetCarryoutProcedureTagBoolean(58));
}

TEST_F(SuiteStartUp, ToolImagesRestartAtTheirInitialSizes) {
    ASSERT_TRUE(RuntimePack2PackageStarted());
    // Each is set away from its initial value (1.0, 20, 1), so a restart that kept the globals
    // would fail the checks below.
    GlobalMonitorFontScale = 1.5f;
    GlobalImageHeight = 48;
    GlobalImageDimension = 5;
    RuntimePack2PackageStop();
    RuntimePack2PackageStart();
    EXPECT_EQ(GlobalMonitorFontScale, 1.0f);
    EXPECT_EQ(GlobalImageHeight, 20);
    EXPECT_EQ(GlobalImageDimension, 1);
}

TEST_F(SuiteStartUp, LemmatiserStopDropsItsLists) {
    ASSERT_TRUE(LemmatiserPackageStarted());
    // One-word stop list written into the temporary folder; the load is expected to answer -1 and
    // leave the list marked loaded.
    testing_support::WriteFileBytes(PathOf("stop.txt"), {'t', 'h', 'e', '\n'});
    ASSERT_EQ(LoadedOne(tt_wordlist, NameOf("stop.txt").c_str(), as_stop, {}, {}, 0x0409, 0, 0), -1);
    ASSERT_TRUE(IsLoadedOne(tt_wordlist, as_stop));
    // Stop alone must drop the list, and the later start must not bring it back, so the lookup
    // finds nothing.
    LemmatiserPackageStop();
    EXPECT_FALSE(IsLoadedOne(tt_wordlist, as_stop));
    LemmatiserPackageStart();
    EXPECT_FALSE(IsLoadedOne(tt_wordlist, as_stop));
    EXPECT_EQ(FoundInTheList(tt_wordlist, u"THE", as_stop), nullptr);
}

// Each library, loaded by name, starts its units when loaded and can be
// stopped and started again through its own entry points.
TEST(SuitePackageLoad, EachStartsOnLoadAndRestarts) {
    // The library file name and the mangled names of its three entry points, all in namespace cv,
    // taking no arguments.
    struct Case {
        const char* file;
        const char* start;
        const char* stop;
        const char* started;
    };
    const Case cases[] = {
        {CV_TOKENPOOL_PACKAGE, "_ZN2cv21TokenpoolPackageStartEv", "_ZN2cv20TokenpoolPackageStopEv",
         "_ZN2cv23TokenpoolPackageStartedEv"},
        {CV_RUNTIMEPACK2_PACKAGE, "_ZN2cv24RuntimePack2PackageStartEv", "_ZN2cv23RuntimePack2PackageStopEv",
         "_ZN2cv26RuntimePack2PackageStartedEv"},
        {CV_LEMMATISER_PACKAGE, "_ZN2cv22LemmatiserPackageStartEv", "_ZN2cv21LemmatiserPackageStopEv",
         "_ZN2cv24LemmatiserPackageStartedEv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The file name is converted from UTF-8 for LoadLibrary; a zero handle means the load
        // failed and ends this case.
        HMODULE package = LoadLibrary(UTF8ToString(c.file));
        ASSERT_NE(package, 0u);
        auto start = reinterpret_cast<void (*)()>(GetProcAddress(package, c.start));
        auto stop = reinterpret_cast<void (*)()>(GetProcAddress(package, c.stop));
        auto started = reinterpret_cast<bool (*)()>(GetProcAddress(package, c.started));
        ASSERT_TRUE(start && stop && started);
        // The package must already be started by loading alone, before its start entry point is
        // ever called.
        EXPECT_TRUE(started());
        stop();
        EXPECT_FALSE(started());
        start();
        EXPECT_TRUE(started());
        // FreeLibrary answers true on success.
        EXPECT_TRUE(FreeLibrary(package));
    }
}
