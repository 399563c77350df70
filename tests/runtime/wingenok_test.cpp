/*
 * Tests the WinGenOk character, case, locale, path, drive, prompt, file-naming, text, number,
 * date, buffer and start-up routines against fixed inputs and expected outputs. Tests that touch
 * the disk derive from TempDirTest, which names a folder from the process id and the test name, so
 * separate test processes do not share folders. YieldCounter and FixedClock are scope guards that
 * put a counting yield procedure and a fixed clock into global hooks and clear them in their
 * destructors, so each must be alive for the calls it observes. TRecordingPrompts stands in for
 * the user: it records each message box shown and answers from its queued answers.
 */
#include <gtest/gtest.h>
#include <utime.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "platform/vcl/DateUtils.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/LastError.h"
#include "platform/win/Locale.h"
#include "platform/win/Process.h"
#include "platform/win/Prompts.h"
#include "runtime/identity/logging_utilities.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/strings/WinGenOk.h"

using namespace cv;
namespace fs = std::filesystem;

namespace {

constexpr LCID kEnglishUS = 0x0409;
constexpr LCID kEnglishUK = 0x0809;
constexpr LCID kTurkish = 0x041F;
constexpr LCID kGerman = 0x0407;
constexpr LCID kHindi = 0x0439;

// Converts to UTF-8 only so that failure messages print readably.
std::string U8(const std::u16string& s) { return UTF8Encode(s); }

// Starts from the current FormatSettings and overrides only the two separators, so the number
// tests depend on nothing else in the process settings.
TFormatSettings English() {
    TFormatSettings fs = FormatSettings();
    fs.DecimalSeparator = u'.';
    fs.ThousandSeparator = u',';
    return fs;
}

// The German separators are swapped, so 1234.5 is expected as "1.234,50" rather than "1,234.50".
TFormatSettings German() {
    TFormatSettings fs = FormatSettings();
    fs.DecimalSeparator = u',';
    fs.ThousandSeparator = u'.';
    return fs;
}

// A fresh temporary folder per test, removed afterwards.
class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps parallel test processes apart, and the test name keeps tests within
        // one process apart.
        dir_ = fs::temp_directory_path() /
               ("cv_wingenok_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears anything left under the same name by an earlier run that stopped before TearDown.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The routines under test take UTF-16 strings, so paths are handed over in that form.
    std::u16string Path(const std::string& rel) const { return FromPath(dir_ / rel); }
    // Parent folders are made first, so nested names such as "v1.2/report" can be created in one
    // call; an existing file is overwritten.
    void Touch(const std::string& rel, const std::string& content = "x") const {
        fs::create_directories((dir_ / rel).parent_path());
        std::ofstream(dir_ / rel, std::ios::binary) << content;
    }
    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        // A missing file gives an empty string, because the stream reads nothing.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path dir_;
};

// A global, because YieldCounter registers the procedure with a null data pointer and it has
// nowhere else to count.
int yield_calls = 0;
void CountYield(void*) { ++yield_calls; }

struct YieldCounter {
    YieldCounter() {
        yield_calls = 0;
        // The count is reset before the hook is installed, so only yields made while this guard
        // lives are counted.
        AYieldProcessProc = {CountYield, nullptr};
    }
    ~YieldCounter() { AYieldProcessProc = {}; }
};

TDateTime fixed_now = 0;
// Handed to SetNowFunction, so "now" in the code under test is whatever fixed_now holds.
TDateTime FixedNow() { return fixed_now; }

struct FixedClock {
    explicit FixedClock(TDateTime now) {
        fixed_now = now;
        SetNowFunction(FixedNow);
    }
    // Passing nullptr on destruction leaves no test clock behind for later tests.
    ~FixedClock() { SetNowFunction(nullptr); }
};

}  // namespace

// ---- characters and case ----

