/*
 * Checks word-level helpers over 1-based UTF-16 positions. These cover left and right bound checks
 * around a word span, searches that honour bound flags, and the nearer of two markers in strings
 * and in zero-terminated buffers. They also cover the n-words context around a position, the split
 * of marked affixes by PalavraFromString, and CopyStringsReplacing driven by a list of hit
 * positions. Most tests are case tables run in a loop, with the input printed through Show on
 * failure.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/vcl/SysUtils.h"
#include "runtime/lists/Useful_Classes.h"
#include "runtime/strings/my_string_functions.h"
#include "tests/runtime/useful_test_support.h"

using namespace cv;

namespace {

// Converts to UTF-8 for readable failure messages.
std::string Show(std::u16string_view s) { return UTF8Encode(std::u16string(s)); }

// Two units forming a letter; the cases show it counts as a word character, so it does not bound a
// word.
const std::u16string kBoldA = u"\U0001D400";  // a letter beyond the BMP (Lu)
// Two units forming a symbol; unlike kBoldA, it bounds a word on either side.
const std::u16string kSmile = u"\U0001F600";  // a symbol beyond the BMP (So)

// Copies the list's values in index order so they can be compared with a plain vector.
std::vector<int32_t> ValuesOf(TCVLongintList& list) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < list.Count(); ++i) out.push_back(list.GetAValue(i));
    return out;
}

// Flag sets for the searches: kLeft requires a non-word character or the text edge before a match,
// kRight after it, kBoth both, and kNone neither.
const TMySearchFlags kNone{};
const TMySearchFlags kLeft{myLeftBounded};
const TMySearchFlags kRight{myRightBounded};
const TMySearchFlags kBoth{myLeftBounded, myRightBounded};

}  // namespace

// ---------------------------------------------------------------------------
// Boundary tests

TEST(WordBounds, FirstAndLastForms) {
    // first and last give a 1-based inclusive span. The first/last form reads out-of-range
    // positions as unbounded, as the rows after the kSmile case show: first 0, first 5 and last 4
    // are all unbounded. The empty text with the span 1..0 counts as bounded on both sides.
    struct Case {
        std::u16string s;
        int32_t first, last;
        bool left, right;
    } const cases[] = {
        {u"a cat.", 3, 5, true, true},
        {u"cats", 1, 3, true, false},
        {u"cat", 1, 3, true, true},          // both text edges
        {u"(cat)", 2, 4, true, true},        // next to brackets
        {u"cat's", 1, 3, true, true},        // an apostrophe ends a word
        {u"xcat", 2, 4, false, true},
        {u"1cat", 2, 4, false, true},        // a digit is a word character
        {u"\u0663cat", 2, 4, false, true},   // so is an Arabic-Indic digit
        {u"\u00e9cat\u00e9", 2, 4, false, false},  // and an accented letter
        {kBoldA + u"cat" + kBoldA, 3, 5, false, false},  // a letter beyond the BMP
        {kSmile + u"cat" + kSmile, 3, 5, true, true},    // a symbol beyond the BMP
        {u"cat", 0, 3, false, true},         // first below 1
        {u"cat", 5, 3, false, true},         // first beyond the end + 1
        {u"cat", 4, 3, false, true},         // the character before 4 is 't'
        {u"cat", 1, 4, true, false},         // last beyond the end
        {u"cat", 1, -1, true, false},
        {u"cat", 1, 0, true, false},         // the character after 0 is 'c'
        {u"", 1, 0, true, true},
    };
    // BoundedWholeWord must equal the conjunction of the two one-sided checks in every case.
    for (const Case& c : cases) {
        EXPECT_EQ(BoundedAtLeft(c.s, c.first, c.last), c.left) << Show(c.s) << " " << c.first;
        EXPECT_EQ(BoundedAtRight(c.s, c.first, c.last), c.right) << Show(c.s) << " " << c.last;
        EXPECT_EQ(BoundedWholeWord(c.s, c.first, c.last), c.left && c.right) << Show(c.s);
    }
}

// Here after is the position just past the word. Unlike the first/last form, a first of 1 or less
// and an after beyond the end count as text edges and so are bounded.
TEST(WordBounds, FirstAndAfterForms) {
    struct Case {
        std::u16string s;
        int32_t first, after;
        bool left, right;
    } const cases[] = {
        {u"CATS", 1, 4, true, false},
        {u"CAT", 1, 4, true, true},
        {u"A CAT.", 3, 6, true, true},
        {u"ACAT", 2, 5, false, true},
        {u"CAT", 0, 4, true, true},     // first of 1 or less is bounded
        {u"CAT", -7, 9, true, true},    // after beyond the end is bounded
        {u"CAT", 6, 0, false, false},   // first past the end + 1, after below 1
        {u"CAT", 4, 1, false, false},   // 'T' before, 'C' at after
        {kBoldA + u"X", 3, 4, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsBoundedOnLeft(c.s, c.first), c.left) << Show(c.s) << " " << c.first;
        EXPECT_EQ(IsBoundedOnRight(c.s, c.after), c.right) << Show(c.s) << " " << c.after;
        EXPECT_EQ(IsWholeWord(c.s, c.first, c.after), c.left && c.right) << Show(c.s);
    }
}

// ---------------------------------------------------------------------------
// Searches

TEST(WordSearches, PositionsHonourTheBoundFlags) {
    // Each case gives every match position in increasing order; PosWordFoundIn must return the
    // first of them, or -1 when there is none.
    struct Case {
        std::u16string word, text;
        TMySearchFlags flags;
        std::vector<int32_t> positions;
    } const cases[] = {
        {u"aa", u"aaaa", kNone, {1, 2, 3}},  // overlapping occurrences count
        {u"aa", u"aaaa", kLeft, {1}},
        {u"aa", u"aaaa", kRight, {3}},
        {u"aa", u"aaaa", kBoth, {}},
        {u"cat", u"concatenate cat", kBoth, {13}},
        {u"cat", u"cat, cats; the cat", kBoth, {1, 16}},
        {u"cat", u"cat, cats; the cat", kLeft, {1, 6, 16}},
        {u"cat", u"bobcat cat", kRight, {4, 8}},
        {u"cat", u"cat", TMySearchFlags{myCaseIsSensitive, mySW_To_Avoid}, {1}},  // ignored flags
        {u"", u"cat", kNone, {}},
        {u"cat", u"", kNone, {}},
        {u"cats", u"cat", kNone, {}},
    };
    for (const Case& c : cases) {
        // PositionsWordFoundIn returns an owning pointer to a TCVLongintList.
        const auto found = PositionsWordFoundIn(c.word, c.text, c.flags);
        EXPECT_EQ(ValuesOf(*found), c.positions) << Show(c.word) << " in " << Show(c.text);
        EXPECT_EQ(PosWordFoundIn(c.word, c.text, c.flags), c.positions.empty() ? -1 : c.positions[0])
            << Show(c.word) << " in " << Show(c.text);
    }
}

// Returns the 1-based position of the first whole-word match at or after from, or 0. A from below
// 1 behaves like 1.
TEST(WordSearches, WholeWordPositionInUpcaseText) {
    struct Case {
        int32_t from;
        std::u16string x, text;
        int32_t expected;
    } const cases[] = {
        {1, u"CAT", u"CATS CAT", 6},
        {0, u"CAT", u"CATS CAT", 6},
        {-5, u"CAT", u"CAT", 1},
        {7, u"CAT", u"CATS CAT", 0},
        {6, u"CAT", u"CATS CAT", 6},
        {1, u"CAT", u"cat", 0},          // case is compared exactly
        {1, u"CAT", u"BOBCAT-CAT", 8},
        {1, u"", u"CAT", 0},
        {1, u"CAT", u"", 0},
        {99, u"CAT", u"CAT", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WholeWordPositionOfXinUpcaseText(c.from, c.x, c.text), c.expected)
            << Show(c.x) << " in " << Show(c.text) << " from " << c.from;
}

// A 0 means not found and yields the other value; otherwise the smaller positive value wins. The
// last three cases fix the results when a negative value is involved.
TEST(WordSearches, NearerOfTwo) {
    struct {
        int32_t a, b, expected;
    } const cases[] = {{0, 7, 7}, {3, 7, 3}, {7, 3, 3}, {0, 0, 0}, {5, 0, 5}, {-1, 4, 0}, {4, -1, 0}, {-1, 0, -1}};
    for (const auto& c : cases) EXPECT_EQ(NearerOfTwo(c.a, c.b), c.expected) << c.a << "," << c.b;
}

// PosExNearer returns the position of whichever marker occurs first at or after from, or 0. An
// empty marker is ignored, and a from of 0 behaves like 1. In "a,b;c,d", ',' is at 2 and 6 and ';'
// is at 4, so from 3 gives 4 and from 5 gives 6.
TEST(WordSearches, PosExNearer) {
    const std::u16string text = u"a,b;c,d";
    struct {
        std::u16string m1, m2;
        int32_t from, expected;
    } const cases[] = {
        {u",", u";", 1, 2}, {u";", u",", 1, 2}, {u",", u";", 3, 4}, {u",", u";", 5, 6},
        {u",", u";", 7, 0}, {u",", u";", 0, 2}, {u"", u";", 1, 4}, {u"", u"", 1, 0},
        {u"x", u"y", 1, 0}, {u",", u";", 99, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PosExNearer(text, c.m1, c.m2, c.from), c.expected)
            << Show(c.m1) << Show(c.m2) << " from " << c.from;
}

// Both twins return a pointer to the earlier match in a zero-terminated buffer, or nullptr. A null
// second marker searches the first alone. An empty marker, a null text and an empty text all give
// nullptr.
TEST(WordSearches, StrPosNearerTwins) {
    const char text[] = "abc;def,g";
    EXPECT_EQ(StrPosNearerA(text, ",", ";"), text + 3);
    EXPECT_EQ(StrPosNearerA(text, ";", ","), text + 3);
    EXPECT_EQ(StrPosNearerA(text, "x", ","), text + 7);
    EXPECT_EQ(StrPosNearerA(text, "ab", "x"), text);         // at the start
    EXPECT_EQ(StrPosNearerA(text, "g", nullptr), text + 8);   // at the end
    EXPECT_EQ(StrPosNearerA(text, "x", "y"), nullptr);
    EXPECT_EQ(StrPosNearerA(text, "", nullptr), nullptr);
    EXPECT_EQ(StrPosNearerA(nullptr, ",", ";"), nullptr);
    EXPECT_EQ(StrPosNearerA("", ",", ";"), nullptr);

    const char16_t wide[] = u"abc;def,g";
    EXPECT_EQ(StrPosNearerW(wide, u",", u";"), wide + 3);
    EXPECT_EQ(StrPosNearerW(wide, u"x", u","), wide + 7);
    EXPECT_EQ(StrPosNearerW(wide, u"ab", u"x"), wide);
    EXPECT_EQ(StrPosNearerW(wide, u"g", nullptr), wide + 8);
    EXPECT_EQ(StrPosNearerW(wide, u"x", u"y"), nullptr);
    EXPECT_EQ(StrPosNearerW(nullptr, u",", u";"), nullptr);
    // the text ends at its first zero
    const char16_t cut[] = {u'a', 0, u',', 0};
    // Scanning stops at the zero at index 1, so the ',' at index 2 is never seen.
    EXPECT_EQ(StrPosNearerW(cut, u",", nullptr), nullptr);
}

// ---------------------------------------------------------------------------
// Context

TEST(WordContext, NWordsAroundAPosition) {
    // The word at position counts as the centre. "both" takes n words on each side, "left" only
    // the words before it, and "right" runs from position through n more words. The Searchword
    // seeks give the same results as their plain twins, and any other seek gives "".
    const std::u16string text = u"the big cat sat down";
    constexpr auto both = ccp_FoundWithinNWordsOf;
    constexpr auto left = ccp_FoundWithinNWordsToLeftOf;
    constexpr auto right = ccp_FoundWithinNWordsToRightOf;
    struct Case {
        TSearchRequirementSeeks seek;
        std::u16string text;
        int32_t position, n;
        std::u16string expected;
    } const cases[] = {
        {both, text, 9, 1, u" big cat sat "},
        {ccp_FoundWithinNWordsOfSearchword, text, 9, 1, u" big cat sat "},
        {left, text, 9, 1, u" big "},
        {ccp_FoundWithinNWordsToLeftOfSearchword, text, 9, 1, u" big "},
        {right, text, 9, 1, u"cat sat "},
        {ccp_FoundWithinNWordsToRightOfSearchword, text, 9, 1, u"cat sat "},
        {both, text, 10, 1, u" big cat sat "},  // inside the word
        {right, text, 10, 1, u"at sat "},
        {both, text, 9, 0, u" cat "},
        {both, text, 9, 5, text},                // the text's edges stop it
        {left, text, 9, 5, u"the big "},
        {right, text, 9, 5, u"cat sat down"},
        {left, text, 1, 1, u""},                 // at the start of the text
        {both, text, 1, 1, u"the big "},
        {right, text, 17, 1, u"down"},           // at the end of the text
        {both, text, 17, 1, u" sat down"},
        {both, text, 17, INT32_MAX, text},
        {right, u"one two three", 1, 1, u"one two "},
        {right, u"one two three", 1, 5, u"one two three"},
        {both, u"one, two; three", 6, 1, u"one, two; three"},  // punctuation separates
        {both, u"a, b, c, d, e", 7, 1, u" b, c, d, "},
        {both, u"le caf\u00e9 noir ici", 4, 0, u" caf\u00e9 "},
        {both, kSmile + u"x" + kBoldA + u"y z", 3, 0, kSmile + u"x" + kBoldA + u"y "},
        {both, u"  cat  ", 3, 1, u"  cat  "},
        {both, text, 0, 1, u""},                 // outside the text
        {both, text, 21, 1, u""},
        {both, u"", 1, 1, u""},
        {ccp_Equals, text, 9, 1, u""},           // another seek
        {ccp_Ignore, text, 9, 1, u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NManyWordsContext(c.seek, c.text, c.position, c.n), c.expected)
            << Show(c.text) << " seek " << int(c.seek) << " at " << c.position << " n " << c.n;
}

// ---------------------------------------------------------------------------
// Word parts

TEST(WordParts, PalavraFromString) {
    // The fields hold the expected prefix, root, infix and suffix, and whether HasAffixes must
    // report a complete <...> pair.
    struct Case {
        std::u16string word, prefixo, raiz, infixo, sufixo;
        bool affixes;
    } const cases[] = {
        {u"<re>write", u"<re>", u"write", u"", u"", true},
        {u"walk<ed>", u"", u"walk", u"", u"<ed>", true},
        {u"a<b>c", u"", u"ac", u"<b>", u"", true},
        {u"a<b", u"", u"a<b", u"", u"", false},
        {u"plain", u"", u"plain", u"", u"", false},
        {u"<un>do<ne>", u"<un>", u"do<ne>", u"", u"", true},  // only the first pair
        {u"x<in>y<ed>", u"", u"xy<ed>", u"<in>", u"", true},
        {u"<abc", u"", u"<abc", u"", u"", false},
        {u"a>b<c", u"", u"a>b<c", u"", u"", false},
        {u"<>", u"<>", u"", u"", u"", true},
        {u"", u"", u"", u"", u"", false},
    };
    // Only the first <...> pair is split off: at the start it becomes the prefix, at the end the
    // suffix, and in the middle the infix, which is removed from the root. A lone '<' or a '>'
    // before '<' leaves the word whole in the root.
    for (const Case& c : cases) {
        const TPalavra p = PalavraFromString(c.word);
        EXPECT_EQ(p.prefixo, c.prefixo) << Show(c.word);
        EXPECT_EQ(p.raiz, c.raiz) << Show(c.word);
        EXPECT_EQ(p.infixo, c.infixo) << Show(c.word);
        EXPECT_EQ(p.sufixo, c.sufixo) << Show(c.word);
        EXPECT_EQ(HasAffixes(c.word), c.affixes) << Show(c.word);
    }
}

// ---------------------------------------------------------------------------
// Replacing copy

namespace {

// Clears the list and adds one record per hit, setting hit_number to its index, hit_place_in_chars
// to the hit and exact_hit_len to 1.
void FillHits(TInsertedTextPositionList& list, const std::vector<int32_t>& hits) {
    list.Clear();
    for (int32_t i = 0; i < static_cast<int32_t>(hits.size()); ++i)
        list.AddOne(TInsertedTextRec{0, i, hits[static_cast<size_t>(i)], 1});
}

}  // namespace

// With at_left, a hit is the position of the first unit of old. With at_right, it is the position
// just past old: "a-b-c" has '-' at 2 and 4, giving right hits 3 and 5. The replaced length comes
// from old, not exact_hit_len, as "shorter" replaces two units with exact_hit_len 1.
TEST(ReplacingCopy, ReplacesEveryUsableHit) {
    struct Case {
        const char* what;
        std::u16string source, old, replacement;
        std::vector<int32_t> hits;
        TRightOrLeft side;
        std::u16string expected;
    } const cases[] = {
        {"at left", u"a-b-c", u"-", u"+", {2, 4}, at_left, u"a+b+c"},
        {"no hits", u"a-b-c", u"-", u"+", {}, at_left, u"a-b-c"},
        {"at right", u"a-b-c", u"-", u"+", {3, 5}, at_right, u"a+b+c"},
        {"longer", u"a-b", u"-", u"--", {2}, at_left, u"a--b"},
        {"shorter", u"a--b--c", u"--", u"+", {2, 5}, at_left, u"a+b+c"},
        {"removed", u"a-b-c", u"-", u"", {2, 4}, at_left, u"abc"},
        {"text edges", u"-a-", u"-", u"+", {1, 3}, at_left, u"+a+"},
        {"at right, text end", u"ab--", u"--", u"+", {5}, at_right, u"ab+"},
        // bad hits are skipped
        {"out of order", u"a-b-c", u"-", u"+", {4, 2}, at_left, u"a-b+c"},
        {"overlapping", u"a---b", u"--", u"+", {2, 3}, at_left, u"a+-b"},
        {"repeated", u"a-b", u"-", u"+", {2, 2}, at_left, u"a+b"},
        {"past the end", u"a-b-c", u"-", u"+", {6, 2}, at_left, u"a+b-c"},
        {"stretch past the end", u"a-b-", u"--", u"+", {4}, at_left, u"a-b-"},
        {"zero", u"a-b-c", u"-", u"+", {0}, at_left, u"a-b-c"},
        {"negative", u"a-b-c", u"-", u"+", {-3}, at_left, u"a-b-c"},
        {"before the start", u"a-b-c", u"-", u"+", {1}, at_right, u"a-b-c"},
        {"huge", u"a-b-c", u"-", u"+", {INT32_MAX}, at_right, u"a-b-c"},
        {"empty source", u"", u"-", u"+", {1}, at_left, u""},
    };
    // One list is reused; FillHits clears it for each case.
    TInsertedTextPositionList hits;
    for (const Case& c : cases) {
        FillHits(hits, c.hits);
        EXPECT_EQ(CopyStringsReplacing(c.source, c.old, c.replacement, hits, c.side), c.expected)
            << c.what;
    }
}

// The counter sees a yield for every hit, including 99, which lies past the text and replaces
// nothing.
TEST(ReplacingCopy, YieldsOncePerHit) {
    TInsertedTextPositionList hits;
    FillHits(hits, {2, 4, 99});
    testing_support::YieldCounter yields;
    EXPECT_EQ(CopyStringsReplacing(u"a-b-c", u"-", u"+", hits, at_left), u"a+b+c");
    EXPECT_EQ(yields.calls, 3);
}

// The list holds each record in a separately allocated holder. GetAHitStart gives -1 for a null
// holder or an index outside the list.
TEST(ReplacingCopy, PositionListOwnsItsHolders) {
    TInsertedTextPositionList list;
    list.AddOne(TInsertedTextRec{1, 2, 30, 4});
    list.AddOne(TInsertedTextRec{5, 6, 70, 8});
    list.Add(nullptr);  // a hole reads as nothing
    EXPECT_EQ(list.GetAHitStart(0), 30);
    EXPECT_EQ(list.GetAHitStart(1), 70);
    EXPECT_EQ(list.GetAHitStart(2), -1);
    EXPECT_EQ(list.GetAHitStart(3), -1);
    EXPECT_EQ(list.GetAHitStart(-1), -1);
    const TInsertedTextRec one = list.GetOne(1);
    EXPECT_EQ(one.text_convert_num, 5);
    EXPECT_EQ(one.hit_number, 6);
    EXPECT_EQ(one.hit_place_in_chars, 70);
    EXPECT_EQ(one.exact_hit_len, 8);
    // An index outside the list gives a zeroed record.
    EXPECT_EQ(list.GetOne(9).hit_place_in_chars, 0);
    // Hits 30 and 70 lie past "abc" and the third entry is null, so the text is copied unchanged.
    EXPECT_EQ(CopyStringsReplacing(u"abc", u"b", u"x", list, at_left), u"abc");
    list.Delete(0);  // frees its holder (the sanitizer would see a leak)
    EXPECT_EQ(list.GetAHitStart(0), 70);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    // The record left here is released when the list goes out of scope.
    list.AddOne(TInsertedTextRec{});  // freed with the list
}
