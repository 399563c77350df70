/*
 * Tests in-place text routines for byte and UTF-16 buffers: finding, case-folded finding,
 * scanning, replacing by spaces, compacting, rearranging, comparing, checksums and byte-order
 * marks. Each test copies an ASCII case text into a Buffer sized exactly to its units, so a
 * sanitizer reports any access past the end. It runs a routine with a count, then checks the
 * returned offset or length and the whole buffer, including units past the count. Typed suites run
 * the same cases over uint8_t and char16_t through small dispatchers. Two random tests compare the
 * routines with plain loops written here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/search/bare_assemb3.h"
#include "runtime/strings/bare_assemb.h"

using namespace cv;

namespace {

// A buffer allocated to exactly its units, so that the sanitizer reports any
// read or write past them. The units past a routine's count hold text that a
// routine reading too far would trip over.
template <class T>
struct Buffer {
    // At least one unit is allocated, so an empty text still gives a real address to pass. Each
    // char goes through uint8_t first, so a byte above 0x7F becomes a unit from 0x80 to 0xFF, not
    // a sign-extended value; for example '\xE9' becomes 0x00E9 in a char16_t buffer.
    explicit Buffer(std::string_view ascii) : n(ascii.size()), p(new T[std::max<size_t>(n, 1)]) {
        for (size_t i = 0; i < n; ++i) p[i] = static_cast<T>(static_cast<uint8_t>(ascii[i]));
    }
    // Copies UTF-16 units unchanged, for tests that need units above 0xFF, which the ASCII
    // constructor cannot make.
    explicit Buffer(const std::u16string& units) : n(units.size()), p(new T[std::max<size_t>(n, 1)]) {
        std::copy(units.begin(), units.end(), p.get());
    }
    // Narrows each unit back to a char, keeping only its low byte, so it reads back what the ASCII
    // constructor wrote. It covers all n units, not just those within a routine's count, so checks
    // also see that units past the count were kept.
    std::string Ascii() const {
        std::string s(n, '\0');
        for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(p[i]);
        return s;
    }
    T* data() { return p.get(); }
    // The unit count, which is also the allocated length unless it is zero.
    size_t n;
    std::unique_ptr<T[]> p;
};

// A zero-terminated copy of an ASCII text in the unit type.
template <class T>
std::vector<T> Z(std::string_view ascii) {
    // The sought texts and case copies are zero-terminated, and the count bounds only the buffer
    // searched, so these get a trailing 0 unit.
    std::vector<T> v(ascii.begin(), ascii.end());
    v.push_back(0);
    return v;
}

// Only declared. The two specialisations let typed tests reach the byte or UTF-16 twin by unit
// type alone.
template <class T> const T* Pos(const T* text, const T* sub, int32_t count);
template <> const uint8_t* Pos(const uint8_t* t, const uint8_t* s, int32_t c) { return FastStrPos(t, s, c); }
template <> const char16_t* Pos(const char16_t* t, const char16_t* s, int32_t c) { return FastStrPosW(t, s, c); }

// Takes the sought text twice, as an upper and a lower copy. A unit matches when it equals either
// copy at that position, which is the rule the plain search in the random test models.
template <class T> const T* IPos(const T* text, const T* up, const T* lo, int32_t count);
template <> const uint8_t* IPos(const uint8_t* t, const uint8_t* u, const uint8_t* l, int32_t c) {
    return FastStrIPos(t, u, l, c);
}
template <> const char16_t* IPos(const char16_t* t, const char16_t* u, const char16_t* l, int32_t c) {
    return FastStrIPosW(t, u, l, c);
}

template <class T> const T* Scan(const T* buffer, T c, int32_t count);
template <> const uint8_t* Scan(const uint8_t* b, uint8_t c, int32_t n) { return FastStrScan(b, c, n); }
template <> const char16_t* Scan(const char16_t* b, char16_t c, int32_t n) { return FastStrScanW(b, c, n); }

// Turns a returned address into an index from the buffer start, or -1 for null, so the tables can
// write "not found" as -1.
template <class T>
int Offset(const T* base, const T* hit) { return hit ? static_cast<int>(hit - base) : -1; }

template <class T>
class BufferTwins : public ::testing::Test {};
using UnitTypes = ::testing::Types<uint8_t, char16_t>;
// Instantiates every TYPED_TEST below once per unit type. The fixture itself holds no state.
TYPED_TEST_SUITE(BufferTwins, UnitTypes);

}  // namespace

// ---- finding ----

TYPED_TEST(BufferTwins, FindsAtTheEndsOfTheCount) {
    using T = TypeParam;
    // count may be below the text length, zero or negative, and want is -1 when the routine must
    // return null.
    struct Case { const char* text; int32_t count; const char* sub; int want; };
    // A match must lie wholly within the count. "xab" with count 2 misses "ab" at offset 1 because
    // it would end at unit 3. Zero and negative counts, and an empty sought text, find nothing.
    const Case cases[] = {
        {"abc", 3, "a", 0},        // first unit
        {"xab", 3, "ab", 1},       // ends on the last unit
        {"xyzab", 5, "b", 4},      // one unit, the last
        {"xab", 2, "ab", -1},      // would end past the count
        {"xab", 2, "b", -1},
        {"", 0, "a", -1},          // empty buffer
        {"abc", 0, "a", -1},
        {"abc", -3, "a", -1},
        {"abc", 3, "", -1},        // empty text sought
        {"ab", 2, "abc", -1},      // longer than the buffer
        {"ab", 2, "ab", 0},        // exactly the buffer
        {"aaab", 4, "aab", 1},     // a false start overlapping the match
        {"abab", 4, "ab", 0},      // the first of two
    };
    for (const Case& c : cases) {
        // A fresh exact-size buffer for each case lets a read past the count land on the
        // allocation's edge whenever count equals the text length.
        Buffer<T> text(c.text);
        const auto sub = Z<T>(c.sub);
        EXPECT_EQ(Offset<T>(text.data(), Pos<T>(text.data(), sub.data(), c.count)), c.want)
            << c.text << " / " << c.sub << " / " << c.count;
    }
}

TYPED_TEST(BufferTwins, FindsCaseInsensitivelyAtTheEndsOfTheCount) {
    using T = TypeParam;
    struct Case { const char* text; int32_t count; const char* up; const char* lo; int want; };
    // In "xab" with "AB"/"a", the copies differ in length and nothing is found. In "abb" with
    // "AAB"/"aab", the first and last units match but the middle 'b' equals neither 'A' nor 'a'.
    // In "aaab", the start at 0 fails on its third unit and the match is at 1.
    const Case cases[] = {
        {"xab", 3, "AB", "ab", 1},    // ends on the last unit
        {"xAb", 3, "AB", "ab", 1},
        {"xaAb", 4, "A", "a", 1},
        {"xyza", 4, "A", "a", 3},     // one unit, the last
        {"xyzA", 4, "A", "a", 3},
        {"Abc", 3, "A", "a", 0},      // first unit
        {"aBc", 3, "ABC", "abc", 0},  // exactly the buffer
        {"xab", 2, "AB", "ab", -1},   // would end past the count
        {"ab", 2, "ABC", "abc", -1},  // longer than the buffer
        {"", 0, "A", "a", -1},
        {"xab", 3, "AB", "a", -1},    // copies of different lengths
        {"xab", 3, "", "", -1},       // empty copies
        {"abb", 3, "AAB", "aab", -1},  // ends match, the middle does not
        {"aaab", 4, "AAB", "aab", 1},
    };
    for (const Case& c : cases) {
        Buffer<T> text(c.text);
        const auto up = Z<T>(c.up), lo = Z<T>(c.lo);
        EXPECT_EQ(Offset<T>(text.data(), IPos<T>(text.data(), up.data(), lo.data(), c.count)), c.want)
            << c.text << " / " << c.up << " / " << c.count;
    }
}

// A null text, a null sought text, or a null case copy must give null rather than be read.
TYPED_TEST(BufferTwins, NullAddressesFindNothing) {
    using T = TypeParam;
    Buffer<T> text("abc");
    const auto a = Z<T>("a"), up = Z<T>("A");
    EXPECT_EQ(Pos<T>(nullptr, a.data(), 3), nullptr);
    EXPECT_EQ(Pos<T>(text.data(), nullptr, 3), nullptr);
    EXPECT_EQ(IPos<T>(nullptr, up.data(), a.data(), 3), nullptr);
    EXPECT_EQ(IPos<T>(text.data(), nullptr, a.data(), 3), nullptr);
    EXPECT_EQ(IPos<T>(text.data(), up.data(), nullptr, 3), nullptr);
    EXPECT_EQ(Scan<T>(nullptr, T('a'), 3), nullptr);
}

TYPED_TEST(BufferTwins, ScansForOneUnit) {
    using T = TypeParam;
    struct Case { const char* text; int32_t count; char c; int want; };
    // Scan returns the first occurrence within the count: "abcabc" gives 1 for 'b'. In "abc" with
    // count 2, the 'c' at offset 2 lies past the count, so the result is -1.
    const Case cases[] = {
        {"abc", 3, 'a', 0}, {"abc", 3, 'c', 2}, {"abc", 2, 'c', -1},
        {"abc", 3, 'x', -1}, {"", 0, 'a', -1}, {"abcabc", 6, 'b', 1},
    };
    for (const Case& c : cases) {
        Buffer<T> text(c.text);
        EXPECT_EQ(Offset<T>(text.data(), Scan<T>(text.data(), T(c.c), c.count)), c.want) << c.text;
    }
}

// The vector filters visit matches at every lane of a block and across block
// edges; a plain search over random texts of a small alphabet checks them, and
// the two twins must give the same offsets on the same ASCII data.
TEST(BufferPrimitives, TwinsAgreeWithAPlainSearchOnRandomTexts) {
    // A fixed seed makes any failing round repeat on every run.
    std::mt19937 rng(12345);
    // Draws n characters from the first k letters of the alphabet: k = 2 gives only 'a' and 'b',
    // and k = 4 also gives 'A' and 'B'.
    const auto random_text = [&](size_t n, const char* alphabet, size_t k) {
        std::string s(n, ' ');
        for (char& ch : s) ch = alphabet[rng() % k];
        return s;
    };
    // The reference search tries each start i whose match would end by count. It compares each
    // unit with up[k] or lo[k] and returns the first full match. The m guard makes an empty sought
    // text give -1, as the routines do.
    const auto plain = [](const std::string& t, size_t count, const std::string& up,
                          const std::string& lo) {
        const size_t m = up.size();
        for (size_t i = 0; m && i + m <= count; ++i) {
            size_t k = 0;
            while (k < m && (t[i + k] == up[k] || t[i + k] == lo[k])) ++k;
            if (k == m) return static_cast<int>(i);
        }
        return -1;
    };
    // Odd rounds use lowercase-only texts, where exact and folded results mostly agree. Even
    // rounds mix cases, so the two results diverge.
    for (int round = 0; round < 3000; ++round) {
        // Texts of up to 89 units span several vector blocks and put matches at many lanes.
        const std::string text = random_text(rng() % 90, "abAB", round % 2 ? 2 : 4);
        // The count runs from 0 to the text length, so matches that end past the count appear too
        // and must be missed.
        const size_t count = text.empty() ? 0 : rng() % (text.size() + 1);
        const std::string lo = random_text(1 + rng() % 5, "ab", 2);
        std::string up = lo;
        // Subtracting 32 maps 'a' (0x61) to 'A' (0x41) and 'b' to 'B', giving the upper copy.
        for (char& ch : up) ch = static_cast<char>(ch - 32);

        Buffer<uint8_t> t8(text);
        Buffer<char16_t> t16(text);
        const auto lo8 = Z<uint8_t>(lo), up8 = Z<uint8_t>(up);
        const auto lo16 = Z<char16_t>(lo), up16 = Z<char16_t>(up);
        const auto n = static_cast<int32_t>(count);

        // Passing lo as both copies makes the plain search exact. One expected offset serves both
        // twins, since they hold the same ASCII data.
        const int exact = plain(text, count, lo, lo);
        EXPECT_EQ(Offset(t8.data(), FastStrPos(t8.data(), lo8.data(), n)), exact) << text << " " << lo;
        EXPECT_EQ(Offset(t16.data(), FastStrPosW(t16.data(), lo16.data(), n)), exact) << text << " " << lo;

        const int folded = plain(text, count, up, lo);
        EXPECT_EQ(Offset(t8.data(), FastStrIPos(t8.data(), up8.data(), lo8.data(), n)), folded)
            << text << " " << lo;
        EXPECT_EQ(Offset(t16.data(), FastStrIPosW(t16.data(), up16.data(), lo16.data(), n)), folded)
            << text << " " << lo;
    }
}

TEST(BufferPrimitives, Utf16FindersCompareWholeUnits) {
    // The bytes 41 42 lie across two units here: not a match for the unit 0x4241.
    Buffer<char16_t> text(std::u16string{u'\x4100', u'\x0042', u'\x0161'});
    // The sought unit is passed as both case copies to FastStrIPosW, so the folded search must
    // also compare whole units.
    const char16_t sub[] = {0x4241, 0};
    EXPECT_EQ(FastStrPosW(text.data(), sub, 3), nullptr);
    EXPECT_EQ(FastStrIPosW(text.data(), sub, sub, 3), nullptr);
    EXPECT_EQ(FastStrScanW(text.data(), u'\x4241', 3), nullptr);
    // Units that differ only in their high byte.
    const char16_t s_caron[] = {0x0161, 0}, upper_s_caron[] = {0x0160, 0};
    // The upper copy 0x0160 and the lower copy 0x0161 are tried at each unit. Unit 2 holds 0x0161
    // and equals the lower copy, so the offset is 2.
    EXPECT_EQ(Offset<char16_t>(text.data(), FastStrIPosW(text.data(), upper_s_caron, s_caron, 3)), 2);
    // No unit in the text is 0x0141, so the scan must return null even though parts of its bytes
    // occur in other units.
    EXPECT_EQ(FastStrScanW(text.data(), u'\x0141', 3), nullptr);
}

// ---- replacing in place ----

namespace {

// Apply's switches show that Tabs reaches only the byte twin, while Zero and Char1ByChar2 reach
// only the UTF-16 twin. Any other pairing falls to default and calls nothing.
enum class Op { Char, Controls, CarriageReturns, Tabs, Blank, Zero, Char1ByChar2 };

template <class T>
void Apply(Op op, T* b, int32_t count) {
    // Picks the twin at compile time by unit size, so each branch calls only routines that take
    // that pointer type.
    if constexpr (sizeof(T) == 1) {
        switch (op) {
            case Op::Char: ReplaceCharacterBySpace(b, '_', count); break;
            case Op::Controls: ReplaceControlCharsBySpaceA(b, count); break;
            case Op::CarriageReturns: ReplaceCarriageReturnsBySpaceA(b, count); break;
            case Op::Tabs: ReplaceTabsBySpace(b, count); break;
            case Op::Blank: BlankOutSomeBytesA(b, count); break;
            default: break;
        }
    } else {
        switch (op) {
            case Op::Char: ReplaceCharacterBySpaceW(b, u'_', count); break;
            case Op::Controls: ReplaceControlCharsBySpaceW(b, count); break;
            case Op::CarriageReturns: ReplaceCarriageReturnsBySpaceW(b, count); break;
            case Op::Blank: BlankOutSomeBytesW(b, count); break;
            case Op::Zero: ZeroSomeBytesW(b, count); break;
            // Each '_' within the count becomes '=', per the case table.
            case Op::Char1ByChar2: ReplaceChar1ByChar2W(b, u'_', u'=', count); break;
            default: break;
        }
    }
}

// wide_only and narrow_only skip a case for the twin that has no routine for its Op, since Apply
// would call nothing and the buffer would stay unchanged.
struct ReplaceCase {
    Op op;
    const char* in;
    int32_t count;
    const char* want;
    bool wide_only = false;
    bool narrow_only = false;
};

}  // namespace

TYPED_TEST(BufferTwins, ReplacesInPlaceWithinTheCount) {
    using T = TypeParam;
    // Controls covers units below 32, tab included, but not 0x7F. CarriageReturns blanks a CR and
    // an LF right after it, but not a lone LF. With "a\r\n" and count 2, the CR is blanked and the
    // LF at unit 2 stays. Zero writes 0 units, hence want "\0\0c".
    const ReplaceCase cases[] = {
        {Op::Char, "_a__b_", 6, " a  b "},
        {Op::Char, "_a_", 2, " a_"},  // the unit past the count stays
        {Op::Char, "_", 0, "_"},
        {Op::Controls, "a\x01\x1f b\x7f", 6, "a   b\x7f"},
        {Op::Controls, "\t\t", 1, " \t"},
        {Op::CarriageReturns, "a\r\nb", 4, "a  b"},      // CR LF: two spaces
        {Op::CarriageReturns, "a\nb\r", 4, "a\nb "},     // a lone LF stays
        {Op::CarriageReturns, "a\r\r\n", 4, "a   "},
        {Op::CarriageReturns, "a\r\n", 2, "a \n"},       // the LF past the count stays
        {Op::Tabs, "\ta\t", 3, " a ", false, true},
        {Op::Tabs, "\ta\t", 2, " a\t", false, true},
        {Op::Blank, "abcd", 2, "  cd"},
        {Op::Blank, "abcd", 0, "abcd"},
        {Op::Blank, "abcd", -1, "abcd"},
        {Op::Zero, "abc", 2, "\0\0c", true},
        {Op::Zero, "abc", -2, "abc", true},
        {Op::Char1ByChar2, "a_b_", 3, "a=b_", true},
    };
    for (const ReplaceCase& c : cases) {
        if ((c.wide_only && sizeof(T) == 1) || (c.narrow_only && sizeof(T) == 2)) continue;
        const std::string in(c.in);
        Buffer<T> b(in);
        Apply<T>(c.op, b.data(), c.count);
        // Reads in.size() chars of want, so embedded zeros in want are kept; each want must be as
        // long as its input.
        std::string want(c.want, in.size());  // the length is kept
        EXPECT_EQ(b.Ascii(), want) << static_cast<int>(c.op) << " " << in;
    }
}

TYPED_TEST(BufferTwins, NullBuffersAreLeftAlone) {
    using T = TypeParam;
    // Every op gets a null buffer with count 5. The check passes as long as each call returns; ops
    // that a twin lacks make no call.
    for (Op op : {Op::Char, Op::Controls, Op::CarriageReturns, Op::Tabs, Op::Blank, Op::Zero,
                  Op::Char1ByChar2})
        EXPECT_NO_FATAL_FAILURE(Apply<T>(op, nullptr, 5));
}

// ---- compacting in place ----

namespace {

// want holds the whole buffer afterwards, including any terminator written and the units left past
// it, so the check covers all of the buffer.
struct CompactCase {
    const char* name;
    const char* in;
    int32_t count;
    const char* want;  // the whole buffer afterwards
    int32_t length;    // the returned length
};

// fn takes the buffer and the count and returns the new length. Both that length and the whole
// buffer are compared with the case.
template <class T>
void RunCompactCases(const CompactCase* cases, size_t n, int32_t (*fn)(T*, int32_t)) {
    for (size_t i = 0; i < n; ++i) {
        const CompactCase& c = cases[i];
        const std::string in(c.in);
        Buffer<T> b(in);
        EXPECT_EQ(fn(b.data(), c.count), c.length) << c.name;
        EXPECT_EQ(b.Ascii(), std::string(c.want, in.size())) << c.name;
    }
}

// These adapters give each routine the common shape int32_t(T*, int32_t), binding the fixed
// characters, so RunCompactCases can take them.
int32_t ToUnix(uint8_t* b, int32_t n) { return LengthConvertedToUnix(b, n); }
int32_t CutCRLFs(char16_t* b, int32_t n) { return CutDoubleCRLFsW(b, n); }
int32_t Spaces(char16_t* b, int32_t n) { return RemoveRedundantSpaceW(b, n); }
int32_t ClearAngles(uint8_t* b, int32_t n) { return ClearBetweenChars(b, '<', '>', n); }
// Picks RemoveCharA or RemoveCharW by unit size, with 'x' as the unit removed.
template <class T> int32_t RemoveX(T* b, int32_t n) {
    if constexpr (sizeof(T) == 1) return RemoveCharA(b, 'x', n); else return RemoveCharW(b, u'x', n);
}

}  // namespace

TEST(BufferPrimitives, LengthConvertedToUnixRemovesLineFeedsWithoutATerminator) {
    // No terminator is written: in "a\r\nb\n" with count 5, the LF goes and "a\rb" (length 3) is
    // followed by units 3 and 4, unchanged. In "a\nb\n" with count 3, "ab" is followed by the old
    // "b\n", giving "abb\n".
    const CompactCase cases[] = {
        {"crlf", "a\r\nb\n", 5, "a\rbb\n", 3},
        {"none", "ab", 2, "ab", 2},
        {"only feeds", "\n\n", 2, "\n\n", 0},
        {"feed past count", "a\nb\n", 3, "abb\n", 2},
        {"empty", "", 0, "", 0},
    };
    RunCompactCases<uint8_t>(cases, std::size(cases), &ToUnix);
}

TEST(BufferPrimitives, CutDoubleCRLFsKeepsOnePairOfEachRun) {
    // In "three pairs", three CR LF pairs shrink to one, "\r\nx" has length 3, a 0 follows, and
    // then the old units 4 to 6. In "odd start", the lone CR at 0 is not a pair and stays, and the
    // two pairs at 1 to 4 become one.
    const CompactCase cases[] = {
        {"three pairs", "\r\n\r\n\r\nx", 7, "\r\nx\0\r\nx", 3},
        {"one pair", "a\r\nb", 4, "a\r\nb", 4},                // nothing removed, nothing written
        {"two runs", "a\r\n\r\nb\r\n\r\n", 10, "a\r\nb\r\n\0\n\r\n", 6},
        {"odd start", "\r\r\n\r\nb", 6, "\r\r\nb\0b", 4},
        {"pair past count", "a\r\n\r\n", 4, "a\r\n\r\n", 4},   // the second pair is incomplete
        {"empty", "", 0, "", 0},
    };
    RunCompactCases<char16_t>(cases, std::size(cases), &CutCRLFs);
}

TEST(BufferPrimitives, RemoveRedundantSpaceLeavesOneSpaceOfEachRun) {
    // In "runs", "   a  b   " becomes " a b " (length 5), then a 0 at 5, then the old units 6 to
    // 9, "b   ". With count 4 on "a   b", only units 0 to 3 shrink, to "a ".
    const CompactCase cases[] = {
        {"two", "a  b", 4, "a b\0", 3},
        {"runs", "   a  b   ", 10, " a b \0b   ", 5},
        {"single spaces", "a b c", 5, "a b c", 5},       // nothing removed, nothing written
        {"run past count", "a   ", 2, "a   ", 2},
        {"run at the count", "a   b", 4, "a \0 b", 2},
        {"empty", "", 0, "", 0},
    };
    RunCompactCases<char16_t>(cases, std::size(cases), &Spaces);
}

TEST(BufferPrimitives, ClearBetweenCharsRemovesBracketedStretches) {
    // An open '<' with a later '>' within the count loses both and everything between. An open
    // with no close loses only itself. A close before any open stays. In "a<b>" with count 3, the
    // '>' at 3 is past the count, so only '<' goes.
    const CompactCase cases[] = {
        {"one", "a<b>c", 5, "ac\0>c", 2},
        {"two", "<x>a<y>b", 8, "ab\0a<y>b", 2},
        {"no close", "a<bc", 4, "abc\0", 3},              // the open byte alone goes
        {"no close twice", "a<b<c", 5, "abc\0c", 3},
        {"close first", "a>b<c>", 6, "a>b\0c>", 3},
        {"close past count", "a<b>", 3, "ab\0>", 2},
        {"none", "abc", 3, "abc", 3},
    };
    RunCompactCases<uint8_t>(cases, std::size(cases), &ClearAngles);
}

TEST(BufferPrimitives, CleanBetweenCharsLooksForTheCloseWithinReach) {
    // span bounds how far past the open the close may lie. remove drops the stretch; otherwise the
    // stretch is blanked in place and the length stays the count.
    struct Case { const char* in; int32_t count; int32_t span; bool remove; const char* want; int32_t length; };
    // Opens at 1 and closes at 4, so span 3 reaches it and span 2 does not. With span 0, no close
    // can be seen. In "<>x<>", span 1 reaches both closes, leaving "x" and a 0, then the old
    // "x<>".
    const Case cases[] = {
        {"a<bc>d", 6, 3, true, "ad\0c>d", 2},      // the close exactly span bytes on
        {"a<bc>d", 6, 2, true, "abc>d\0", 5},      // out of reach: the open byte alone goes
        {"a<bc>d", 6, 3, false, "a    d", 6},      // blanked: the length is kept
        {"a<bc>d", 6, 2, false, "a bc>d", 6},
        {"a<b", 3, 9, false, "a b", 3},
        {"a<b", 3, 0, true, "ab\0", 2},
        {"a<b>", 3, 9, true, "ab\0>", 2},         // the close past the count is not seen
        {"<>x<>", 5, 1, true, "x\0x<>", 1},
    };
    for (const Case& c : cases) {
        const std::string in(c.in);
        Buffer<uint8_t> b(in);
        EXPECT_EQ(CleanBetweenChars(b.data(), '<', '>', c.count, c.span, c.remove), c.length) << c.in;
        EXPECT_EQ(b.Ascii(), std::string(c.want, in.size())) << c.in << " span " << c.span;
    }
}

TYPED_TEST(BufferTwins, RemoveCharMovesTheRestDown) {
    using T = TypeParam;
    // In "xaxxbx", "ab" (length 2) is followed by a 0 and the old units 3 to 5, "xbx". In "all",
    // the length is 0, the 0 goes at unit 0, and unit 1 keeps its 'x'.
    const CompactCase cases[] = {
        {"some", "xaxxbx", 6, "ab\0xbx", 2},
        {"none", "abc", 3, "abc", 3},
        {"all", "xx", 2, "\0x", 0},
        {"past count", "axx", 2, "a\0x", 1},
        {"empty", "", 0, "", 0},
    };
    RunCompactCases<T>(cases, std::size(cases), &RemoveX<T>);
}

// Every compacting routine returns 0 for a null buffer, whatever the count.
TEST(BufferPrimitives, CompactingRoutinesIgnoreNullBuffers) {
    EXPECT_EQ(LengthConvertedToUnix(nullptr, 4), 0);
    EXPECT_EQ(CutDoubleCRLFsW(nullptr, 4), 0);
    EXPECT_EQ(RemoveRedundantSpaceW(nullptr, 4), 0);
    EXPECT_EQ(ClearBetweenChars(nullptr, '<', '>', 4), 0);
    EXPECT_EQ(CleanBetweenChars(nullptr, '<', '>', 4, 2, true), 0);
    EXPECT_EQ(RemoveCharA(nullptr, 'x', 4), 0);
    EXPECT_EQ(RemoveCharW(nullptr, u'x', 4), 0);
}

// ---- rearranging ----

TEST(BufferPrimitives, Swap2StringsRotatesTheTwoParts) {
    Buffer<char16_t> b(u"abcde!");
    // The parts "ab" and "cde" trade places, giving "cdeab". The unit past both parts, '!', stays.
    Swap2Strings(b.data(), 2, 3);
    EXPECT_EQ(b.Ascii(), "cdeab!");

    // Every pair of part lengths from 1 to 7, equal and unequal, is checked against std::rotate,
    // which moves the first part to the end.
    for (int first = 1; first <= 7; ++first) {
        for (int second = 1; second <= 7; ++second) {
            std::u16string s;
            for (int i = 0; i < first + second; ++i) s.push_back(static_cast<char16_t>(u'A' + i));
            Buffer<char16_t> buf(s);
            Swap2Strings(buf.data(), first, second);
            std::rotate(s.begin(), s.begin() + first, s.end());
            EXPECT_EQ(std::u16string(buf.data(), buf.n), s) << first << "+" << second;
        }
    }
}

TEST(BufferPrimitives, Swap2StringsLeavesAnEmptyTextOrEmptyPart) {
    Buffer<char16_t> zero(std::u16string{0, u'a', u'b'});
    // A buffer that starts with a 0 unit is left as it is, even with valid part lengths.
    Swap2Strings(zero.data(), 1, 2);
    EXPECT_EQ(zero.Ascii(), std::string("\0ab", 3));
    Buffer<char16_t> b(u"abc");
    // A zero or negative part length leaves the buffer unchanged, and a null buffer returns
    // without effect.
    Swap2Strings(b.data(), 0, 3);
    Swap2Strings(b.data(), 3, -1);
    EXPECT_EQ(b.Ascii(), "abc");
    Swap2Strings(nullptr, 1, 1);
}

TEST(BufferPrimitives, SearchAndReplaceReplacesEqualLengthOccurrences) {
    Buffer<char16_t> b(u"abxabxab");
    // Its arguments are the buffer, the sought text, the replacement, the count and the length of
    // both texts. It returns the number of replacements. The third "ab" spans units 6 and 7 and
    // ends at 8, past count 7.
    EXPECT_EQ(SearchAndReplaceFastW(b.data(), u"ab", u"AB", 7, 2), 2);  // the last one ends past the count
    EXPECT_EQ(b.Ascii(), "ABxABxab");
    Buffer<char16_t> overlapping(u"aaaa");
    // "baba" with two replacements shows that the search goes on after each replaced stretch.
    // Resuming at unit 1 would instead match the "aa" at 1 and 2.
    EXPECT_EQ(SearchAndReplaceFastW(overlapping.data(), u"aa", u"ba", 4, 2), 2);
    EXPECT_EQ(overlapping.Ascii(), "baba");
    // A count below the length, a length of 0, or a null sought text replaces nothing and returns
    // 0.
    EXPECT_EQ(SearchAndReplaceFastW(b.data(), u"ab", u"AB", 1, 2), 0);
    EXPECT_EQ(SearchAndReplaceFastW(b.data(), u"ab", u"AB", 8, 0), 0);
    EXPECT_EQ(SearchAndReplaceFastW(b.data(), nullptr, u"AB", 8, 2), 0);
}

TEST(BufferPrimitives, CapitaliseABufferUsesTheCaseTablesAboveZ) {
    // Latin-1: e acute 0xE9 / 0xC9, a grave 0xE0 / 0xC0; 0xFF has no partner.
    Buffer<uint8_t> b("ab\xE9\xE0\xFF Z1");
    // 'a' to 'z' become 'A' to 'Z'. A unit found in the first set becomes the unit at the same
    // position in the second set. 0xFF, third in a set whose partner has two units, stays. The
    // space, 'Z' and '1' are not letters to change.
    CapitaliseABuffer(b.data(), "\xE9\xE0\xFF", "\xC9\xC0", 7);
    EXPECT_EQ(b.Ascii(), "AB\xC9\xC0\xFF Z1");
    Buffer<uint8_t> past("ab");
    // With count 1, only the first unit is capitalised and 'b' past the count stays lowercase.
    CapitaliseABuffer(past.data(), "", "", 1);
    EXPECT_EQ(past.Ascii(), "Ab");
}

TEST(BufferPrimitives, CutLowercaseWordsBlanksWordsWithoutACapital) {
    struct Case { const char* in; const char* want; };
    // The tables show that a lowercase unit (a to z, or in the second argument's set) is blanked
    // until a capital (A to Z, or in the third argument's set) appears in the same word. A space
    // starts a new word. Digits and punctuation stay and do not end a word.
    const Case cases[] = {
        {"The cat Sat", "The     Sat"},
        {"abCd", "  Cd"},                        // a capital sets the state mid-word
        {"Rome,paris", "Rome,paris"},            // punctuation does not end a word
        {"x\xE9t\xC9t \xC9t\xE9", "   \xC9t \xC9t\xE9"},  // the sets above 'z'
        {"1ab", "1  "},
    };
    for (const Case& c : cases) {
        Buffer<uint8_t> b(c.in);
        // The count is the whole buffer here, so every unit is judged.
        CutLowercaseWords(b.data(), "\xE9", "\xC9", static_cast<int32_t>(b.n));
        EXPECT_EQ(b.Ascii(), std::string(c.want, b.n)) << c.in;
    }
}

// ---- comparing, checksums, marks ----

TYPED_TEST(BufferTwins, ComparesContents) {
    using T = TypeParam;
    // equal is 1 when the first count units match. far follows count minus one minus the first
    // differing index: a difference at 2 in 4 units gives 1. It is also 0 when nothing differs, so
    // equal is what tells that case apart from a difference in the last unit.
    struct Case { const char* a; const char* b; int32_t count; int32_t equal; int32_t far; };
    const Case cases[] = {
        {"abcd", "abXd", 4, 0, 1},
        {"abcd", "Xbcd", 4, 0, 3},
        {"abcd", "abcX", 4, 0, 0},   // a difference in the last unit
        {"abcd", "abcd", 4, 1, 0},
        {"abcd", "abcX", 3, 1, 0},   // the difference lies past the count
        {"a", "b", 0, 1, 0},
    };
    for (const Case& c : cases) {
        Buffer<T> a(c.a), b(c.b);
        if constexpr (sizeof(T) == 1) {
            EXPECT_EQ(EqualContentsA(a.data(), b.data(), c.count), c.equal) << c.a << c.b;
            EXPECT_EQ(HowFarEqualContentsA(a.data(), b.data(), c.count), c.far) << c.a << c.b;
        } else {
            EXPECT_EQ(EqualContentsW(a.data(), b.data(), c.count), c.equal) << c.a << c.b;
            EXPECT_EQ(HowFarEqualContentsW(a.data(), b.data(), c.count), c.far) << c.a << c.b;
        }
    }
}

TEST(BufferPrimitives, ChecksumsWrapAndIgnoreTrailingBytes) {
    const uint16_t units[] = {0xFFFF, 0x0002, 0x1234};
    // The count is in 16-bit units and sums wrap: 0xFFFF + 0x0002 = 0x10001, kept as 0x0001.
    // Adding 0x1234 gives 0x1235.
    EXPECT_EQ(My2Checksum(units, 2), 0x0001);
    EXPECT_EQ(My2Checksum(units, 3), 0x1235);
    EXPECT_EQ(My2Checksum(units, 0), 0);

    // Read from an odd address: the words need no alignment.
    alignas(4) uint8_t bytes[1 + 11] = {};
    const uint32_t words[2] = {0xFFFFFFFF, 0x00000003};
    std::memcpy(bytes + 1, words, 8);
    bytes[9] = 0x77;  // trailing bytes, not a whole word
    // The count is in bytes. 11 bytes hold two whole words, and 0xFFFFFFFF + 3 wraps to 2; the
    // three trailing bytes, 0x77 among them, are ignored. A count of 3 holds no whole word, so the
    // sum is 0.
    EXPECT_EQ(My4Checksum(bytes + 1, 11), 0x00000002u);
    EXPECT_EQ(My4Checksum(bytes + 1, 3), 0u);
}

TEST(BufferPrimitives, ByteOrderMarks) {
    const uint8_t little[] = {0xFF, 0xFE}, big[] = {0xFE, 0xFF}, none[] = {'a', 0};
    // UnicodeSigned returns its argument when the first two bytes are FF FE or FE FF, and null
    // otherwise or for null. UnicodeByteReversed accepts only FE FF.
    EXPECT_EQ(UnicodeSigned(little), little);
    EXPECT_EQ(UnicodeSigned(big), big);
    EXPECT_EQ(UnicodeSigned(none), nullptr);
    EXPECT_EQ(UnicodeByteReversed(big), big);
    EXPECT_EQ(UnicodeByteReversed(little), nullptr);
    EXPECT_EQ(UnicodeSigned(nullptr), nullptr);
}

TEST(BufferPrimitives, ZeroWidthJoinersGetDefinedKinds) {
    Buffer<char16_t> text(std::u16string(u"a\u200Db\u200Cc\u200D"));
    // One kind per unit, all preset to 0x0101, plus two spare entries. The vector comparison then
    // shows that nothing past the text is written.
    std::vector<uint16_t> kinds(text.n + 2, 0x0101);
    SetZeroWidthJoinersToDefined(text.data(), kinds.data(), 5);  // the last joiner lies past the count
    SetZeroWidthNonJoinersToDefinedAlpha(text.data(), kinds.data(), 5);
    // Of "a", U+200D, "b", U+200C, "c", U+200D, the joiner at 1 becomes 0x0200 and the non-joiner
    // at 3 becomes 0x0300. The joiner at 5 is past count 5 and keeps 0x0101.
    EXPECT_EQ(kinds, (std::vector<uint16_t>{0x0101, 0x0200, 0x0101, 0x0300, 0x0101, 0x0101, 0x0101, 0x0101}));
}

TEST(BufferPrimitives, ScanForIntGivesAPositionOrTheValue) {
    const int32_t entries[] = {5, 7, 9, 7};
    // The first equal entry within the count gives its 1-based position: 7 sits at indexes 1 and
    // 3, and the result is 2. No match, a zero count or a null table returns the sought value
    // itself.
    EXPECT_EQ(ScanForInt(7, entries, 4), 2);
    EXPECT_EQ(ScanForInt(5, entries, 4), 1);
    EXPECT_EQ(ScanForInt(8, entries, 4), 8);
    EXPECT_EQ(ScanForInt(9, entries, 2), 9);  // past the count
    EXPECT_EQ(ScanForInt(5, entries, 0), 5);
    EXPECT_EQ(ScanForInt(5, nullptr, 3), 5);
}

// Long random texts take the vector paths and many moves; plain loops over
// strings say what each routine must leave, for both twins where there are two.
TEST(BufferPrimitives, InPlaceRoutinesAgreeWithPlainLoopsOnRandomTexts) {
    // A fixed seed makes any failing round repeat on every run.
    std::mt19937 rng(99);
    // The space appears twice to make runs of spaces likelier. The mix of brackets, CR, LF, tab,
    // controls, 0x7F and 'x' feeds every routine below.
    const char alphabet[] = {'a', ' ', ' ', '<', '>', '\r', '\n', '\x01', '\x1f', 'x', '\t', '\x7f'};
    // Returns a copy in which each unit within the count that hit accepts becomes a space. Units
    // past the count are kept.
    const auto plain_spaces = [](std::string s, size_t count, auto hit) {
        for (size_t i = 0; i < count; ++i)
            if (hit(s, i)) s[i] = ' ';
        return s;
    };
    // The shortened text, a zero after it when shorter, then what was there.
    const auto compacted = [](const std::string& in, size_t count, const std::string& out,
                              bool terminator = true) {
        // Builds the expected whole buffer: the shortened text, a 0 when it is shorter than the
        // count, then the input from that length on. For "xaxxbx" with count 6 and out "ab", this
        // gives "ab", 0, "xbx". When nothing was removed, no 0 is added.
        std::string s = out;
        if (terminator && out.size() < count) s.push_back('\0');
        return s + in.substr(s.size());
    };
    for (int round = 0; round < 400; ++round) {
        // Lengths run from 0 to 119, long enough for the vector paths.
        std::string in(rng() % 120, ' ');
        for (char& ch : in) ch = alphabet[rng() % std::size(alphabet)];
        // Leaves zero to three units past the count to be checked as unchanged. The min keeps the
        // count at least 1 for any non-empty text.
        const size_t count = in.empty() ? 0 : in.size() - rng() % std::min<size_t>(in.size(), 4);
        const auto n = static_cast<int32_t>(count);

        // Replacing.
        const std::string by_x = plain_spaces(in, count, [](const std::string& s, size_t i) { return s[i] == 'x'; });
        const std::string controls =
            plain_spaces(in, count, [](const std::string& s, size_t i) { return static_cast<uint8_t>(s[i]) < 32; });
        std::string crs = in;
        // A CR becomes a space, and so does an LF right after it when that LF lies within the
        // count. A lone LF stays.
        for (size_t i = 0; i < count; ++i) {
            if (crs[i] != '\r') continue;
            crs[i] = ' ';
            if (i + 1 < count && crs[i + 1] == '\n') crs[++i] = ' ';
        }
        // Each routine changes its buffer, so each gets its own copy of the input.
        Buffer<uint8_t> a1(in), a2(in), a3(in);
        Buffer<char16_t> w1(in), w2(in), w3(in);
        ReplaceCharacterBySpace(a1.data(), 'x', n);
        ReplaceCharacterBySpaceW(w1.data(), u'x', n);
        ReplaceControlCharsBySpaceA(a2.data(), n);
        ReplaceControlCharsBySpaceW(w2.data(), n);
        ReplaceCarriageReturnsBySpaceA(a3.data(), n);
        ReplaceCarriageReturnsBySpaceW(w3.data(), n);
        EXPECT_EQ(a1.Ascii(), by_x);
        EXPECT_EQ(w1.Ascii(), by_x);
        EXPECT_EQ(a2.Ascii(), controls);
        EXPECT_EQ(w2.Ascii(), controls);
        EXPECT_EQ(a3.Ascii(), crs);
        EXPECT_EQ(w3.Ascii(), crs);

        // Compacting.
        std::string no_x, no_lf, one_space, one_pair, cleared;
        for (size_t i = 0; i < count; ++i) {
            if (in[i] != 'x') no_x += in[i];
            if (in[i] != '\n') no_lf += in[i];
            // A space is dropped when the unit before it in the input, not in the output, is also
            // a space. This leaves one space of each run.
            if (!(in[i] == ' ' && i > 0 && in[i - 1] == ' ')) one_space += in[i];
        }
        // A run of CR LF pairs within the count becomes one pair. A CR whose LF lies at or past
        // the count is copied as a plain unit.
        for (size_t i = 0; i < count;) {
            const auto pair_at = [&](size_t k) { return k + 1 < count && in[k] == '\r' && in[k + 1] == '\n'; };
            if (pair_at(i)) {
                one_pair += "\r\n";
                for (i += 2; pair_at(i); i += 2) {}
            } else {
                one_pair += in[i++];
            }
        }
        for (size_t i = 0; i < count;) {
            if (in[i] != '<') { cleared += in[i++]; continue; }
            // Searching only up to count means that a close past the count is not seen, and then
            // the open alone is dropped.
            const size_t close = in.substr(0, count).find('>', i + 1);
            i = close == std::string::npos ? i + 1 : close + 1;
        }
        Buffer<uint8_t> ra(in), lf(in), cl(in);
        Buffer<char16_t> rw(in), sp(in), cr(in);
        EXPECT_EQ(RemoveCharA(ra.data(), 'x', n), static_cast<int32_t>(no_x.size()));
        EXPECT_EQ(RemoveCharW(rw.data(), u'x', n), static_cast<int32_t>(no_x.size()));
        EXPECT_EQ(LengthConvertedToUnix(lf.data(), n), static_cast<int32_t>(no_lf.size()));
        EXPECT_EQ(RemoveRedundantSpaceW(sp.data(), n), static_cast<int32_t>(one_space.size()));
        EXPECT_EQ(CutDoubleCRLFsW(cr.data(), n), static_cast<int32_t>(one_pair.size()));
        EXPECT_EQ(ClearBetweenChars(cl.data(), '<', '>', n), static_cast<int32_t>(cleared.size()));
        EXPECT_EQ(ra.Ascii(), compacted(in, count, no_x));
        EXPECT_EQ(rw.Ascii(), compacted(in, count, no_x));
        // No terminator here, matching the fixed cases where LengthConvertedToUnix writes no 0
        // after the shortened text.
        EXPECT_EQ(lf.Ascii(), compacted(in, count, no_lf, false));
        EXPECT_EQ(sp.Ascii(), compacted(in, count, one_space));
        EXPECT_EQ(cr.Ascii(), compacted(in, count, one_pair));
        EXPECT_EQ(cl.Ascii(), compacted(in, count, cleared));

        // Cleaning within reach, removed or blanked.
        const int32_t span = static_cast<int32_t>(rng() % 6);
        for (const bool remove : {true, false}) {
            std::string cleaned;
            for (size_t i = 0; i < count;) {
                if (in[i] != '<') { cleaned += in[i++]; continue; }
                size_t close = std::string::npos;
                // The close is looked for only from i + 1 to i + span, and below the count.
                // Without one, only the open unit forms the stretch.
                for (size_t j = i + 1; j < count && j <= i + static_cast<size_t>(span); ++j)
                    if (in[j] == '>') { close = j; break; }
                const size_t end = close == std::string::npos ? i + 1 : close + 1;
                // Blanking appends one space per unit of the stretch, close included, so the
                // output length always equals the count.
                if (!remove) cleaned.append(end - i, ' ');
                i = end;
            }
            Buffer<uint8_t> b(in);
            EXPECT_EQ(CleanBetweenChars(b.data(), '<', '>', n, span, remove),
                      static_cast<int32_t>(cleaned.size()));
            // When blanking, cleaned is as long as the count, so compacted adds no 0 and takes the
            // tail unchanged.
            EXPECT_EQ(b.Ascii(), compacted(in, count, cleaned)) << "span " << span << " remove " << remove;
            if (!remove) {
                EXPECT_EQ(cleaned.size(), count);  // blanking keeps the length
            }
        }
    }
}