TEST(WinGenOkChars, OrdinaryDigitsAgainstDigitsOfAnyScript) {
    // "ordinary" expects true only for the ASCII digits; "digit" also expects true for decimal
    // digits of other scripts, but not for superscripts.
    struct Case {
        char16_t c;
        bool ordinary, digit;
    };
    const Case cases[] = {
        {u'0', true, true},      {u'9', true, true},       {u'a', false, false},
        {u'\u0663', false, true},  // Arabic-Indic three
        {u'\u0967', false, true},  // Devanagari one
        {u'\u00B2', false, false},  // superscript two is not a decimal digit
        {u'/', false, false},    {u':', false, false},
    };
    for (const Case& c : cases) {
        // Printing the code unit as a number identifies the failing case.
        EXPECT_EQ(IsOrdinaryNumberChar(c.c), c.ordinary) << int(c.c);
        EXPECT_EQ(IsADigitChar(c.c), c.digit) << int(c.c);
    }
}

TEST(WinGenOkCase, LocaleMappingEnglishAgainstTurkish) {
    struct Case {
        LCID locale;
        std::u16string in, upper, lower;
    };
    const Case cases[] = {
        {kEnglishUS, u"istanbul", u"ISTANBUL", u"istanbul"},
        {kTurkish, u"istanbul", u"\u0130STANBUL", u"istanbul"},
        {kEnglishUS, u"DIYARBAKIR", u"DIYARBAKIR", u"diyarbakir"},
        {kTurkish, u"DIYARBAKIR", u"DIYARBAKIR", u"d\u0131yarbak\u0131r"},
        {kTurkish, u"\u0131", u"I", u"\u0131"},
        {kEnglishUS, u"stra\u00DFe", u"STRA\u00DFE", u"stra\u00DFe"},  // length kept
        {kGerman, u"\u00C4rger", u"\u00C4RGER", u"\u00E4rger"},
        {kEnglishUS, u"", u"", u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Uppercase(c.locale, c.in), c.upper) << U8(c.in) << " " << c.locale;
        EXPECT_EQ(Lowercase(c.locale, c.in), c.lower) << U8(c.in) << " " << c.locale;
        // Every mapping here must keep the length, one code unit in, one code unit out.
        EXPECT_EQ(Uppercase(c.locale, c.in).size(), c.in.size());
    }
    // Without a locale i is always I.
    EXPECT_EQ(Uppercase(u"istanbul"), u"ISTANBUL");
    EXPECT_EQ(Lowercase(u"ISTANBUL"), u"istanbul");
    // Accented letters are still mapped when no locale is given.
    EXPECT_EQ(Uppercase(u"\u00e9t\u00e9"), u"\u00c9T\u00c9");
}

TEST(WinGenOkCase, MappingStopsAtTheFirstZero) {
    // Built with an explicit length of 5 so that the embedded zero stays in the string.
    const std::u16string s(u"ab\0cd", 5);
    // Only the part before the zero is mapped; the rest is returned unchanged and the length stays
    // 5.
    EXPECT_EQ(Uppercase(kTurkish, s), std::u16string(u"AB\0cd", 5));
    EXPECT_EQ(Lowercase(kEnglishUS, std::u16string(u"AB\0CD", 5)), std::u16string(u"ab\0CD", 5));
    // A zero in the first position means nothing is mapped at all.
    EXPECT_EQ(Uppercase(kEnglishUS, std::u16string(u"\0x", 2)), std::u16string(u"\0x", 2));
}

TEST(WinGenOkCase, InPlaceMappingCountsWhatItMapped) {
    char16_t word[] = u"kiz";
    // The return value counts the characters mapped: all 3 of "kiz", with Turkish turning i into
    // dotted capital I.
    EXPECT_EQ(UppercaseIt(kTurkish, word), 3);
    EXPECT_EQ(std::u16string(word), u"K\u0130Z");
    EXPECT_EQ(LowercaseIt(kTurkish, word), 3);
    EXPECT_EQ(std::u16string(word), u"kiz");

    char16_t english[] = u"kiz";
    EXPECT_EQ(UppercaseIt(kEnglishUS, english), 3);
    EXPECT_EQ(std::u16string(english), u"KIZ");

    // An empty buffer and a null pointer both give a count of 0.
    char16_t empty[] = u"";
    EXPECT_EQ(UppercaseIt(kEnglishUS, empty), 0);
    EXPECT_EQ(LowercaseIt(kEnglishUS, nullptr), 0);
}

// ---- locales ----

