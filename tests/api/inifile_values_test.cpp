/*
 * Tests the typed ini-value helpers against a small UTF-16 ini file in a temporary folder. Each
 * helper reads into its out-value when its last flag is true and writes the value when it is
 * false. The fixture points the user read-write folder at the temporary folder, so "$userdir"
 * expands to it. It also saves and restores the default format settings around each test. IniOf
 * rewrites a single section "S" and reopens it, so each case starts from that body alone.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "api/inifileU.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/WebColors.h"
#include "platform/win/Prompts.h"
#include "runtime/strings/WinGenOk.h"
#include "suite/tokenpool/TOKENPOOL7.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"
#include "tests/api/ini_file_test_support.h"
#include "tests/support/temp_folder.h"

namespace cv {
namespace {

using testing_support::TempFolderTest;
using testing_support::WriteUtf16File;

class IniValuesTest : public TempFolderTest {
protected:
    IniValuesTest() : TempFolderTest("inifile_values_") {}
    void SetUp() override {
        TempFolderTest::SetUp();
        ResetTokenpool();
        user_ = FromPath(dir_) + u"/";
        SetUserReadWriteFolder(user_);
        // The copy is restored in TearDown because tests change the global separators, which would
        // otherwise carry into later tests.
        saved_settings_ = UserDefaultFormatSettings;
    }
    void TearDown() override {
        UserDefaultFormatSettings = saved_settings_;
        ResetTokenpool();
        TempFolderTest::TearDown();
    }
    std::unique_ptr<TMyMemIniFile> IniOf(const std::u16string& body) {
        // Each call overwrites v.ini, so a returned object holds only this body under the "[S]"
        // header.
        WriteUtf16File(PathOf("v.ini"), u"[S]\r\n" + body + u"\r\n");
        return std::make_unique<TMyMemIniFile>(NameOf("v.ini"));
    }
    std::u16string user_;
    TFormatSettings saved_settings_;
};

// With default true, only a leading 'Y' gives true; with default false, only a leading 'N' gives
// false. So an empty value flips the default, and a missing key keeps it.
TEST_F(IniValuesTest, YesNoFollowsTheFirstCharacterCaseSensitively) {
    struct Case {
        std::u16string line;
        bool default_value;
        bool expected;
    } cases[] = {
        {u"k=YES", true, true},   {u"k=Yes", true, true},  {u"k=yes", true, false},
        {u"k=NO", true, false},   {u"k=", true, false},    {u"k=1", true, false},
        {u"k=NO", false, false},  {u"k=No", false, false}, {u"k=no", false, true},
        {u"k=YES", false, true},  {u"k=", false, true},    {u"k=n", false, true},
        {u"other=NO", true, true}, {u"other=YES", false, false},
    };
    for (const Case& c : cases) {
        auto ini = IniOf(c.line);
        // Starting opposite to the expected value makes a helper that leaves the value untouched
        // fail the check.
        bool value = !c.expected;
        IniBoolValue(*ini, value, u"S", u"k", c.default_value, true);
        EXPECT_EQ(value, c.expected) << std::string(c.line.begin(), c.line.end()) << " default "
                                     << c.default_value;
    }
}

TEST_F(IniValuesTest, IntegersAndRealsFallBackToTheDefault) {
    // With comma as the decimal separator, "2,5" and "2.5" both read as 2.5; an unparsable or
    // empty value or a missing key gives the default 9.0.
    UserDefaultFormatSettings.DecimalSeparator = u',';
    UserDefaultFormatSettings.ThousandSeparator = u'.';
    struct Case {
        std::u16string line;
        double expected;
    } reals[] = {{u"k=2.5", 2.5}, {u"k=2,5", 2.5}, {u"k=-0.25", -0.25}, {u"k=two", 9.0},
                 {u"k=", 9.0},    {u"x=1", 9.0}};
    for (const Case& c : reals) {
        auto ini = IniOf(c.line);
        double value = 0;
        IniRealValue(*ini, value, u"S", u"k", 9.0, true);
        EXPECT_DOUBLE_EQ(value, c.expected) << std::string(c.line.begin(), c.line.end());
    }
    // "12x" is not a whole integer, so the default 7 is kept; "-40" reads as is.
    auto ini = IniOf(u"k=12x\r\nm=-40");
    int32_t n = 0;
    IniIntegerValue(*ini, n, u"S", u"k", 7, true);
    EXPECT_EQ(n, 7);
    IniIntegerValue(*ini, n, u"S", u"m", 7, true);
    EXPECT_EQ(n, -40);

    double real = 1.125;
    // Writing with 2 digits rounds 1.125 to "1,13" using the comma set above; reading it back
    // gives 1.13.
    IniRealValueWithDigits(*ini, real, u"S", u"w", 0, false, 2);
    EXPECT_EQ(ini->ReadString(u"S", u"w", u""), u"1,13");
    // The assignment clears real first, so the check sees only what was read.
    IniRealValueWithDigits(*ini, real = 0, u"S", u"w", 0, true, 2);
    EXPECT_DOUBLE_EQ(real, 1.13);
}

// The path helper expands "$userdir" on read, but an empty value gives the default unexpanded. The
// string helper never expands, and an empty value yields "" instead of the default.
TEST_F(IniValuesTest, PathsExpandTheUserFolderAndKeepAnEmptyValuesDefault) {
    auto ini = IniOf(u"p=$userdir/texts\r\ne=\r\nt=$userdir/raw");
    std::u16string value;
    IniPathValue(*ini, value, u"S", u"p", u"", true, true);
    EXPECT_EQ(value, user_ + u"texts");
    IniPathValue(*ini, value, u"S", u"e", u"$userdir/def", true, true);
    EXPECT_EQ(value, u"$userdir/def");
    IniPathValue(*ini, value, u"S", u"absent", u"$userdir/def", true, true);
    EXPECT_EQ(value, u"$userdir/def");
    IniStringValue(*ini, value, u"S", u"t", u"", true);
    EXPECT_EQ(value, u"$userdir/raw");
    IniStringValue(*ini, value, u"S", u"e", u"dflt", true);
    EXPECT_EQ(value, u"");

    // Writing a path under the user folder stores it with the folder collapsed back to "$userdir".
    value = user_ + u"out/x.txt";
    IniPathValue(*ini, value, u"S", u"w", u"", false, true);
    EXPECT_EQ(ini->ReadString(u"S", u"w", u""), u"$userdir/out/x.txt");
}

// Text splits at the first separator and each part clamps to the int16 range, even past 32 bits.
// With no separator, both values stay -1 and nothing warns. A part that is not a number warns and
// leaves that value -1: in "4,5,6" the second part is "5,6".
TEST_F(IniValuesTest, NumberPairsSplitAtTheFirstSeparatorAndClamp) {
    TRecordingPrompts prompts;
    struct Case {
        std::u16string text;
        char16_t separator;
        int16_t first, second;
        bool warned;
    } cases[] = {
        {u"5,5", u',', 5, 5, false},         {u"3-12", u'-', 3, 12, false},
        {u"5", u',', -1, -1, false},         {u"70000,-70000", u',', 32767, -32768, false},
        {u"x,3", u',', -1, 3, true},         {u"4,5,6", u',', 4, -1, true},
        // Too large for 32 bits: beyond the end of its sign (as the least
        // 32-bit number is).
        {u"99999999999,-2147483649", u',', 32767, -32768, false},
        {u"-2147483648,+2147483648", u',', -32768, 32767, false},
        {u"3-99999999999", u'-', 3, 32767, false},
    };
    for (const Case& c : cases) {
        prompts.shown.clear();
        int16_t a = -1, b = -1;
        // True only when there were two numbers.
        EXPECT_EQ(NumberPairOfText(c.text, c.separator, a, b),
                  c.text.find(c.separator) != std::u16string::npos && !c.warned)
            << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(a, c.first) << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(b, c.second) << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(!prompts.shown.empty(), c.warned) << std::string(c.text.begin(), c.text.end());
    }
    // The separator is placed between the numbers as is, so a negative second number gives "5--2".
    EXPECT_EQ(NumberPairText(5, -2, u'-'), u"5--2");
}

// Lists split at commas, trim spaces and drop a trailing empty item but keep a leading one. An
// empty value gives an empty list, a missing key uses the default "d1,d2", and any earlier item is
// replaced. Writing joins items with commas and no spaces.
TEST_F(IniValuesTest, ListsAndColoursReadAndWriteByName) {
    auto ini = IniOf(u"l=a, b ,c,\r\nm=,x\r\ne=\r\n"
                     u"c1=Red\r\nc2=aqua\r\nc3=no such colour\r\nc4=");
    struct ListCase {
        std::u16string key;
        std::vector<std::u16string> items;
    } lists[] = {{u"l", {u"a", u"b", u"c"}}, {u"m", {u"", u"x"}}, {u"e", {}}, {u"absent", {u"d1", u"d2"}}};
    for (const ListCase& c : lists) {
        TStringList items;
        items.Add(u"old");
        IniListValue(*ini, items, u"S", c.key, u"d1,d2", true);
        std::vector<std::u16string> got;
        for (int32_t i = 0; i < items.Count(); ++i) got.push_back(items[i]);
        EXPECT_EQ(got, c.items) << std::string(c.key.begin(), c.key.end());
    }
    TStringList written;
    written.Add(u"hide words");
    written.Add(u"cut spaces");
    IniListValue(*ini, written, u"S", u"w", u"", false);
    EXPECT_EQ(ini->ReadString(u"S", u"w", u""), u"hide words,cut spaces");

    // Colour names match in any letter case, with "Red" as 0x0000FF; an unknown name gives clNone,
    // an empty value or missing key the default. A write stores the name.
    constexpr TColor kDefault = 0x123456;
    struct ColourCase {
        std::u16string key;
        TColor expected;
    } colours[] = {{u"c1", 0x0000FF}, {u"c2", 0xFFFF00}, {u"c3", clNone}, {u"c4", kDefault},
                   {u"absent", kDefault}};
    for (const ColourCase& c : colours) {
        TColor colour = 0;
        IniColourValue(*ini, colour, u"S", c.key, kDefault, true);
        EXPECT_EQ(colour, c.expected) << std::string(c.key.begin(), c.key.end());
    }
    TColor red = 0x0000FF;
    IniColourValue(*ini, red, u"S", u"cw", kDefault, false);
    EXPECT_EQ(ini->ReadString(u"S", u"cw", u""), u"Red");
    TColor back = 0;
    IniColourValue(*ini, back, u"S", u"cw", kDefault, true);
    EXPECT_EQ(back, red);
}

// Switching to the temporary folder means any relative folder made by mistake would show up there.
// ForcedFolder refuses empty, relative, drive-letter and share paths.
TEST_F(IniValuesTest, FoldersAreCreatedOnlyForAbsolutePaths) {
    // Nothing is made in the working folder: drive letters and shares name
    // relative folders here.
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(PathOf(""));
    for (const char16_t* relative : {u"", u"relative/made", u"Cabc", u"c:/x/y", u"\\\\server\\share"}) {
        EXPECT_FALSE(ForcedFolder(relative)) << UTF8Encode(relative);
        if (*relative != 0) {
            EXPECT_FALSE(std::filesystem::exists(ToPath(relative))) << UTF8Encode(relative);
        }
    }
    std::filesystem::current_path(cwd);
    EXPECT_TRUE(ForcedFolder(user_ + u"a/b"));
    EXPECT_TRUE(std::filesystem::is_directory(PathOf("a/b")));

    // Surrounding spaces are trimmed; true expands "$userdir", false collapses it back. A relative
    // or blank setting fails.
    std::u16string folder = u"  $userdir/c  ";
    EXPECT_TRUE(CheckedFolderSetting(folder, true));
    EXPECT_EQ(folder, user_ + u"c");
    folder = user_ + u"c";
    EXPECT_TRUE(CheckedFolderSetting(folder, false));
    EXPECT_EQ(folder, u"$userdir/c");
    folder = u"nowhere/d";
    EXPECT_FALSE(CheckedFolderSetting(folder, true));
    folder = u" ";
    EXPECT_FALSE(CheckedFolderSetting(folder, true));

    // A file setting is trimmed and expanded, and its parent folder is created; an empty name
    // fails.
    std::u16string file = u" $userdir/e/f.txt ";
    EXPECT_TRUE(CheckedFileSetting(file));
    EXPECT_EQ(file, user_ + u"e/f.txt");
    EXPECT_TRUE(std::filesystem::is_directory(PathOf("e")));
    file = u"";
    EXPECT_FALSE(CheckedFileSetting(file));
}

}  // namespace
}  // namespace cv
