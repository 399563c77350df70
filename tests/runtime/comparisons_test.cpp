/*
 * Checks the runtime's comparison helpers, the byte-division splitter and the integer-array search
 * against tables of inputs and expected results. The three-way comparers are expected to answer
 * -1, 0 or 1. CrudeStringComparison instead returns the raw difference of code units. The
 * locale-aware tests change the shared my_default_sort flags and set them back to 0 before they
 * end, because the other tests assume the default. ComputedByteDivisions is expected to return
 * running end offsets whose last entry is the total, and PositionInIntegerArray the first matching
 * index or -1.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/win/Locale.h"
#include "runtime/lists/Useful_Classes.h"

using namespace cv;

TEST(Comparisons, ThreeWayTable) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Dates are compared newest first, so earlier against later is expected to give 1, the reverse
    // of their numeric order.
    const TDateTime earlier = 45000.25, later = 45001.0;
    // The same freq values, -1 and 1, go into both record kinds. The 3-cardinal comparer is
    // expected to read -1 as the largest unsigned value and put it after 1.
    TIntegerAnd3CardinalsRec minus_one3{}, one3{};
    minus_one3.freq = -1;
    one3.freq = 1;
    // The 2-cardinal comparer is expected to keep the sign, so -1 sorts before 1.
    TIntegerAnd2CardinalsRec minus_one2{}, one2{};
    minus_one2.freq = -1;
    one2.freq = 1;

    // what labels a row in a failure message, got holds the comparer's result and want the
    // expected sign.
    const struct {
        const char* what;
        int32_t got, want;
    } cases[] = {
        {"cardinals are unsigned", CompareCardinals(4294967295u, 1), 1},
        {"longints are signed", CompareLongints(-1, 1), -1},
        {"longints equal", CompareLongints(7, 7), 0},
        {"int64s beyond 32 bits", CompareInt64s(int64_t{1} << 40, INT_MAX), 1},
        {"int64s signed", CompareInt64s(-1, 0), -1},
        {"16-bit words unsigned", Compare16BitWords(0xFFFF, 1), 1},
        {"chars by code unit", CompareChars(u'a', u'B'), 1},
        {"bytes unsigned", CompareBytes(255, 1), 1},
        {"singles", CompareSingles(1.0f, 2.0f), -1},
        {"NaN counts as equal", CompareSingles(nan, 1.0f), 0},
        {"NaN either side", CompareSingles(1.0f, nan), 0},
        {"dates newest first", CompareDates(earlier, later), 1},
        {"dates later first", CompareDates(later, earlier), -1},
        {"dates equal", CompareDates(later, later), 0},
        {"Julian dates newest first", CompareJulianDates(2451545.0, 2451546.0), 1},
        {"ordinal: lower case after upper", Compare2Strings(u"a", u"B"), 1},
        {"ordinal: shorter first", Compare2Strings(u"ab", u"abc"), -1},
        {"ordinal: equal", Compare2Strings(u"abc", u"abc"), 0},
        {"ordinal: above the surrogates", Compare2Strings(u"\uFFFF", u"\U0001F600"), 1},
        {"3-cardinal freq unsigned", CompareIntAnd3CardinalsFreq(minus_one3, one3), 1},
        {"2-cardinal freq signed", CompareIntAnd2CardinalsFreq(minus_one2, one2), -1},
        {"card2 unsigned", Compare2CardinalsCard2({0, 0xFFFFFFFF}, {5, 1}), 1},
        {"card1 only", Compare2CardinalsCard1({1, 9}, {1, 0}), 0},
    };
    // Each result is computed while the table is built, so the loop only compares, and streaming
    // what names the failing row.
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

// The result is the difference of the first differing code units, so 'c' minus 'a' gives 2. When
// one string ends, the other's next unit is compared against the terminating zero, so "ab" against
// "a" gives 0x62, the code of 'b'.
TEST(Comparisons, CrudeStringComparisonGivesTheDifference) {
    EXPECT_EQ(CrudeStringComparison(u"b", u"a"), 1);
    EXPECT_EQ(CrudeStringComparison(u"c", u"a"), 2);
    EXPECT_EQ(CrudeStringComparison(u"a", u"c"), -2);
    EXPECT_EQ(CrudeStringComparison(u"ab", u"a"), 0x62);
    EXPECT_EQ(CrudeStringComparison(u"same", u"same"), 0);
    // A string ends at an embedded zero.
    EXPECT_EQ(CrudeStringComparison(std::u16string(u"ab\0x", 4), u"ab"), 0);
    // 0xFFFF minus 0x61 is 65438, so the difference is clipped neither to a sign nor to 16 bits.
    EXPECT_EQ(CrudeStringComparison(u"\uFFFF", u"a"), 0xFFFF - 0x61);
}

// my_default_sort holds the flags passed to the platform comparison. At 0 case matters; with
// NORM_IGNORECASE the lower and upper case forms compare equal.
TEST(Comparisons, LocaleAwareWithTheDefaultFlags) {
    const LCID english = 0x0409;
    // Stops the test if another test left the flags changed, since every expectation below depends
    // on them.
    ASSERT_EQ(my_default_sort, 0u);
    EXPECT_NE(ComparePWidechar(english, u"abc", u"ABC"), 0);
    EXPECT_NE(ComparePAnsichar(english, "abc", "ABC"), 0);
    EXPECT_EQ(ComparePWidechar(english, u"abc", u"abd"), -1);
    EXPECT_EQ(ComparePWidechar(english, u"abd", u"abc"), 1);
    EXPECT_EQ(LCIDStringComparison(u"abd", u"abc", english), 1);

    // The wide and narrow entry points and LCIDStringComparison all read this one global, so a
    // single assignment changes all three.
    my_default_sort = NORM_IGNORECASE;
    EXPECT_EQ(ComparePWidechar(english, u"abc", u"ABC"), 0);
    EXPECT_EQ(ComparePAnsichar(english, "abc", "ABC"), 0);
    EXPECT_EQ(LCIDStringComparison(u"abc", u"ABC", english), 0);
    // Reset before the last check so that later tests see the default.
    my_default_sort = 0;

    // A null pointer is expected to compare equal to the empty string.
    EXPECT_EQ(ComparePWidechar(english, nullptr, u""), 0);
}

TEST(Comparisons, LocaleAwareNeverAnswersOutsideMinusOneToOne) {
    // Flags the platform does not know: whether it compares or reports a
    // failure (then the texts are compared ordinally), a sort gets -1, 0 or 1.
    const LCID english = 0x0409;
    // All bits set, so no valid combination of flags is passed.
    my_default_sort = 0xFFFFFFFF;
    const std::u16string texts[] = {u"", u"a", u"B", u"ab", u"\u00E9"};
    for (const auto& a : texts)
        for (const auto& b : texts) {
            const int32_t r = ComparePWidechar(english, a.c_str(), b.c_str());
            EXPECT_TRUE(r >= -1 && r <= 1) << r;
            // Swapping the arguments must negate the result, whichever path produced it; ordinally
            // "a" against "B" gives 1, so "B" against "a" must give -1.
            EXPECT_EQ(r, -ComparePWidechar(english, b.c_str(), a.c_str()));
        }
    my_default_sort = 0;
}

// Each vector lists where every part ends: part i ends at (i + 1) * total / parts rounded, with
// exact halves going to the even neighbour. For 10 in 3 this gives 3.33 -> 3, 6.67 -> 7 and 10.
// For 3 in 5, neighbouring parts may end at the same offset, which leaves a part empty.
TEST(ComputedByteDivisions, ExactEndsWithHalvesToEven) {
    const struct {
        int64_t total;
        int32_t parts;
        std::vector<int64_t> ends;
    } cases[] = {
        {100, 4, {25, 50, 75, 100}},
        {10, 3, {3, 7, 10}},
        {10, 4, {2, 5, 8, 10}},  // 2.5 -> 2 and 7.5 -> 8
        {7, 1, {7}},
        {3, 5, {1, 1, 2, 2, 3}},  // 0.6, 1.2, 1.8, 2.4
        {0, 2, {0, 0}},
    };
    for (const auto& c : cases) {
        // Tags every failure in this iteration with its total and part count.
        SCOPED_TRACE(testing::Message() << c.total << " / " << c.parts);
        EXPECT_EQ(ComputedByteDivisions(c.total, c.parts), c.ends);
    }
}

TEST(ComputedByteDivisions, TotalsBeyondSinglePrecisionAndThirtyTwoBits) {
    // Single precision would lose the low bits of these totals.
    const int64_t total = (int64_t{1} << 33) + 12345;
    const auto ends = ComputedByteDivisions(total, 3);
    ASSERT_EQ(ends.size(), 3u);
    EXPECT_EQ(ends[0], 2863315646);  // 2863315645.67
    EXPECT_EQ(ends[1], 5726631291);  // 5726631291.33
    // The last end is the total itself.
    EXPECT_EQ(ends[2], total);

    // The product (i + 1) * total would overflow 64 bits.
    const int64_t max = std::numeric_limits<int64_t>::max();
    // max is 9223372036854775807, which is 7 times 1317624576693539401, so the first end is exact
    // and the last must equal max without overflowing.
    const auto big = ComputedByteDivisions(max, 7);
    EXPECT_EQ(big[0], 1317624576693539401);  // max / 7 exactly
    EXPECT_EQ(big[6], max);
}

TEST(ComputedByteDivisions, FewerThanOnePartIsRefused) {
    // A part count of zero or below is refused with EAssertionFailed instead of being divided by.
    EXPECT_THROW(ComputedByteDivisions(100, 0), EAssertionFailed);
    EXPECT_THROW(ComputedByteDivisions(100, -3), EAssertionFailed);
}

// The array holds 4 twice and INT32_MIN last. The length limits how many leading elements are
// searched, and a length of zero or below finds nothing.
TEST(PositionInIntegerArray, FirstEqualElementWithinTheLength) {
    const std::vector<int32_t> values = {4, -1, 7, 4, INT32_MIN};
    const struct {
        int32_t value;
        int32_t length;
        int32_t position;
    } cases[] = {
        {4, 5, 0},          // the first of two
        {7, 5, 2},
        {INT32_MIN, 5, 4},  // the last element
        {-1, 5, 1},         // -1 is a value like any other
        {5, 5, -1},         // absent
        {7, 2, -1},         // beyond the length
        {4, 0, -1},         // empty
        {4, -3, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " in " << c.length);
        EXPECT_EQ(PositionInIntegerArray(c.value, values.data(), c.length), c.position);
    }
    // The array overload searches all five elements. An empty TArray_Of_Integer and a null pointer
    // with length 0 both give -1.
    EXPECT_EQ(PositionInIntegerArray(INT32_MIN, values), 4);
    EXPECT_EQ(PositionInIntegerArray(0, TArray_Of_Integer{}), -1);
    EXPECT_EQ(PositionInIntegerArray(0, nullptr, 0), -1);
}