TEST(WinGenOkLocale, CodePagesAndMeasurement) {
    EXPECT_EQ(LCIDToCodePage(kEnglishUS), 1252);
    EXPECT_EQ(LCIDToCodePage(kTurkish), 1254);
    EXPECT_EQ(CodePageFromLocale(kTurkish), 1254);
    // The existing comment marks Hindi as Unicode only, for which the code page reported is 0.
    EXPECT_EQ(LCIDToCodePage(kHindi), 0);  // Unicode only

    EXPECT_FALSE(UserDefaultMeasurements(kEnglishUS));
    EXPECT_TRUE(UserDefaultMeasurements(kEnglishUK));
    EXPECT_TRUE(UserDefaultMeasurements(kGerman));
    // The test process is expected to run under en-US, so the user default answers like
    // kEnglishUS.
    EXPECT_FALSE(UserDefaultMeasurements(LOCALE_USER_DEFAULT));  // the process default, en-US

    // A new list keeps the locale it was made with, saves as Unicode by default and starts empty.
    TLanguageStringlist texts(kTurkish);
    EXPECT_EQ(texts.Language, kTurkish);
    EXPECT_TRUE(texts.SaveUnicode);
    EXPECT_EQ(texts.Count(), 0);
}

// ---- paths, files and drives ----

TEST(WinGenOkPaths, NormalisedPath) {
    // Inputs of three characters or fewer are returned as given, so roots keep their trailing
    // delimiter.
    EXPECT_EQ(NormalisedPath(u"C:\\"), u"C:\\");  // three characters or fewer: unchanged
    EXPECT_EQ(NormalisedPath(u"/"), u"/");
    EXPECT_EQ(NormalisedPath(u"ab"), u"ab");
    EXPECT_EQ(NormalisedPath(u"/tmp/texts/"), u"/tmp/texts");
    // ".", ".." and doubled delimiters are resolved and the trailing delimiter is dropped:
    // "/tmp/./a/../texts//b/" becomes "/tmp/texts/b".
    EXPECT_EQ(NormalisedPath(u"/tmp/./a/../texts//b/"), u"/tmp/texts/b");
    // A relative path is resolved against the current directory.
    EXPECT_EQ(NormalisedPath(u"some/folder/"), FromPath(fs::current_path() / "some/folder"));

    char16_t buffer[261];
    // Filling with 'x' shows exactly where the terminating zero is written.
    std::fill(std::begin(buffer), std::end(buffer), u'x');
    NormalisedPathW(u"/tmp/texts/", buffer);
    EXPECT_EQ(std::u16string(buffer), u"/tmp/texts");
    EXPECT_EQ(buffer[260], u'\0');

    const std::u16string long_path = u"/" + std::u16string(400, u'a');
    // A path of 401 characters is cut to its first 260, and the zero still lands at index 260, the
    // last slot of the 261-element buffer.
    NormalisedPathW(long_path, buffer);
    EXPECT_EQ(std::u16string(buffer), long_path.substr(0, 260));
    EXPECT_EQ(buffer[260], u'\0');
}

TEST(WinGenOkPaths, WildCards) {
    // Either '*' or '?' anywhere in the name counts as a wildcard.
    EXPECT_TRUE(FileNameHasWildCards(u"/texts/*.txt"));
    EXPECT_TRUE(FileNameHasWildCards(u"a?.txt"));
    EXPECT_FALSE(FileNameHasWildCards(u"/texts/a.txt"));
}

TEST(WinGenOkDrives, OneFixedRootReportedAsDriveC) {
    // Only the root "/" and its "C:" spellings, in either letter case, count as the fixed drive.
    EXPECT_TRUE(Fixed_Drive(u"/"));
    EXPECT_TRUE(Fixed_Drive(u"C:\\"));
    EXPECT_TRUE(Fixed_Drive(u"c:"));
    EXPECT_FALSE(Fixed_Drive(u"D:\\"));
    EXPECT_FALSE(Fixed_Drive(u"/tmp"));
    EXPECT_FALSE(Fixed_Drive(u""));

    DriveBits = 0;
    EXPECT_TRUE(ValidDrive('c'));
    // The drive letter sets one bit per letter from A as bit 0, so C sets bit 2 and DriveBits
    // becomes 4.
    EXPECT_EQ(DriveBits, 4u);
    EXPECT_TRUE(ValidDriveW(u'C'));
    EXPECT_FALSE(ValidDrive('A'));
    EXPECT_FALSE(ValidDriveW(u'Z'));
    EXPECT_FALSE(ValidDriveW(u'1'));
    EXPECT_FALSE(ValidDriveW(u'\u00E7'));  // beyond the 32 bits
}

