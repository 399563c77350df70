/*
 * Checks the general string-editing helpers: removing characters, collapsing spaces, trimming,
 * reversing, handling line ends, finding significant characters, replacing, shaping file names,
 * appending lines to text files and summing a buffer. Most tests pass tables of cases to
 * CheckCases, which runs each case's edit function and reports its name and input on failure.
 * YieldCounter and DefaultLocale each change process-wide state for one scope: the first installs
 * a callback in AYieldProcessProc to count the helpers' yields, and the second switches the
 * default locale and then restores it. The file tests work in a per-process temporary folder that
 * SetUp creates and TearDown removes.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/vcl/StringLists.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Locale.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/strings/bare_assemb.h"
#include "runtime/strings/my_string_functions.h"

using namespace cv;
namespace fs = std::filesystem;

namespace {

// Counts the host's yields while it lives.
struct YieldCounter {
    int calls = 0;
    // The hook holds a function and a context pointer, and Count casts the context back to the
    // counter that installed it.
    YieldCounter() { AYieldProcessProc = {&Count, this}; }
    // Each constructor replaces the hook and each destructor clears it, so only one counter can be
    // live at a time.
    ~YieldCounter() { AYieldProcessProc = {}; }
    static void Count(void* self) { ++static_cast<YieldCounter*>(self)->calls; }
};

// The process default locale set for one test.
struct DefaultLocale {
    // A member initializer runs before the constructor body, so this records the locale in force
    // before the switch, and the destructor restores that locale.
    LCID saved = GetUserDefaultLCID();
    explicit DefaultLocale(LCID locale) { SetDefaultLCID(locale); }
    ~DefaultLocale() { SetDefaultLCID(saved); }
};

// edit binds any extra arguments so that every helper takes one string and returns one string;
// what names the helper in failure output.
struct Case {
    const char* what;
    std::function<std::u16string(std::u16string_view)> edit;
    std::u16string input;
    std::u16string expected;
};

void CheckCases(const std::vector<Case>& cases) {
    // EXPECT_EQ does not stop the test, so every case runs and each failure names its helper and
    // input.
    for (const Case& c : cases)
        EXPECT_EQ(c.edit(c.input), c.expected) << c.what << " of \"" << UTF8Encode(c.input) << '"';
}

// ---------------------------------------------------------------------------
// Removing, quotes and values

TEST(StringEditing, RemovingCharactersQuotesAndValues) {
    auto of_x = [](std::u16string_view s) { return StrippedOfChar(s, u'x'); };
    auto of_set = [](std::u16string_view s) { return StrippedOfChars(s, u"ab,"); };
    auto initial_hash = [](std::u16string_view s) { return RemovedInitialChar(s, u'#'); };
    // A doubled ampersand becomes one and a single ampersand is dropped, so &&&x gives &x.
    // DoubleQuotesAdded trims white space before quoting. DoubleQuotesRemoved trims and then drops
    // every double quote, inner ones included, keeping the spaces inside. ValueString keeps
    // everything after the first equals sign, or nothing if there is none.
    CheckCases({
        {"StrippedOfChar", of_x, u"xaxxbx", u"ab"},
        {"StrippedOfChar", of_x, u"xxx", u""},
        {"StrippedOfChar", of_x, u"", u""},
        {"StrippedOfCommas", StrippedOfCommas, u"1,234,567", u"1234567"},
        {"StrippedOfChars", of_set, u"a,b,c;d", u"c;d"},
        {"StrippedOfChars", of_set, u"", u""},
        {"StrippedOfSingleAmpersands", StrippedOfSingleAmpersands, u"&File", u"File"},
        {"StrippedOfSingleAmpersands", StrippedOfSingleAmpersands, u"A&&B", u"A&B"},
        {"StrippedOfSingleAmpersands", StrippedOfSingleAmpersands, u"&&&x", u"&x"},
        {"StrippedOfSingleAmpersands", StrippedOfSingleAmpersands, u"Save &as&", u"Save as"},
        {"RemovedInitialChar", initial_hash, u"##a", u"#a"},
        {"RemovedInitialChar", initial_hash, u"a#", u"a#"},
        {"RemovedInitialChar", initial_hash, u"", u""},
        {"DoubleQuotesAdded", DoubleQuotesAdded, u" \tword list\r\n", u"\"word list\""},
        {"DoubleQuotesAdded", DoubleQuotesAdded, u"", u"\"\""},
        {"DoubleQuotesRemoved", DoubleQuotesRemoved, u"  \"a \"b\"\"  ", u"a b"},
        {"DoubleQuotesRemoved", DoubleQuotesRemoved, u"\" x \"", u" x "},
        {"ValueString", ValueString, u"key=a=b", u"a=b"},
        {"ValueString", ValueString, u"key=", u""},
        {"ValueString", ValueString, u"no value", u""},
    });
}

TEST(StringEditing, RemovedEmptyLinesKeepsLinesWithText) {
    // A line counts as empty when it holds only spaces or tabs. Only CRLF ends a line, so a bare
    // LF leaves one line, and a final blank fragment without CRLF is dropped.
    CheckCases({
        {"RemovedEmptyLinesOf", RemovedEmptyLinesOf, u"a\r\n\r\n \t\r\nb\r\n", u"a\r\nb\r\n"},
        {"RemovedEmptyLinesOf", RemovedEmptyLinesOf, u"\r\n  x\r\n  ", u"  x\r\n"},
        {"RemovedEmptyLinesOf", RemovedEmptyLinesOf, u"a\nb", u"a\nb"},
        {"RemovedEmptyLinesOf", RemovedEmptyLinesOf, u"", u""},
    });
}

// ---------------------------------------------------------------------------
// Collapsing spaces

TEST(StringEditing, CollapsingSpaces) {
    auto first5 = [](std::u16string_view s) { return StripWhiteSpaceAndCRLFW(s, 5); };
    auto first0 = [](std::u16string_view s) { return StripWhiteSpaceAndCRLFW(s, 0); };
    auto first99 = [](std::u16string_view s) { return StripWhiteSpaceAndCRLFW(s, 99); };
    auto first_neg = [](std::u16string_view s) { return StripWhiteSpaceAndCRLFW(s, -1); };
    // StrippedDoubleSpaces collapses only runs of plain spaces. StrippedSpacesBeforePunctuation
    // removes plain spaces from the white space before a punctuation mark but keeps the no-break
    // space and the tab; symbols such as + and $ do not count, while a punctuation mark outside
    // the 16-bit range does. For StripWhiteSpaceAndCRLFW, n limits the input units read: with 5,
    // a, CR, LF, tab and b are read, the three white-space units become one space and cd is never
    // reached. A NUL also ends the input, and n of zero or less gives an empty result.
    CheckCases({
        {"StrippedDoubleSpaces", StrippedDoubleSpaces, u"a   b  ", u"a b "},
        {"StrippedDoubleSpaces", StrippedDoubleSpaces, u"   ", u" "},
        {"StrippedDoubleSpaces", StrippedDoubleSpaces, u"a\t\tb \u00A0 c", u"a\t\tb \u00A0 c"},
        {"StrippedDoubleSpaces", StrippedDoubleSpaces, u"", u""},
        {"StrippedSpacesBeforePunctuation", StrippedSpacesBeforePunctuation, u"word , next .",
         u"word, next."},
        {"StrippedSpacesBeforePunctuation", StrippedSpacesBeforePunctuation, u"a  ,  b", u"a,  b"},
        {"StrippedSpacesBeforePunctuation", StrippedSpacesBeforePunctuation,
         u"a \u00A0\t!", u"a\u00A0\t!"},
        {"StrippedSpacesBeforePunctuation", StrippedSpacesBeforePunctuation, u"x + y $ 5",
         u"x + y $ 5"},
        {"StrippedSpacesBeforePunctuation", StrippedSpacesBeforePunctuation,
         u"a \U00010100 b", u"a\U00010100 b"},
        {"StrippedSpacesBeforePunctuation", StrippedSpacesBeforePunctuation, u"trailing  ",
         u"trailing  "},
        {"StripWhiteSpaceAndCRLFW", first5, u"a\r\n\tb", u"a b"},
        {"StripWhiteSpaceAndCRLFW", first5, u"a\r\n\tbcd", u"a b"},
        {"StripWhiteSpaceAndCRLFW", first5, u"\tab\x01" u"c", u" ab c"},
        {"StripWhiteSpaceAndCRLFW", first99, std::u16string(u"a  b\0 c", 7), u"a b"},
        {"StripWhiteSpaceAndCRLFW", first99, u"  x  ", u" x "},
        {"StripWhiteSpaceAndCRLFW", first0, u" x", u""},
        {"StripWhiteSpaceAndCRLFW", first_neg, u" x", u""},
    });
}

// ---------------------------------------------------------------------------
// Trimming and reversing

TEST(StringEditing, TrimmingTakesUnicodeWhiteSpaceOnly) {
    // The characters removed are Unicode white space, including NEL, the line and paragraph
    // separators, the no-break space and the ideographic space; other controls, the zero-width
    // space and the byte-order mark stay.
    CheckCases({
        {"WideTrimSpaceOnly", WideTrimSpaceOnly, u" \t\r\nword\u00A0\u3000", u"word"},
        {"WideTrimSpaceOnly", WideTrimSpaceOnly, u"\u0085\u2028a b\u2029\u000B\u000C", u"a b"},
        {"WideTrimSpaceOnly", WideTrimSpaceOnly, u"\x01 a \x1F", u"\x01 a \x1F"},
        {"WideTrimSpaceOnly", WideTrimSpaceOnly, u"\u200Ba\uFEFF", u"\u200Ba\uFEFF"},
        {"WideTrimSpaceOnly", WideTrimSpaceOnly, u" \u00A0\u3000\t", u""},
        {"WideTrimSpaceOnly", WideTrimSpaceOnly, u"", u""},
    });
}

TEST(StringEditing, ReversingKeepsSurrogatePairsWhole) {
    // A valid high-low pair moves as one unit. In the fourth case the low-then-high units are two
    // lone surrogates reversed one by one, which leaves them in high-low order; a lone high
    // surrogate also moves by itself.
    CheckCases({
        {"BackwardsStr", BackwardsStr, u"abc", u"cba"},
        {"BackwardsStr", BackwardsStr, u"a\U0001F600b", u"b\U0001F600a"},
        {"BackwardsStr", BackwardsStr, u"\U00010400\U0001D11E", u"\U0001D11E\U00010400"},
        {"BackwardsStr", BackwardsStr, u"x\xDC00\xD800y", u"y\xD800\xDC00x"},
        {"BackwardsStr", BackwardsStr, u"\xD800" u"a", u"a\xD800"},
        {"BackwardsStr", BackwardsStr, u"", u""},
    });
}

// ---------------------------------------------------------------------------
// Line ends

TEST(StringEditing, StrippedMultipleLineEndsKeepsOneOrNBreaks) {
    auto keep2 = [](std::u16string_view s) { return StrippedMultipleLineEnds(s, 2); };
    auto keep0 = [](std::u16string_view s) { return StrippedMultipleLineEnds(s, 0); };
    auto one = [](std::u16string_view s) { return StrippedMultipleLineEnds(s); };
    // Runs of bare LF are not collapsed, and a lone CR between text stays; a run at the very start
    // collapses too, and n of 0 behaves as 1.
    CheckCases({
        {"one break", one, u"a\r\n\r\n\r\nb", u"a\r\nb"},
        {"one break", one, u"a\rb", u"a\rb"},
        {"one break", one, u"a\r\n\r\n", u"a\r\n"},
        {"one break", one, u"a\r\r\nb", u"a\r\nb"},
        {"one break", one, u"a\n\n\nb", u"a\n\n\nb"},
        {"one break", one, u"a\n\r\n\r\nb", u"a\n\r\nb"},
        {"one break", one, u"\r\n\r\nx\r\n", u"\r\nx\r\n"},
        {"one break", one, u"", u""},
        {"n = 2", keep2, u"a\r\n\r\n\r\nb", u"a\r\n\r\nb"},
        {"n = 2", keep2, u"a\r\n\r\nb", u"a\r\n\r\nb"},
        {"n = 2", keep2, u"a\rb", u"a\rb"},
        {"n = 2", keep2, u"a\r\r\r\r\r\nb\r\n\r\n\r\n", u"a\r\r\r\nb\r\n\r\n"},
        {"n = 0 as 1", keep0, u"a\r\n\r\nb", u"a\r\nb"},
    });
    // An n at the top of the int32 range keeps all three breaks.
    EXPECT_EQ(StrippedMultipleLineEnds(u"a\r\n\r\n\r\n", INT32_MAX), u"a\r\n\r\n\r\n");
}

TEST(StringEditing, SpacesAtLineStartsAndBeginningOfSameLine) {
    // Only plain spaces directly after a CRLF are removed. Leading spaces on the first line stay,
    // spaces after a bare LF or CR stay, and a tab ahead of the spaces stops the stripping.
    CheckCases({
        {"StrippedSpacesAtLineStarts", StrippedSpacesAtLineStarts, u"  a\r\n   b\r\n\r\n c",
         u"  a\r\nb\r\n\r\nc"},
        {"StrippedSpacesAtLineStarts", StrippedSpacesAtLineStarts, u"a\n  b\r  c", u"a\n  b\r  c"},
        {"StrippedSpacesAtLineStarts", StrippedSpacesAtLineStarts, u"a\r\n\t b", u"a\r\n\t b"},
        {"StrippedSpacesAtLineStarts", StrippedSpacesAtLineStarts, u"a\r\n  ", u"a\r\n"},
    });

    const std::u16string s = u"ab\r\ncd\nef";  // CR at 3, LF at 4 and 7
    const struct {
        int32_t p;
        int32_t expected;
    } cases[] = {{9, 7}, {7, 7}, {6, 4}, {4, 4}, {3, 3}, {2, -1}, {1, -1}, {0, -1}, {-5, -1},
                 {100, 7}};
    // The result is the 1-based position of the nearest CR or LF at or before p, or -1 if there is
    // none: p 6 looks back past d and c to the LF at 4, and p 3 finds the CR itself. A p beyond
    // the end is clamped, so 100 gives 7.
    for (const auto& c : cases) EXPECT_EQ(BeginningOfSameLine(s, c.p), c.expected) << c.p;
    EXPECT_EQ(BeginningOfSameLine(u"", 1), -1);
}

TEST(StringEditing, UnixLineEndsBecomeCRLF) {
    const struct {
        std::u16string input;
        std::u16string expected;
        int32_t changes;
    } cases[] = {
        {u"a\nb\rc", u"a\r\nb\r\nc", 2},
        {u"a\r\nb\r\n", u"a\r\nb\r\n", 0},
        {u"\n\n", u"\r\n\r\n", 2},
        {u"a\r", u"a\r", 0},
        {u"a\r\rb", u"a\r\n\r\nb", 2},
        {u"\r\n\n\r", u"\r\n\r\n\r", 1},
        {std::u16string(u"a\nb\0\nc", 6), u"a\r\nb", 1},
        {std::u16string(u"a\r\0\n", 4), u"a\r", 0},
        {u"", u"", 0},
    };
    // changes counts the rewritten line ends: a bare LF gains a CR, and a CR followed by something
    // other than LF gains an LF. A CR at the very end, or just before a NUL, is left alone, and
    // the text stops at the first NUL. changes starts at -1 so that a call which never writes it
    // fails the check.
    for (const auto& c : cases) {
        int32_t changes = -1;
        EXPECT_EQ(UnixStringToWindowsStringW(changes, c.input), c.expected)
            << UTF8Encode(c.input);
        EXPECT_EQ(changes, c.changes) << UTF8Encode(c.input);

        // Each unit is narrowed to one byte, which keeps its value because every input unit is
        // below 128, so both variants must agree on every case.
        const std::string narrow(c.input.begin(), c.input.end());
        changes = -1;
        EXPECT_EQ(UnixStringToWindowsString(changes, narrow),
                  std::string(c.expected.begin(), c.expected.end()));
        EXPECT_EQ(changes, c.changes);
    }
}

// ---------------------------------------------------------------------------
// Significant characters

TEST(StringEditing, NextOrLastNonSpaceCharacter) {
    const struct {
        int32_t p;
        std::u16string s;
        bool backwards;
        int32_t pos;
    } cases[] = {
        {1, u"a  b", false, 4},
        {4, u"a  b", true, 1},
        {4, u"a  b", false, -1},
        {1, u"a  b", true, -1},
        {0, u"a  b", false, 1},
        {-3, u"a  b", false, 1},
        {9, u"a  b", true, 4},
        {9, u"a  b", false, -1},
        {0, u"\t\u00A0\u3000\r\n\x01z", false, 7},
        {8, u"\x01\u3000\u00A0", true, -1},
        {4, u"a\U0001F600 ", true, 2},   // the pair's first unit
        {2, u"a\U0001F600b", false, 4},  // not the second unit of p's pair
        {1, u"a\U0001F600b", false, 2},
        {1, u"", false, -1},
        {1, u"", true, -1},
        {INT32_MAX, u"ab", false, -1},
        {INT32_MIN, u"ab", true, -1},
    };
    // Positions are 1-based and the search starts beside p, never at p. A p below 1 searches
    // forward from the first character, and a p past the end searches back from the last. White
    // space and control characters are passed over. A pair is reported at its first unit and
    // stepped over whole, so forward from p 2, the pair's first unit, the search skips the unit at
    // 3 and lands on b at 4.
    for (const auto& c : cases) {
        EXPECT_EQ(NextOrLastNonSpaceCharPos(c.p, c.s, c.backwards), c.pos)
            << c.p << " " << UTF8Encode(c.s) << " " << c.backwards;
        // The character form returns the unit at the found position, or 0 when the position is -1.
        EXPECT_EQ(NextOrLastNonSpaceChar(c.p, c.s, c.backwards),
                  c.pos > 0 ? c.s[static_cast<size_t>(c.pos - 1)] : char16_t(0));
    }
    EXPECT_EQ(NextOrLastNonSpaceChar(1, u"a  b", false), u'b');
    EXPECT_EQ(NextOrLastNonSpaceChar(4, u"a  b", true), u'a');
    EXPECT_EQ(NextOrLastNonSpaceChar(4, u"a  b", false), 0);
}

TEST(StringEditing, NextValidCharIsPunctuation) {
    const struct {
        int32_t p;
        std::u16string s;
        bool expected;
    } cases[] = {
        {1, u" \u00A0\t, x", true},
        {1, u"  x,", false},
        {3, u"x, ,", true},    // from p on: the space at 3, then ","
        {2, u"x,", true},
        {3, u"x,", false},     // nothing found
        {1, u" + ", false},    // a symbol is not punctuation
        {1, u"\u00BF", true},  // inverted question mark
        {1, u"\u3001", true},  // ideographic comma
        {1, u"\U00010100", true},
        {0, u".", true},
        {-7, u"a.", false},
        {1, u"", false},
    };
    // From p, white space is skipped and only the first other character decides. A p of zero or
    // less starts at the first character, so -7 on a. stops at a and answers false.
    for (const auto& c : cases)
        EXPECT_EQ(NextValidCharIsPunctuation(c.p, c.s), c.expected) << c.p << " " << UTF8Encode(c.s);
}

TEST(StringEditing, LastCharIsNotPunctuation) {
    const struct {
        std::u16string s;
        bool expected;
    } cases[] = {
        {u"Hello.", false},
        {u"Hello", true},
        {u"Hello 42 ", true},
        {u"", false},
        {u"   \t\r\n", false},
        {u"(see above)", false},
        {u"costs 5 \u20AC", true},        // currency sign decides
        {u"a = + \u00A9\u02B0", true},    // symbols and Lm passed over to "a"
        {u"end. \u4E2D\u6587", false},    // Lo passed over to "."
        {u"\u4E2D\u6587", false},         // nothing decides
        {u"e\u0301", true},               // the mark passed over
        {u"x.\u00A0\u3000\x01", false},
        {u"\u2167", true},                // Roman numeral (Nl)
        {u"\U0001D400", true},            // mathematical capital A (Lu), a pair
        {u"\u01C5", true},                // title case
    };
    // The scan runs back from the end to the first character that decides: a cased letter, a
    // decimal or letter number, or a currency sign answers true, and a punctuation mark answers
    // false. White space, controls, marks, other symbols, modifier letters and letters without
    // case are passed over, and running out of text answers false.
    for (const auto& c : cases) EXPECT_EQ(LastCharIsNotPunctuation(c.s), c.expected) << UTF8Encode(c.s);
}

TEST(StringEditing, FirstCharPosAboveSpace) {
    // Positions are 1-based and a unit counts when its code is above 32, so the no-break space
    // counts while spaces and low controls do not; if there is no such unit the result is -1.
    EXPECT_EQ(FirstCharPosAboveSpace(u"  \t\r\nx y"), 6);
    EXPECT_EQ(FirstCharPosAboveSpace(u"x"), 1);
    EXPECT_EQ(FirstCharPosAboveSpace(u"\u00A0"), 1);  // a code above 32
    EXPECT_EQ(FirstCharPosAboveSpace(u" \x01\x1F "), -1);
    EXPECT_EQ(FirstCharPosAboveSpace(u""), -1);
}

TEST(StringEditing, FirstCharInBufferNotInQuotes) {
    const struct {
        const char* text;
        char c;
        int expected;  // offset, or -1 for null
    } cases[] = {
        {" \"a;b\"; x", ';', 6},
        {"a;b", ';', 1},
        {"'x;y' ; z", ';', 6},
        {"\"it's;\" ;", ';', 8},        // a single quote inside double quotes is text
        {"\"a\\\";b\";c", ';', 7},      // an escaped quote does not close
        {"'a;b", ';', -1},              // left open
        {"\"x\";", ';', 3},
        {"ab", ';', -1},
        {"a;b \"open", ';', 1},         // found before the open quote
        {"x \"y\" z", '"', -1},         // a quote is never the answer
        {"x 'y' z", '\'', -1},
        {"abc", 0, -1},
        {"", ';', -1},
    };
    // Either quote opens a stretch that only the same kind closes, and a backslash stops the next
    // quote from closing it. c is looked for only outside such stretches, so a ; inside a quote
    // that is never closed is not found, while one before the quote is.
    for (const auto& c : cases) {
        const char* found = FirstCharInBufferNotInQuotes(c.text, c.c);
        EXPECT_EQ(found ? static_cast<int>(found - c.text) : -1, c.expected) << c.text;
    }
    EXPECT_EQ(FirstCharInBufferNotInQuotes(nullptr, ';'), nullptr);
}

// ---------------------------------------------------------------------------
// Replacing characters

TEST(StringEditing, ReplacingCharacters) {
    std::u16string s = u"a.b.c";
    // The string is changed in place and the count of replaced units is returned; with no match
    // the string is unchanged and the result is 0.
    EXPECT_EQ(Replace1With2In(u'.', u'/', s), 2);
    EXPECT_EQ(s, u"a/b/c");
    EXPECT_EQ(Replace1With2In(u'x', u'y', s), 0);
    EXPECT_EQ(s, u"a/b/c");

    std::string a = "x\ty\t";
    EXPECT_EQ(Replace1With2In('\t', ',', a), 2);
    EXPECT_EQ(a, "x,y,");

    s = u"abba";
    // The first character becomes the third and the second becomes the fourth, and the count
    // covers both kinds.
    EXPECT_EQ(Replace2With4In(u'a', u'b', u'x', u'y', s), 4);
    EXPECT_EQ(s, u"xyyx");
    s = u"ab";  // c1 becomes c2 first, then every c2 goes on
    EXPECT_EQ(Replace2With4In(u'a', u'b', u'b', u'c', s), 3);
    EXPECT_EQ(s, u"cc");

    // Every character from the set becomes the replacement, and the result carries both the text
    // and the count; an empty set changes nothing.
    const TReplacedString r = ReplaceAnyOfTheseWithChar(u"<>|", u"a<b>c|d", u'_');
    EXPECT_EQ(r.text, u"a_b_c_d");
    EXPECT_EQ(r.count, 3);
    const TReplacedString none = ReplaceAnyOfTheseWithChar(u"", u"abc", u'_');
    EXPECT_EQ(none.text, u"abc");
    EXPECT_EQ(none.count, 0);
}

TEST(StringEditing, AnsiStringReplace) {
    const TReplaceFlags all_ci{rfReplaceAll, rfIgnoreCase};
    const TReplaceFlags ci{rfIgnoreCase};
    const TReplaceFlags all{rfReplaceAll};
    const TReplaceFlags none{};
    const struct {
        std::string s, old_pattern, new_pattern;
        TReplaceFlags flags;
        std::string expected;
    } cases[] = {
        {"aXbxc", "x", "-", all_ci, "a-b-c"},
        {"aXbxc", "x", "-", ci, "a-bxc"},
        {"aXbxc", "x", "-", all, "aXb-c"},
        {"aXbxc", "x", "-", none, "aXb-c"},
        {"aaaa", "aa", "b", all, "bb"},
        {"abc", "abc", "", all, ""},
        {"abc", "", "x", all, "abc"},
        {"", "a", "x", all, ""},
        {"caf\xE9 CAF\xC9", "Caf\xE9", "tea", all_ci, "tea tea"},  // 1252 letters too
        {std::string("ab\0ab", 5), "b", "B", all, "aB"},
        {"ab", "b", std::string("x\0y", 3), all, "ax"},
        {"abc", "bcd", "x", all, "abc"},
    };
    // Without rfReplaceAll only the first match is replaced: X under rfIgnoreCase, the lower-case
    // x without it. Matches do not overlap, so aaaa with aa gives bb. An empty old pattern changes
    // nothing, and the text and the new pattern are both read only up to their first NUL.
    for (const auto& c : cases)
        EXPECT_EQ(AnsiStringReplace(c.s, c.old_pattern, c.new_pattern, c.flags), c.expected)
            << c.s << " / " << c.old_pattern;
}

TEST(StringEditing, AnsiStringReplaceMatchesWholeDoubleByteCharactersOnly) {
    DefaultLocale japanese(0x0411);  // code page 932
    // 83 41 is one character whose second byte is the code of "A".
    EXPECT_EQ(AnsiStringReplace("\x83\x41" "A", "A", "b", TReplaceFlags{rfReplaceAll}),
              "\x83\x41" "b");
    // A pattern that is itself a double-byte character matches each whole occurrence.
    EXPECT_EQ(AnsiStringReplace("\x83\x41\x83\x41", "\x83\x41", "-", TReplaceFlags{rfReplaceAll}),
              "--");
}

TEST(StringEditing, YieldsOncePerCharacterOrReplacement) {
    const struct {
        const char* what;
        std::function<void()> run;
        int yields;
    } cases[] = {
        {"StrippedOfChar", [] { StrippedOfChar(u"abcab", u'a'); }, 5},
        {"StrippedOfChars", [] { StrippedOfChars(u"abcd", u"ab"); }, 4},
        {"StrippedDoubleSpaces", [] { StrippedDoubleSpaces(u"a   b"); }, 5},
        {"UnixStringToWindowsStringW",
         [] {
             // n receives the count, but this case checks only the yields.
             int32_t n;
             UnixStringToWindowsStringW(n, std::u16string(u"a\nb\0cd", 6));
         },
         3},
        {"Replace1With2In",
         [] {
             std::u16string s = u"a.b.c.";
             Replace1With2In(u'.', u',', s);
         },
         3},
        {"ReplaceAnyOfTheseWithChar", [] { ReplaceAnyOfTheseWithChar(u"xy", u"axbyc", u'-'); },
         2},
    };
    // The helpers that scan characters yield once per input unit read, so the Unix conversion
    // yields 3 times, for a, LF and b before the NUL. The replacing helpers yield once per
    // replacement: 3 for the dots and 2 for x and y. The counter is made inside the loop, so each
    // case starts at zero.
    for (const auto& c : cases) {
        YieldCounter counter;
        c.run();
        EXPECT_EQ(counter.calls, c.yields) << c.what;
    }
}

// ---------------------------------------------------------------------------
// File names

TEST(StringEditing, AcceptableFilename) {
    // Angle brackets become parentheses, and the colon, both quotes, *, ?, |, both slashes, the
    // dot and NUL become underscores; letters, spaces, hyphens and characters outside ASCII, the
    // fullwidth slash included, are kept.
    CheckCases({
        {"AcceptableFilename", AcceptableFilename, u"a<b>:c.txt", u"a(b)_c_txt"},
        {"AcceptableFilename", AcceptableFilename, u"\"it's\"*?|\\/", u"_it_s______"},
        {"AcceptableFilename", AcceptableFilename, std::u16string(u"a\0b", 3), u"a_b"},
        {"AcceptableFilename", AcceptableFilename, u"\u013C\u00E9 x-y_z", u"\u013C\u00E9 x-y_z"},
        {"AcceptableFilename", AcceptableFilename, u"\uFF0F\U0001F600", u"\uFF0F\U0001F600"},
        {"AcceptableFilename", AcceptableFilename, u"", u""},
    });
}

TEST(StringEditing, ExtensionsAndInsertionsLookAtTheFileNameOnly) {
    const struct {
        std::u16string name, extension, expected;
    } ensure[] = {
        {u"list", u".txt", u"list.txt"},
        {u"list.csv", u".txt", u"list.csv"},
        {u"my.folder/list", u".txt", u"my.folder/list.txt"},
        {u"my.folder\\list", u".txt", u"my.folder\\list.txt"},
        {u"C:list", u".txt", u"C:list.txt"},
        {u"/data/v1.2/a.b/list.zip", u".zip", u"/data/v1.2/a.b/list.zip"},
        {u"list", u"txt", u"list.txt"},
        {u"list", u"", u"list"},
        {u"", u".txt", u".txt"},
    };
    // An extension is added only when the name after its last slash, backslash or drive colon has
    // no dot, and any existing extension counts. A missing leading dot is supplied, and an empty
    // extension adds nothing.
    for (const auto& c : ensure) {
        std::u16string name = c.name;
        EnsureFileHasExtension(name, c.extension);
        EXPECT_EQ(name, c.expected) << UTF8Encode(c.name) << " + " << UTF8Encode(c.extension);
    }

    const struct {
        std::u16string name, insertion;
        bool before_extension;
        std::u16string expected;
    } insert[] = {
        {u"list.txt", u"_2", true, u"list_2.txt"},
        {u"list.txt", u"_2", false, u"list.txt_2"},
        {u"list", u"_2", true, u"list_2"},
        {u"a.tar.gz", u"_2", true, u"a.tar_2.gz"},
        {u"v1.2/list", u"_2", true, u"v1.2/list_2"},
        {u"v1.2\\list", u"_2", true, u"v1.2\\list_2"},
        {u"v1.2/list.txt", u"_2", true, u"v1.2/list_2.txt"},
        {u"dir/.profile", u"_2", true, u"dir/_2.profile"},
        {u"list.txt", u"", true, u"list.txt"},
        {u"", u"_2", true, u"_2"},
    };
    // Before the extension, the insertion goes before the last dot of the name after its last
    // slash, so dots in folder names are ignored and a.tar.gz becomes a.tar_2.gz. A leading dot
    // counts as the start of the extension, so .profile takes the insertion before it.
    for (const auto& c : insert)
        EXPECT_EQ(FilenameWithInsertion(c.name, c.insertion, c.before_extension), c.expected)
            << UTF8Encode(c.name) << " " << c.before_extension;
}

// ---------------------------------------------------------------------------
// Files and checksums

class AppendToTextFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps concurrent test processes out of each other's folders; TearDown
        // removes the folder and every file written into it.
        dir_ = fs::temp_directory_path() / ("cv_editing_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::u16string Name(const char* leaf) const { return FromPath(dir_ / leaf); }
    // The whole file is read in binary, so line ends and any byte-order mark come back exactly as
    // written.
    static std::string Bytes(const std::u16string& name) {
        std::ifstream in(ToPath(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void Write(const std::u16string& name, const std::string& bytes) {
        // Binary mode writes the bytes with no line-end translation.
        std::ofstream(ToPath(name), std::ios::binary) << bytes;
    }

    fs::path dir_;
};

TEST_F(AppendToTextFile, AnsiLinesGoAtTheEndInTheDefaultCodePage) {
    const std::u16string name = Name("log.txt");
    Write(name, "old\r\n");
    TStringList lines;
    lines.Add(u"caf\u00E9");
    lines.Add(u"");
    lines.Add(u"\u4E2D");  // not in 1252
    AnsiAppendToTextFile(name, lines);
    // Each line gains CRLF, é takes one byte, the empty line gives a bare CRLF, and a character
    // the code page lacks becomes a question mark.
    EXPECT_EQ(Bytes(name), "old\r\ncaf\xE9\r\n\r\n?\r\n");

    TStringList none;
    // An empty list leaves the file as it was.
    AnsiAppendToTextFile(name, none);
    EXPECT_EQ(Bytes(name), "old\r\ncaf\xE9\r\n\r\n?\r\n");
}

TEST_F(AppendToTextFile, AnsiAppendToAMissingFileRaises) {
    TStringList lines;
    lines.Add(u"x");
    // Appending never creates the file: a missing target raises EFOpenError and leaves nothing
    // behind.
    EXPECT_THROW(AnsiAppendToTextFile(Name("missing.txt"), lines), EFOpenError);
    EXPECT_FALSE(fs::exists(dir_ / "missing.txt"));
}

TEST_F(AppendToTextFile, UnicodeLinesGoAtTheEndAsUTF16) {
    const std::u16string name = Name("new.txt");
    TStringList lines;
    lines.Add(u"a\u00E9");
    lines.Add(u"");
    UnicodeAppendToTextFile(name, lines);  // created with its byte-order mark
    // 2 bytes of mark, 4 for a and é, and 4 for each of the two CRLFs give 14.
    EXPECT_EQ(Bytes(name), std::string("\xFF\xFE" "a\0\xE9\0\r\0\n\0\r\0\n\0", 14));

    TStringList more;
    more.Add(u"\U0001F600");
    UnicodeAppendToTextFile(name, more);
    // The second append adds no second mark: the pair's two units and a CRLF add 8 bytes, for 22
    // in all.
    EXPECT_EQ(Bytes(name), std::string("\xFF\xFE" "a\0\xE9\0\r\0\n\0\r\0\n\0"
                                       "\x3D\xD8\x00\xDE\r\0\n\0", 22));

    TStringList none;
    UnicodeAppendToTextFile(name, none);
    // An empty list writes nothing, not even a byte-order mark.
    EXPECT_EQ(Bytes(name).size(), 22u);
}

TEST_F(AppendToTextFile, UnicodeAppendIntoAMissingFolderRaises) {
    TStringList lines;
    lines.Add(u"x");
    // A missing folder is not created, so opening the file raises EStreamError.
    EXPECT_THROW(UnicodeAppendToTextFile(Name("no/such/folder.txt"), lines), EStreamError);
}

TEST(StringEditing, CheckSumOfABufferfulIsTheFourByteSum) {
    const uint32_t words[] = {1, 0xFFFFFFFFu, 41, 7};
    // Only whole 32-bit words are summed: 12 bytes take 1, 0xFFFFFFFF and 41, where 1 plus
    // 0xFFFFFFFF wraps to 0, leaving 41; 15 bytes still take three words, and a null buffer or a
    // negative length gives 0.
    EXPECT_EQ(CheckSumOfABufferful(words, 12), 41u);  // wraps modulo 2^32
    EXPECT_EQ(CheckSumOfABufferful(words, 15), 41u);  // a partial word is left out
    EXPECT_EQ(CheckSumOfABufferful(words, 16), My4Checksum(words, 16));
    EXPECT_EQ(CheckSumOfABufferful(nullptr, 16), 0u);
    EXPECT_EQ(CheckSumOfABufferful(words, -4), 0u);
}

}  // namespace
