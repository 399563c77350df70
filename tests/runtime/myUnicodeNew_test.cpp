/*
 * Exercises the wide-string runtime: owned buffer copies, one-based scanning, tab expansion, the
 * fixed 81-unit search-word field, decoding of braced and hash character-number forms,
 * unit-counted fills and text measuring through a registered fixed-width measurer. Most tests run
 * tables of cases and print the input when a case fails. The last test needs its calls in order:
 * logging is started and pointed at a temporary file, the module is initialized, its extent
 * procedure is used, and then the module and logging are finalized before the log is read back as
 * UTF-16 bytes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <unistd.h>

#include "platform/vcl/SysUtils.h"
#include "platform/vcl/TextMeasure.h"
#include "runtime/identity/logging_utilities.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/strings/myUnicodeNew.h"

using namespace cv;
namespace fs = std::filesystem;

namespace {

// Turns a possibly null pointer into a string, giving the literal "<null>" for null so that a null
// result fails the comparison with a readable value instead of being dereferenced.
std::u16string Str(const char16_t* p) { return p ? std::u16string(p) : u"<null>"; }
std::string Str(const uint8_t* p) { return p ? std::string(reinterpret_cast<const char*>(p)) : "<null>"; }

}  // namespace

// ---- owned buffers ----

TEST(OwnedBuffers, CheckedCopiesHoldExactlyNUnitsAndAZero) {
    // The source has no terminator and is allocated to its units exactly.
    const auto wide = std::make_unique<char16_t[]>(3);
    // Six bytes are three char16_t units; no terminator is copied, so any read beyond n units
    // would leave the allocation.
    std::memcpy(wide.get(), u"abc", 6);
    const auto narrow = std::make_unique<uint8_t[]>(3);
    std::memcpy(narrow.get(), "abc", 3);

    // null_source passes nullptr in place of the buffer; want is the expected UTF-8 text of both
    // the wide copy and the narrow copy.
    struct Case { bool null_source; int32_t n; const char* want; };
    const Case cases[] = {
        {false, 3, "abc"}, {false, 2, "ab"}, {false, 0, ""},
        {false, -1, ""}, {false, -2147483647 - 1, ""},  // a negative length gives an empty text
        {true, 3, ""},
    };
    // Each checked copy must give a non-null buffer holding the first n units followed by a zero:
    // n of 3 gives "abc" and 2 gives "ab", while zero, negative lengths down to the int32 minimum
    // and a null source each give an empty text.
    for (const Case& c : cases) {
        TOwnedPWideChar w(CheckedNewLenPchar(c.null_source ? nullptr : wide.get(), c.n));
        TOwnedPAnsichar a(CheckedNewLenPAnsichar(c.null_source ? nullptr : narrow.get(), c.n));
        ASSERT_TRUE(w && a);
        EXPECT_EQ(Str(a.get()), c.want) << c.n;
        EXPECT_EQ(UTF8Encode(Str(w.get())), c.want) << c.n;
    }
}

// The unchecked copies read up to the terminator. Unlike the checked copies, a null source gives
// null rather than an empty buffer, and both delete functions accept null.
TEST(OwnedBuffers, CopiesOfZeroTerminatedTexts) {
    TOwnedPWideChar w(MyNewPChar(u"h\u00E9llo"));
    EXPECT_EQ(Str(w.get()), u"h\u00E9llo");
    TOwnedPWideChar empty(MyNewPChar(u""));
    EXPECT_EQ(Str(empty.get()), u"");
    TOwnedPAnsichar a(MyNewPAnsichar(reinterpret_cast<const uint8_t*>("abc")));
    EXPECT_EQ(Str(a.get()), "abc");
    EXPECT_EQ(MyNewPChar(nullptr), nullptr);
    EXPECT_EQ(MyNewPAnsichar(nullptr), nullptr);
    DeletePWideChar(nullptr);
    DeletePAnsichar(nullptr);
}

// ---- strings ----

TEST(MyUnicodeNew, StrScanIndexFindsFromAOneBasedStart) {
    // The start is one-based and the result is the one-based position of the first match at or
    // after it, or 0 when there is none: in "abcabc", searching 'c' from 4 passes over the 'c' at
    // 3 and finds 6. A start of 0 or -5 behaves like 1, and a start past the end gives 0.
    struct Case { const char16_t* s; char16_t c; int32_t start; int32_t want; };
    const Case cases[] = {
        {u"abcabc", u'c', 4, 6}, {u"abcabc", u'c', 3, 3}, {u"abcabc", u'a', 1, 1},
        {u"ab", u'c', 1, 0}, {u"ab", u'a', 3, 0}, {u"ab", u'b', 2, 2},
        {u"", u'a', 1, 0}, {u"ab", u'a', 0, 1}, {u"ab", u'a', -5, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StrScanIndex(c.s, c.c, c.start), c.want) << UTF8Encode(c.s) << " " << c.start;
}

// Each tab becomes a fixed run of spaces, not a move to the next tab stop: "a\tb" with 3 gives
// "a", three spaces, then "b". A width of zero or less just removes the tabs.
TEST(MyUnicodeNew, ExpandTabbedWideString) {
    EXPECT_EQ(ExpandTabbedWideString(u"a\tb", 3), u"a   b");
    EXPECT_EQ(ExpandTabbedWideString(u"\t\ta\t", 1), u"  a ");
    EXPECT_EQ(ExpandTabbedWideString(u"a\tb", 0), u"ab");
    EXPECT_EQ(ExpandTabbedWideString(u"a\tb", -2), u"ab");
    EXPECT_EQ(ExpandTabbedWideString(u"none", 4), u"none");
}

// The field is 81 units, or 162 bytes. A conversion keeps at most 80 units and zeroes every unit
// after the text, so "ab" leaves units 2 to 80 zero and the empty string zeroes the whole field.
TEST(MyUnicodeNew, SearchWordFieldKeepsEightyUnitsAndClearsTheRest) {
    search_word_type32 field;
    std::memset(field, 0x55, sizeof field);  // what a previous text left behind

    const std::u16string hundred(100, u'w');
    StringToSearch_word_type32(hundred, field);
    EXPECT_EQ(Search_word_type32ToString(field), hundred.substr(0, 80));
    EXPECT_EQ(field[80], 0);

    StringToSearch_word_type32(u"ab", field);
    EXPECT_EQ(Search_word_type32ToString(field), u"ab");
    for (size_t i = 2; i < 81; ++i) EXPECT_EQ(field[i], 0) << i;

    StringToSearch_word_type32(u"", field);
    const uint8_t zeros[162] = {};
    EXPECT_EQ(std::memcmp(field, zeros, 162), 0);
}

// The cut falls before a surrogate pair rather than between its halves, so the result here is 79
// units rather than 80; 78 units plus a pair make exactly 80 and are kept whole.
TEST(MyUnicodeNew, SearchWordFieldDoesNotSplitASurrogatePair) {
    search_word_type32 field;
    // A pair at units 79-80: the cut would leave its lead alone.
    const std::u16string s = std::u16string(79, u'a') + u"\U0001F600";
    StringToSearch_word_type32(s, field);
    EXPECT_EQ(Search_word_type32ToString(field), std::u16string(79, u'a'));
    // A pair that fits stays.
    const std::u16string fits = std::u16string(78, u'a') + u"\U0001F600";
    StringToSearch_word_type32(fits, field);
    EXPECT_EQ(Search_word_type32ToString(field), fits);
}

// With no zero anywhere in the field, reading back stops at the field's end and gives all 81
// units.
TEST(MyUnicodeNew, SearchWordFieldWithoutTerminatorReadsAllUnits) {
    search_word_type32 field;
    for (char16_t& u : field) u = u'z';
    EXPECT_EQ(Search_word_type32ToString(field), std::u16string(81, u'z'));
}

// IsHashSymbol accepts the code 27 but not '#', while IsHashOrBrace accepts '#' and '{' but
// neither 27 nor '}'.
TEST(MyUnicodeNew, HashAndBraceTests) {
    EXPECT_TRUE(IsHashSymbol(27));
    EXPECT_FALSE(IsHashSymbol(u'#'));
    EXPECT_TRUE(IsHashOrBrace(u'#'));
    EXPECT_TRUE(IsHashOrBrace(u'{'));
    EXPECT_FALSE(IsHashOrBrace(27));
    EXPECT_FALSE(IsHashOrBrace(u'}'));
}

// ---- character-number forms ----

TEST(MyUnicodeNew, FormatValidNumberStrDecodesTheForms) {
    // result is the code of the last form converted in the call, or -1 when none converted; out is
    // the string after it has been decoded in place.
    struct Case { const char16_t* in; const char16_t* out; int32_t result; };
    const Case cases[] = {
        // valid forms
        {u"a{CHR(66)}c", u"aBc", 66},
        {u"#65#66", u"AB", 66},
        {u"{chr($41)}{Chr(66)}", u"AB", 66},
        {u"{CHR( 67)}", u"C", 67},
        {u"x#0065y", u"xAy", 65},
        {u"{CHR(65)}#66", u"AB", 66},
        {u"{CHR(35)}66", u"B", 66},              // a braced form can make a hash form
        {u"no forms", u"no forms", -1},
        // supplementary characters become a surrogate pair
        {u"{CHR($1F600)}", u"\U0001F600", 0x1F600},
        {u"#128512!", u"\U0001F600!", 0x1F600},
        {u"{CHR(1114111)}", u"\U0010FFFF", 0x10FFFF},
        // codes that name no character stay as they are
        {u"{CHR(0)}", u"{CHR(0)}", -1},
        {u"{CHR(-5)}", u"{CHR(-5)}", -1},
        {u"{CHR(1114112)}", u"{CHR(1114112)}", -1},
        {u"{CHR($FFFFFFFF)}", u"{CHR($FFFFFFFF)}", -1},
        {u"{CHR(55296)}", u"{CHR(55296)}", -1},   // a lone lead surrogate
        {u"{CHR($DFFF)}", u"{CHR($DFFF)}", -1},   // a lone trail surrogate
        {u"#0", u"#0", -1},
        {u"#56320", u"#56320", -1},
        {u"#99999999999", u"#99999999999", -1},
        // forms that are not complete, or bad numbers, are plain text
        {u"x{CHR(zz)}", u"x{CHR(zz)}", -1},
        {u"{CHR($zz)}", u"{CHR($zz)}", -1},
        {u"{CHR($)}", u"{CHR($)}", -1},
        {u"{CHR()}", u"{CHR()}", -1},
        {u"{CHR(65", u"{CHR(65", -1},
        {u"a)}{CHR(65)}", u"a)}{CHR(65)}", -1},   // the close stands before the open
        {u"#", u"#", -1},
        {u"#x41;", u"#x41;", -1},                 // no hexadecimal hash form
        // a braced form that does not convert ends the braced phase
        {u"{CHR(zz)}{CHR(65)}", u"{CHR(zz)}{CHR(65)}", -1},
        {u"{CHR(zz)}#65", u"{CHR(zz)}A", 65},
        // a hash form that does not convert is passed over
        {u"#x#65", u"#xA", 65},
        {u"##65", u"#A", 65},
        {u"#0#66", u"#0B", 66},
    };
    // Braced forms are all decoded before hash forms: in "{CHR(35)}66" the braced pass yields
    // "#66", which the hash pass then turns into "B". A braced form that fails ends braced
    // decoding, but a failing hash form is passed over and later ones still convert, so "#x#65"
    // gives "#xA".
    for (const Case& c : cases) {
        std::u16string s = c.in;
        EXPECT_EQ(MyFormatValidNumberStr(s), c.result) << UTF8Encode(c.in);
        EXPECT_EQ(s, c.out) << UTF8Encode(c.in);
    }
}

namespace {
// Yield callback that counts its calls through the int pointer stored beside it in
// AYieldProcessProc.
void CountYield(void* data) { ++*static_cast<int*>(data); }
}  // namespace

TEST(MyUnicodeNew, FormatValidNumberStrYieldsOncePerPass) {
    int calls = 0;
    // The procedure points at a local counter, so it is cleared right after the call to keep later
    // code from calling through a pointer to a finished stack frame.
    AYieldProcessProc = {&CountYield, &calls};
    std::u16string s = u"{CHR(65)}{CHR(66)}#67";
    MyFormatValidNumberStr(s);
    AYieldProcessProc = {};
    EXPECT_EQ(s, u"ABC");
    // Braced: two forms and the pass that ends; hash: one form and the pass that ends.
    EXPECT_EQ(calls, 5);
}

// ---- buffers and measuring ----

TEST(MyUnicodeNew, FillWCharWritesWholeUnits) {
    // The length is in bytes and only whole units are written: 5 bytes fill 2 units, 1 byte fills
    // none, and a null buffer is ignored.
    char16_t buffer[4] = {u'a', u'a', u'a', u'a'};
    FillWChar(buffer, 5, u'x');
    EXPECT_EQ(std::u16string(buffer, 4), u"xxaa");
    FillWChar(buffer, 1, u'y');
    EXPECT_EQ(std::u16string(buffer, 4), u"xxaa");
    FillWChar(nullptr, 8, u'y');
}

// The extent is the per-character width times count, by the fixed height, so 3 characters at 7
// give 21 by 13. A count of 0 or below, handle 0 or a null text each give a zero size, overwriting
// the 99s.
TEST(MyUnicodeNew, GetTextExtentMeasuresOrGivesZero) {
    TFixedTextMeasurer metrics(7, 13);
    // The registration supplies the handle through which GetTextExtentW reaches the fixed
    // measurer.
    TTextMeasurerRegistration dc(metrics);
    TSize size{99, 99};
    GetTextExtentW(dc.Handle(), u"abc", 3, size);
    EXPECT_EQ(size, (TSize{21, 13}));

    for (int32_t count : {0, -1}) {
        size = {99, 99};
        GetTextExtentW(dc.Handle(), u"abc", count, size);
        EXPECT_EQ(size, TSize{}) << count;
    }
    size = {99, 99};
    GetTextExtentW(0, u"abc", 3, size);  // no such device context
    EXPECT_EQ(size, TSize{});
    size = {99, 99};
    GetTextExtentW(dc.Handle(), nullptr, 3, size);
    EXPECT_EQ(size, TSize{});
}

TEST(MyUnicodeNew, StartSetsAndFinishClearsTheExtentProcedure) {
    // A folder named after the process id keeps concurrent runs from sharing one log file.
    const fs::path dir = fs::temp_directory_path() / ("myUnicodeNew_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    logging_utilities_initialization();
    SetLogFilename(FromPath(dir / "debug.log"));

    // Initialization sets MyGetTextExtentExPointW, and finalization below must reset it to null.
    myUnicodeNew_initialization();
    ASSERT_NE(MyGetTextExtentExPointW, nullptr);
    TFixedTextMeasurer metrics(10, 20);
    {
        TTextMeasurerRegistration dc(metrics);
        TSize size;
        int32_t fit = -1;
        int32_t extents[4] = {};
        // At 10 per character, four characters are 40 wide. With a limit of 25 only two fit, since
        // 20 is within it and 30 is not, and extents[3] holds the running width through the fourth
        // character.
        EXPECT_TRUE(MyGetTextExtentExPointW(dc.Handle(), u"abcd", 4, size, extents, fit, 25));
        EXPECT_EQ(size, (TSize{40, 20}));
        EXPECT_EQ(fit, 2);
        EXPECT_EQ(extents[3], 40);
        EXPECT_FALSE(MyGetTextExtentExPointW(0, u"abcd", 4, size, extents, fit, 25));
    }

    // Logging is switched on only for finalization, whose closing line the test looks for at the
    // end of the log.
    keeping_log = true;
    myUnicodeNew_finalization();
    keeping_log = false;
    logging_utilities_finalization();
    EXPECT_EQ(MyGetTextExtentExPointW, nullptr);

    std::ifstream in(dir / "debug.log", std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    // The log holds UTF-16 units, so its bytes are copied into half as many char16_t; an odd last
    // byte would be dropped.
    std::u16string text(bytes.size() / 2, u'\0');
    std::memcpy(text.data(), bytes.data(), text.size() * 2);
    const std::u16string quit = u"quit myUnicodeNew, ";
    ASSERT_GE(text.size(), quit.size());
    EXPECT_EQ(text.substr(text.size() - quit.size()), quit);  // no line break after it
    fs::remove_all(dir);
}