TEST(WinGenOkErrors, LastErrorText) {
    // The text follows whatever was last set with SetLastError, so the value for success differs
    // from that for an invalid parameter.
    SetLastError(ERROR_INVALID_PARAMETER);
    const std::u16string text = GetLastErrorString();
    EXPECT_FALSE(text.empty());
    SetLastError(ERROR_SUCCESS);
    EXPECT_NE(GetLastErrorString(), text);
    SetLastError(4242);
    // A code with no known text still yields a message containing the number, and no message
    // exceeds 255 characters.
    EXPECT_NE(GetLastErrorString().find(u"4242"), std::u16string::npos);
    EXPECT_LE(GetLastErrorString().size(), 255u);
    SetLastError(ERROR_SUCCESS);
}

class WinGenOkFolders : public TempDirTest {};

TEST_F(WinGenOkFolders, SubFoldersDepthFirstWithNamesAsOnDisk) {
    // The tree mixes ordinary folders, dot folders, files and a symlink back to the top, to show
    // which of them the listing enters.
    fs::create_directories(dir_ / "Beta" / "Inner");
    fs::create_directories(dir_ / "alpha");
    fs::create_directories(dir_ / ".hidden" / "deep");
    fs::create_directories(dir_ / "Beta" / ".git");
    Touch("Beta/file.txt");
    Touch("top.txt");
    fs::create_directory_symlink(dir_, dir_ / "Beta" / "Loop");  // back to the top

    const std::u16string top = FromPath(dir_);
    // Created before the listing so that every yield made during the walk is counted.
    YieldCounter yields;
    auto list = ListOfSubFolders(top, true);
    std::vector<std::u16string> got;
    for (int32_t i = 0; i < list->Count(); ++i) got.push_back(list->Get(i));
    // Dot folders and their contents, files and the symlink are left out; the subtree of Beta
    // comes before alpha and names keep their case.
    const std::vector<std::u16string> want = {top, top + u"/Beta", top + u"/Beta/Inner",
                                              top + u"/alpha"};
    EXPECT_EQ(got, want);
    // Every entry looked at: 4 at the top, 4 in Beta, none in Inner or alpha.
    EXPECT_EQ(yield_calls, 8);

    // A trailing delimiter is not doubled; without subfolders only the folder.
    auto with_delim = ListOfSubFolders(top + u"/", true);
    // With a trailing delimiter the same four entries come back, and the path join does not give
    // "//".
    ASSERT_EQ(with_delim->Count(), 4);
    EXPECT_EQ(with_delim->Get(1), top + u"/Beta");
    auto only = ListOfSubFolders(top, false);
    ASSERT_EQ(only->Count(), 1);
    EXPECT_EQ(only->Get(0), top);

    // Files, missing paths and the empty string are all not directories.
    EXPECT_TRUE(sIsADirectory(top + u"/Beta"));
    EXPECT_FALSE(sIsADirectory(top + u"/top.txt"));
    EXPECT_FALSE(sIsADirectory(top + u"/missing"));
    EXPECT_FALSE(sIsADirectory(u""));
    // A missing folder gives itself only.
    EXPECT_EQ(ListOfSubFolders(top + u"/missing", true)->Count(), 1);
}

class WinGenOkPrompts : public TempDirTest {};

