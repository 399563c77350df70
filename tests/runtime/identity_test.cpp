/*
 * Pins the tool identity tables, version texts, colour presets, number conversions, the byte
 * layout of the progress record and the loading of shared libraries by path. Most tests compare
 * table rows or fixed values. The tool-selection tests set the program file name through a test
 * hook and then call SetCurrentTool; their fixture restores both that name and current_tool_var
 * afterwards. The library tests find the real maths library through dladdr. They check both the
 * returned records and the lines written to a debug log in a temporary folder.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/win/Process.h"
#include "platform/win/SysColors.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/identity/DLL_utils.h"
#include "runtime/identity/logging_utilities.h"
#include "runtime/identity/my_types.h"
#include "runtime/identity/wdef_mini.h"
#include "tests/support/temp_folder.h"

using namespace cv;

TEST(Tools, NamesAndProgramFileNames) {
    struct Case { tool_type tool; const char16_t* name; const char16_t* file; int32_t signature; };
    // Rows are in tool order. The spare and catch-all tools have empty names and file names, and
    // every file name except the API tool's ends in "7.exe".
    const Case cases[] = {
        {tt_wordlist, u"WordList", u"WordList7.exe", 37},
        {tt_kwicker, u"Kwicker", u"Kwicker7.exe", 36},
        {tt_keywords, u"KeyWords", u"KeyWords7.exe", 37},
        {tt_Vadodevuz, u"VadoDevuz", u"VadoDevuz7.exe", 36},
        {tt_shell, u"Corvane", u"Corvane7.exe", 37},
        {tt_any_main_tool, u"", u"", 36},
        {tt_text_converter, u"Text Converter", u"Text_Converter7.exe", 37},
        {tt_CVconcgram, u"CVConcGram", u"CVConcGram7.exe", 37},
        {tt_spare_tool, u"", u"", 36},
        {tt_language_chooser, u"Language Chooser", u"Language_Chooser7.exe", 36},
        {tt_spare_convert16bit, u"", u"", 36},
        {tt_viewer_aligner, u"Aligner", u"Aligner7.exe", 38},
        {tt_spare_pagefetch, u"", u"", 36},
        {tt_character_profiler, u"Character Profiler", u"Character_Profiler7.exe", 36},
        {tt_minimal_pairs, u"Minimal Pairs", u"Minimal_Pairs7.exe", 37},
        {tt_file_utilities, u"File Utilities", u"File_Utilities7.exe", 36},
        {tt_API_tool, u"CV7 General API DLL", u"CV7_General_API_DLL7.dll", 36},
        {tt_file_viewer, u"File Viewer", u"File_Viewer7.exe", 36},
        {tt_corpus_checker, u"Corpus Checker", u"Corpus_Checker7.exe", 36},
        {tt_version_checker, u"Corvane version check", u"Corvane_version_check7.exe", 36},
        {tt_tokenpool, u"", u"", 36},
        {tt_no_tool_at_all, u"", u"", 789},
    };
    // The table must cover every tool, and the loop asserts that each row's tool equals its index.
    // A row added or moved in the enumeration therefore fails here instead of being compared
    // against the wrong entry.
    static_assert(std::size(cases) == kToolCount);
    for (int i = 0; i < kToolCount; ++i) {
        const Case& c = cases[i];
        ASSERT_EQ(static_cast<int>(c.tool), i);
        EXPECT_EQ(Tool_Name(c.tool), c.name) << i;
        EXPECT_EQ(GetShortToolFilename(c.tool), c.file) << i;
        // CurrentSignature is a plain array read by ordinal, so it shares the table's indexing.
        EXPECT_EQ(CurrentSignature[i], c.signature) << i;
    }
    // Ordinal 22 is one past the last tool and 200 is far beyond it; both lookups answer an empty
    // string instead of reading outside the tables.
    EXPECT_EQ(Tool_Name(static_cast<tool_type>(22)), u"");
    EXPECT_EQ(GetShortToolFilename(static_cast<tool_type>(200)), u"");
}

class CurrentToolTest : public ::testing::Test {
protected:
    // Restores the default program name and tt_shell so later tests do not inherit a tool chosen
    // here.
    void TearDown() override {
        SetProgramFileNameForTests(u"");
        current_tool_var = tt_shell;
    }
};

TEST_F(CurrentToolTest, ChosenFromProgramFileNameIgnoringCase) {
    struct Case { const char16_t* program; tool_type tool; };
    // Matching is on the file name with case ignored. The trailing "7" is part of each name, so
    // "Kwicker.exe" matches nothing, and "7.exe" does not match the spare rows, whose names are
    // empty.
    const Case cases[] = {
        {u"/opt/cv/kwicker7.EXE", tt_kwicker},
        {u"/opt/cv/Kwicker7.exe", tt_kwicker},
        {u"/opt/cv/Kwicker.exe", tt_no_tool_at_all},
        {u"/opt/cv/cv7_general_api_dll7.dll", tt_API_tool},
        {u"/opt/cv/Text_Converter7.exe", tt_text_converter},
        {u"/opt/cv/7.exe", tt_no_tool_at_all},
        {u"/opt/cv/host", tt_no_tool_at_all},
    };
    for (const auto& c : cases) {
        // Resetting to tt_shell before each case shows that a failed match actively sets
        // tt_no_tool_at_all rather than keeping the earlier value.
        current_tool_var = tt_shell;
        SetProgramFileNameForTests(c.program);
        SetCurrentTool();
        EXPECT_EQ(current_tool_var, c.tool);
    }
}

TEST_F(CurrentToolTest, FullFileNameUsesProgramFolder) {
    SetProgramFileNameForTests(u"/opt/cv/host");
    // Only the folder of the program name is kept: "/opt/cv/host" gives "/opt/cv/" followed by
    // Kwicker's short file name.
    EXPECT_EQ(GetFullToolFilename(tt_kwicker), u"/opt/cv/Kwicker7.exe");
}

TEST(Identity, VersionTexts) {
    EXPECT_EQ(CurrentCVMajorVersion100Str(), u"7.0.0.100");
    EXPECT_EQ(CorvaneControllerCaption(), u"Corvane Tools 7.0");
    const std::u16string folder = CVCurrentDownloadFolder();
    // rfind with position 0 is a prefix test.
    EXPECT_EQ(folder.rfind(u"https://", 0), 0u);
    EXPECT_NE(folder.find(u"7"), std::u16string::npos);
    EXPECT_EQ(folder.back(), u'/');
    // Both the help address and the update file are built by appending to the download folder,
    // which is why the folder must end with a slash.
    EXPECT_EQ(CorvaneHelpURL(), folder + u"HTML/");
    EXPECT_EQ(CVVerifiqueINF(), folder + u"CVUpdate7.inf");
}

TEST(Identity, NumberConversions) {
    // A float cannot hold 4294967295 exactly; the nearest float is 2^32, so the conversion rounds
    // up to 4294967296.
    EXPECT_FLOAT_EQ(CardinalToSingle(4294967295u), 4294967296.0f);
    // 0x80000000 must come out positive, which shows the argument is converted as unsigned and not
    // through its sign bit.
    EXPECT_GT(CardinalToSingle(0x80000000u), 0.0f);
    EXPECT_FLOAT_EQ(IntToSingle(-5), -5.0f);
}

TEST(Identity, ColourPresets) {
    // The search preset swaps the pairs: text equals selected background, and background equals
    // selected text.
    const auto search = StyleSearchColours();
    EXPECT_EQ(search.colours[tct_text], 0xFFFFFF);
    EXPECT_EQ(search.colours[tct_selected_text], 0x000080);
    EXPECT_EQ(search.colours[tct_background], 0x000080);
    EXPECT_EQ(search.colours[tct_selected_background], 0xFFFFFF);
    const auto standard = BogStandardColoursAndTypeface();
    EXPECT_EQ(standard.colourset.colours[tct_text], 0);
    EXPECT_EQ(standard.colourset.colours[tct_selected_background], 0x660000);
    EXPECT_TRUE(standard.default_typeface.Empty());
    EXPECT_TRUE(standard.highlight_typeface.Empty());
    const auto bold = StyleSearchColoursAndTypeface();
    EXPECT_EQ(bold.default_typeface, Ttypeface_Set{tf_bold});
    EXPECT_EQ(bold.highlight_typeface, Ttypeface_Set{tf_bold});
    // tf_bold occupies bit 0 of the first byte of the set.
    EXPECT_EQ(bold.default_typeface.bits[0], 0x01);
}

TEST(Identity, MyColourToRGB) {
    EXPECT_EQ(MyColourToRGB(0x660000), 0x660000);
    EXPECT_EQ(MyColourToRGB(0), 0);
    // System-colour codes: 0xFF000000 plus the index.
    EXPECT_EQ(MyColourToRGB(static_cast<int32_t>(0xFF000000u | COLOR_BTNFACE)),
              static_cast<int32_t>(GetSysColor(COLOR_BTNFACE)));
    // A code with only the top bit set is also mapped instead of being passed through, and the
    // test expects 0xFFFFFF for the window entry.
    EXPECT_EQ(MyColourToRGB(static_cast<int32_t>(0x80000000u | COLOR_WINDOW)), 0xFFFFFF);
}

TEST(Identity, ProgressRecordBytes) {
    tProgressParams p;
    // Filling with 0xAA first means any byte left unset, including hidden padding, would differ
    // from the zeroed expectation and fail the memcmp.
    std::memset(static_cast<void*>(&p), 0xAA, sizeof p);
    p.main = progress_mensagem_curta;
    p.other_requests = {progress_show, progress_fatal_error};
    p.padding = 0;
    p.percents = {25, 75};
    p.Centre = {-2, 300};
    p.total_words = 1000;
    p.running_words = -1;
    std::memset(p.mensagem_curta, 0, sizeof p.mensagem_curta);
    std::memset(p.mensagem_longa, 0, sizeof p.mensagem_longa);
    p.mensagem_curta[0] = u'h';
    p.mensagem_curta[1] = u'\u00e9';
    p.mensagem_longa[200] = u'z';

    // The record is 832 bytes: a 28-byte head, then the short message from byte 28 and the long
    // one from byte 430, both UTF-16 little-endian. Each therefore holds (430 - 28) / 2 = 201 and
    // (832 - 430) / 2 = 201 units.
    uint8_t expected[832] = {};
    // Integers are little-endian: -2 is FE FF FF FF, 300 is 2C 01, 1000 is E8 03 and -1 is four FF
    // bytes. The two request bytes hold bit 4 of byte 0 and bit 12, which is bit 4 of byte 1.
    const uint8_t head[28] = {
        2,                       // main
        0x10, 0x10,              // progress_show (4), progress_fatal_error (12)
        0,                       // padding
        25, 0, 0, 0, 75, 0, 0, 0,
        0xFE, 0xFF, 0xFF, 0xFF, 0x2C, 0x01, 0, 0,
        0xE8, 0x03, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF,
    };
    std::memcpy(expected, head, sizeof head);
    expected[28] = 'h';
    // é is U+00E9, so its low byte 0xE9 lands at offset 30 and its high byte stays 0.
    expected[30] = 0xE9;
    // Index 200 of the long message lies 200 * 2 = 400 bytes past its start at 430.
    expected[430 + 400] = 'z';
    EXPECT_EQ(std::memcmp(&p, expected, sizeof expected), 0);
}

TEST(Identity, SpanOrdinals) {
    // Fifty left positions, the centre and fifty-one right positions give 102 ordinals, which fit
    // in the 13 bytes (104 bits) of the span set.
    EXPECT_EQ(span_L50, 0);
    EXPECT_EQ(span_L01, 49);
    EXPECT_EQ(span_Centre, 50);
    EXPECT_EQ(span_R01, 51);
    EXPECT_EQ(span_R51, 101);
    static_assert(sizeof(TDadezidance_span_type_Set) == 13);
    // The 22 tools fit in 4 bytes, and the 2-byte progress set matches the two request bytes of
    // the progress record.
    static_assert(sizeof(TTool_Type_Set) == 4);
    static_assert(sizeof(TMySearchFlags) == 1);
    static_assert(sizeof(tProgress_set) == 2);
    // The window handle starts at 0 until something sets it.
    EXPECT_EQ(global_own_HWnd, 0u);
}

TEST(DllUtils, MissingLibraryLeavesRecordZero) {
    // A path that does not exist yields a zeroed record; closing that record reports false and
    // leaves Hinst at 0.
    Tlibrary_rec rec = FindLibraryFunction(u"/no/such/userlib.so", u"WordlistChangeWord");
    EXPECT_EQ(rec.FPointer, nullptr);
    EXPECT_EQ(rec.Hinst, 0u);
    EXPECT_FALSE(CloseLibraryFunction(rec));
    EXPECT_EQ(rec.Hinst, 0u);
}

// The absolute path of the C maths library this test is linked with.
std::u16string MathsLibraryPath() {
    Dl_info info{};
    // dladdr maps the address of sqrt to the shared object that holds it. The cast picks the
    // double overload so the address is that of the C function.
    if (dladdr(reinterpret_cast<void*>(static_cast<double (*)(double)>(&::sqrt)), &info) == 0 || !info.dli_fname)
        return {};
    std::error_code ec;
    // canonical resolves links to an absolute path. On failure the error-code form gives an empty
    // path and so an empty string, which the callers assert against.
    return UTF8ToString(std::filesystem::canonical(info.dli_fname, ec).string());
}

TEST(DllUtils, MissingFunctionKeepsLibraryLoaded) {
    const std::u16string libm = MathsLibraryPath();
    ASSERT_FALSE(libm.empty());
    ASSERT_EQ(libm[0], u'/');
    // A library that opens but lacks the function keeps its handle, so the caller must still close
    // it; closing reports true and zeroes Hinst.
    Tlibrary_rec rec = FindLibraryFunction(libm, u"HandleDadezidanceLine");
    EXPECT_EQ(rec.FPointer, nullptr);
    EXPECT_NE(rec.Hinst, 0u);
    EXPECT_TRUE(CloseLibraryFunction(rec));
    EXPECT_EQ(rec.Hinst, 0u);

    rec = FindLibraryFunction(libm, u"sqrt");
    ASSERT_NE(rec.FPointer, nullptr);
    // The pointer is untyped, so it is cast back to sqrt's signature; sqrt(9.0) must give 3.0.
    EXPECT_DOUBLE_EQ(reinterpret_cast<double (*)(double)>(rec.FPointer)(9.0), 3.0);
    EXPECT_TRUE(CloseLibraryFunction(rec));
}

class DllUtilsLogTest : public testing_support::TempFolderTest {
protected:
    DllUtilsLogTest() : TempFolderTest("dll_utils_") {}
    void SetUp() override {
        TempFolderTest::SetUp();
        // Saves the current log name so TearDown can restore it. Logging is switched on only after
        // the name points into the temporary folder.
        saved_name_ = GetLogFilename();
        SetLogFilename(NameOf("debug.log"));
        keeping_log = true;
    }
    void TearDown() override {
        // Logging is switched off before the name is put back, the reverse of SetUp's order.
        keeping_log = false;
        SetLogFilename(saved_name_);
        TempFolderTest::TearDown();
    }
    std::u16string Log() {
        std::ifstream in(PathOf("debug.log"), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Drops the first two bytes and reads the rest as native-order UTF-16. An odd trailing
        // byte is lost to the division, so 11 bytes give (11 - 2) / 2 = 4 units, and a file of two
        // bytes or less gives an empty string.
        std::u16string text(bytes.size() > 2 ? (bytes.size() - 2) / 2 : 0, u'\0');
        if (!text.empty()) std::memcpy(text.data(), bytes.data() + 2, text.size() * 2);
        return text;
    }
    std::u16string saved_name_;
};

// Only an absolute path to an existing regular file is loaded, never a name
// the library search path would find; every attempt is logged.
TEST_F(DllUtilsLogTest, LoadsOnlyAnAbsolutePathToAFileAndLogsIt) {
    // A directory named like a library, so that a non-file must be refused too.
    std::filesystem::create_directories(PathOf("folder.so"));
    const std::u16string libm = MathsLibraryPath();
    // A bare name, a relative path, a missing file, the directory and the empty string are each
    // refused and logged, and IsLoadableLibraryFile agrees with the loader on each one.
    for (const std::u16string& name : {std::u16string(u"libm.so.6"), std::u16string(u"./libm.so.6"),
                                       NameOf("missing.so"), NameOf("folder.so"), std::u16string()}) {
        Tlibrary_rec rec = FindLibraryFunction(name, u"sqrt");
        EXPECT_EQ(rec.Hinst, 0u) << UTF8Encode(name);
        EXPECT_EQ(rec.FPointer, nullptr) << UTF8Encode(name);
        EXPECT_NE(Log().find(u"loading library " + name + u": refused"), std::u16string::npos) << UTF8Encode(name);
        EXPECT_FALSE(IsLoadableLibraryFile(name));
    }
    EXPECT_TRUE(IsLoadableLibraryFile(libm));
    Tlibrary_rec rec = FindLibraryFunction(libm, u"sqrt");
    ASSERT_NE(rec.FPointer, nullptr);
    CloseLibraryFunction(rec);
    // A successful load is logged as "loaded" at the end of its line; a missing function instead
    // adds its name to that same line.
    EXPECT_NE(Log().find(u"loading library " + libm + u": loaded\r\n"), std::u16string::npos);
    rec = FindLibraryFunction(libm, u"NoSuchFunction");
    CloseLibraryFunction(rec);
    EXPECT_NE(Log().find(u"loading library " + libm + u": loaded, function NoSuchFunction not found"),
              std::u16string::npos);
}