TEST_F(WinGenOkPrompts, DiskSpace) {
    TRecordingPrompts prompts;
    // An empty path gives false without asking; a need of 1 in the temp folder is met, so true is
    // returned without asking.
    EXPECT_FALSE(ProceedIfLittleDiskSpace(u"", 1));
    EXPECT_TRUE(ProceedIfLittleDiskSpace(Path("out.txt"), 1));
    EXPECT_TRUE(prompts.shown.empty());

    // More than any disk holds: the user is asked, about the path given.
    const std::u16string target = Path("not/yet/there.txt");
    prompts.answers = {IDCANCEL};
    // Requesting the largest int64 cannot be met, so the user is asked, and a Cancel answer gives
    // false.
    EXPECT_FALSE(ProceedIfLittleDiskSpace(target, std::numeric_limits<int64_t>::max()));
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].caption, u"Confirmation");
    EXPECT_EQ(prompts.shown[0].flags, uint32_t(MB_OKCANCEL | MB_ICONQUESTION));
    const std::u16string& text = prompts.shown[0].text;
    EXPECT_EQ(text.rfind(u"Only ", 0), 0u) << U8(text);
    // The message names the path given, even though that file and its folders do not exist yet.
    EXPECT_NE(text.find(u"Mb space left on " + target + u" -- Proceed?"), std::u16string::npos)
        << U8(text);
    // Without an answer the default button (OK) goes on.
    EXPECT_TRUE(ProceedIfLittleDiskSpace(target, std::numeric_limits<int64_t>::max()));
}

TEST_F(WinGenOkPrompts, OverwriteAndBackup) {
    TRecordingPrompts prompts;
    const std::u16string name = Path("list.txt");
    // A file that does not exist yet is overwritten without asking, with or without backup.
    EXPECT_TRUE(OKToOverwrite(name));
    EXPECT_TRUE(OKToOverwriteWithBackup(name));
    EXPECT_TRUE(prompts.shown.empty());

    Touch("list.txt", "new");
    Touch("list.bak", "older backup");
    // Answers are taken in order, so the first question gets No and the second Yes.
    prompts.answers = {IDNO, IDYES};
    EXPECT_FALSE(OKToOverwrite(name));
    EXPECT_TRUE(OKToOverwrite(name));
    ASSERT_EQ(prompts.shown.size(), 2u);
    EXPECT_EQ(prompts.shown[0].text, u"Overwrite " + name + u"?");
    EXPECT_EQ(prompts.shown[0].flags, uint32_t(MB_YESNO | MB_ICONQUESTION));

    prompts.answers = {IDNO};
    EXPECT_FALSE(OKToOverwriteWithBackup(name));
    // A No leaves the older backup untouched.
    EXPECT_EQ(Read(dir_ / "list.bak"), "older backup");
    EXPECT_EQ(prompts.shown.back().text, u"Overwrite " + name + u" (with backup)?");

    prompts.answers = {IDYES};
    EXPECT_TRUE(OKToOverwriteWithBackup(name));
    // A Yes copies the current content of list.txt to list.bak, replacing the older backup; the
    // backup name swaps the extension for ".bak".
    EXPECT_EQ(Read(dir_ / "list.bak"), "new");

    // A file that would be its own backup cannot be backed up: no overwrite.
    Touch("old.bak", "keep");
    prompts.answers = {IDYES};
    EXPECT_FALSE(OKToOverwriteWithBackup(Path("old.bak")));
    EXPECT_EQ(Read(dir_ / "old.bak"), "keep");
    // Nor one whose backup cannot be written.
    Touch("blocked.txt");
    // A non-empty folder holds the backup name, so the backup cannot be written.
    fs::create_directories(dir_ / "blocked.bak" / "x");
    prompts.answers = {IDYES};
    EXPECT_FALSE(OKToOverwriteWithBackup(Path("blocked.txt")));
}

class WinGenOkBatchNames : public TempDirTest {};

TEST_F(WinGenOkBatchNames, NumbersOnFromOneCounter) {
    // The counter is shared process state, so it is reset before the test relies on its numbers.
    SetBatchFileStartNumberTo(0);
    YieldCounter yields;
    std::u16string name = Path("a.txt");
    EXPECT_TRUE(ForcedToBeNewFile(name));
    EXPECT_EQ(name, Path("a.txt"));  // free: unchanged
    // A free name is left alone and needs no yield.
    EXPECT_EQ(yield_calls, 0);

    Touch("a.txt");
    name = Path("a.txt");
    ForcedToBeNewFile(name);
    // A taken name gets "_" and the counter, counted on before use and padded to three digits, so
    // 0 gives "_001".
    EXPECT_EQ(name, Path("a_001.txt"));
    Touch("a_001.txt");
    name = Path("a.txt");
    ForcedToBeNewFile(name);
    EXPECT_EQ(name, Path("a_002.txt"));  // 001 is taken and the counter goes on anyway
    EXPECT_EQ(GetBatchFileStartNumber(), 2);
    // Each of the two renames yielded once.
    EXPECT_EQ(yield_calls, 2);

    // No "." at all: the empty extension keeps its dot.
    Touch("noext");
    name = Path("noext");
    ForcedToBeNewFile(name);
    EXPECT_EQ(name, Path("noext_003."));
    name = Path("fresh");
    ForcedToBeNewFile(name);
    // A free name without an extension still gains the trailing dot.
    EXPECT_EQ(name, Path("fresh."));

    // A "." in a folder name is not the file's extension.
    Touch("v1.2/report");
    name = Path("v1.2/report");
    ForcedToBeNewFile(name);
    EXPECT_EQ(name, Path("v1.2/report_004."));

    // The counter reaches past 3 digits.
    SetBatchFileStartNumberTo(999);
    name = Path("a.txt");
    ForcedToBeNewFile(name);
    // The padding is a minimum width, so 999 counts on to "_1000" rather than wrapping.
    EXPECT_EQ(name, Path("a_1000.txt"));
    SetBatchFileStartNumberTo(-5);
    // A negative start number is stored as 0.
    EXPECT_EQ(GetBatchFileStartNumber(), 0);
}

// ---- texts and numbers ----

TEST(WinGenOkTexts, SmallTextRoutines) {
    const std::pair<std::u16string, std::u16string> ampersands[] = {
        {u"a&b", u"a&&b"}, {u"a&&b", u"a&&b"}, {u"&", u"&&"},
        {u"&&&", u"&&&"},  {u"x&", u"x&&"},    {u"", u""},
        {u"R&D & Co", u"R&&D && Co"},
    };
    // A lone ampersand is doubled wherever it sits; the inputs that already hold "&&" come back as
    // given.
    for (const auto& [in, want] : ampersands) EXPECT_EQ(DoubleAnyAmpersands(in), want) << U8(in);

    // Rightstr gives the last n characters, all of them when n exceeds the length, and nothing for
    // 0 or a negative n.
    EXPECT_EQ(Rightstr(u"abc", 5), u"abc");
    EXPECT_EQ(Rightstr(u"abc", 3), u"abc");
    EXPECT_EQ(Rightstr(u"abc", 2), u"bc");
    EXPECT_EQ(Rightstr(u"abc", 0), u"");
    EXPECT_EQ(Rightstr(u"abc", -1), u"");

    // Letters come in the fixed order r, a, s, h, d for the attribute bits 1, 32, 4, 2 and 16;
    // other bits such as 128 add nothing.
    EXPECT_EQ(AttributesToStr(1 + 2 + 16), u"rhd");
    EXPECT_EQ(AttributesToStr(1 | 2 | 4 | 16 | 32), u"rashd");
    EXPECT_EQ(AttributesToStr(0), u"");
    EXPECT_EQ(AttributesToStr(128), u"");

    EXPECT_EQ(BooleanToStr(true), u"true");
    EXPECT_EQ(BooleanToStr(false), u"false");
    // Only "true" in any letter case is true; other words, trailing spaces and the empty string
    // are false.
    EXPECT_TRUE(StrToBoolean(u"TRUE"));
    EXPECT_TRUE(StrToBoolean(u"true"));
    EXPECT_FALSE(StrToBoolean(u"yes"));
    EXPECT_FALSE(StrToBoolean(u"true "));
    EXPECT_FALSE(StrToBoolean(u""));
}

TEST(WinGenOkNumbers, IntToDecStrIsExactUnderBothSettings) {
    struct Case {
        int64_t value;
        const char16_t* english;
        const char16_t* german;
    };
    const Case cases[] = {
        {0, u"0", u"0"},
        {999, u"999", u"999"},
        {1000, u"1,000", u"1.000"},
        {-1000, u"-1,000", u"-1.000"},
        {1234567, u"1,234,567", u"1.234.567"},
        {16777216, u"16,777,216", u"16.777.216"},
        {16777217, u"16,777,217", u"16.777.217"},  // past 2^24: still exact
        {123456789, u"123,456,789", u"123.456.789"},
        {9007199254740993, u"9,007,199,254,740,993", u"9.007.199.254.740.993"},  // 2^53 + 1
        {std::numeric_limits<int64_t>::min(), u"-9,223,372,036,854,775,808",
         u"-9.223.372.036.854.775.808"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IntToDecStr(c.value, English()), c.english) << c.value;
        EXPECT_EQ(IntToDecStr(c.value, German()), c.german) << c.value;
    }
    EXPECT_EQ(IntToDecStr(int32_t{16777217}, English()), u"16,777,217");
    EXPECT_EQ(IntToDecStr(std::numeric_limits<int32_t>::max(), English()), u"2,147,483,647");
    EXPECT_EQ(IntToDecStr(std::numeric_limits<int32_t>::min(), English()), u"-2,147,483,648");
    TFormatSettings none = English();
    // A zero separator turns grouping off.
    none.ThousandSeparator = 0;
    EXPECT_EQ(IntToDecStr(int32_t{1234567}, none), u"1234567");
}

TEST(WinGenOkNumbers, RealToDecStr) {
    EXPECT_EQ(RealToDecStr(1234.5, English()), u"1,234.50");
    EXPECT_EQ(RealToDecStr(1234.5, German()), u"1.234,50");
    // Two decimals, rounded: -1234567.891 shows as "-1,234,567.89".
    EXPECT_EQ(RealToDecStr(-1234567.891, English()), u"-1,234,567.89");
    // No zero is written before the decimal separator.
    EXPECT_EQ(RealToDecStr(0.5, English()), u".50");
    // A float has a 24-bit significand, so 2^24 + 1 rounds to 2^24.
    EXPECT_EQ(Int64ToSingle(16777217), 16777216.0f);
}

// ---- dates and times ----

TEST(WinGenOkDates, ElapsedSecondsCountOnlyTheTimeOfDay) {
    const TDateTime now = EncodeDate(2024, 5, 6) + EncodeTime(10, 0, 0, 0);
    FixedClock clock(now);
    // TDateTime counts days, so 90/86400 of a day is 90 seconds.
    EXPECT_EQ(SecondsElapsedSince(now - 90.0 / 86400), 90);
    // Only the time of day counts: 10:00 against 09:00 of the previous day gives 3600, not 90000.
    EXPECT_EQ(SecondsElapsedSince(now - 25.0 / 24), 3600);
    EXPECT_EQ(SecondsElapsedSince(now), 0);
    // 10 hours is 36000 seconds, and half a day 43200.
    EXPECT_EQ(TodaysTimeInSeconds(now), 36000);
    EXPECT_EQ(TodaysTimeInSeconds(EncodeDate(2024, 5, 6) + 0.5), 43200);
    // The whole-day part of the fixed clock's date.
    EXPECT_EQ(TodayAsLongint(), static_cast<int32_t>(EncodeDate(2024, 5, 6)));
}

class WinGenOkProgramDate : public TempDirTest {
protected:
    void TearDown() override {
        // The program file name is reset before the folder holding that file is removed.
        SetProgramFileNameForTests(u"");
        TempDirTest::TearDown();
    }
};

TEST_F(WinGenOkProgramDate, CompilationDateIsTheProgramFilesDate) {
    Touch("program");
    struct tm local {};
    local.tm_year = 2021 - 1900;
    // tm_mon counts from 0, so 2 is March, and tm_year counts from 1900.
    local.tm_mon = 2;
    local.tm_mday = 4;
    local.tm_hour = 12;
    // -1 lets mktime decide daylight saving, so the time stays 12:00 local.
    local.tm_isdst = -1;
    const time_t when = mktime(&local);
    const utimbuf times{when, when};
    // Sets both access and modification time of the file to that moment.
    ASSERT_EQ(utime((dir_ / "program").c_str(), &times), 0);
    SetProgramFileNameForTests(Path("program"));

    // 12:00 is half a day, so noon on 4 March 2021 is the date plus 0.5.
    EXPECT_NEAR(Compilation_DateTime(), EncodeDate(2021, 3, 4) + 0.5, 1e-6);
    // The date text follows UserDefaultFormatSettings, so the settings are saved and restored
    // around the change.
    const TFormatSettings saved = UserDefaultFormatSettings;
    UserDefaultFormatSettings.ShortDateFormat = u"dd/mm/yyyy";
    UserDefaultFormatSettings.DateSeparator = u'/';
    EXPECT_EQ(Compilation_Date(), u"04/03/2021");
    EXPECT_EQ(Compilation_Year(), u"2021");
    UserDefaultFormatSettings = saved;

    SetProgramFileNameForTests(Path("missing"));
    // A missing program file gives 0.
    EXPECT_EQ(Compilation_DateTime(), 0.0);
}

// ---- wide buffers ----

TEST(WinGenOkBuffers, ScanAndSwap) {
    const char16_t text[] = u"abcabc";
    // The pointer to the first match within the first n characters: 'c' sits at index 2, so a
    // count of 2 misses it.
    EXPECT_EQ(StrLScanW(text, u'c', 6), text + 2);
    EXPECT_EQ(StrLScanW(text, u'c', 2), nullptr);
    EXPECT_EQ(StrLScanW(text, u'z', 6), nullptr);
    EXPECT_EQ(StrLScanW(text, u'a', 0), text);
    // A null buffer gives null.
    EXPECT_EQ(StrLScanW(nullptr, u'a', 5), nullptr);

    char16_t buffer[] = {0x1234, 0x00FF, 0, 0x5678};
    // Each code unit up to the terminating zero has its two bytes swapped: 0x1234 becomes 0x3412.
    StrSwapByteOrder(buffer);
    EXPECT_EQ(buffer[0], 0x3412);
    EXPECT_EQ(buffer[1], 0xFF00);
    EXPECT_EQ(buffer[3], 0x5678);  // past the terminator: untouched
    StrSwapByteOrder(nullptr);
}

// ---- start-up and shut-down ----

TEST(WinGenOkStartUp, WorkAreaFormatSettingsAndQuitLine) {
    const TRect saved_area = DesktopWorkArea();
    // The test expects a 1920 by 1040 default work area from the platform layer.
    EXPECT_EQ(saved_area, (TRect{0, 0, 1920, 1040}));
    SetDesktopWorkArea({10, 20, 800, 600});
    // Initialisation copies the work area into Work_Area and resets the date settings and the
    // batch counter.
    WinGenOk_initialization();
    EXPECT_EQ(Work_Area, (TRect{10, 20, 800, 600}));
    EXPECT_EQ(UserDefaultFormatSettings.ShortDateFormat, FormatSettings().ShortDateFormat);
    EXPECT_EQ(GetBatchFileStartNumber(), 0);

    const fs::path log = fs::temp_directory_path() / ("cv_wingenok_log_" + std::to_string(::getpid()));
    fs::remove(log);
    SetLogFilename(FromPath(log));
    keeping_log = true;
    // With keeping_log set, finalisation writes the quit line to the log, and the later line must
    // follow it directly.
    WinGenOk_finalization();
    AddToLogFile(u"next");
    keeping_log = false;
    std::ifstream in(log, std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    std::u16string text;
    // Skips the first two bytes and reads the rest as little-endian UTF-16 units.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        text.push_back(static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) |
                                             static_cast<uint8_t>(bytes[i + 1]) << 8));
    EXPECT_NE(text.find(u"quit wingenok, "), std::u16string::npos) << U8(text);
    EXPECT_NE(text.find(u"next"), std::u16string::npos);
    // The quit text must be followed by "next" and not by a line break.
    EXPECT_EQ(text.find(u"quit wingenok, \r\n"), std::u16string::npos);  // no line break
    fs::remove(log);
    SetLogFilename(u"");

    SetDesktopWorkArea(saved_area);
    // Restores the work area and initialises again, so Work_Area matches it for later tests.
    WinGenOk_initialization();
}
