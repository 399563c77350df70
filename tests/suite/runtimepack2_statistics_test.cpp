/*
 * Tests the statistics: association measures between a node and a collocate, keyness records
 * comparing two corpora, log-likelihood p values, dispersion and relative entropy, integer
 * sorting, merging of count, mean and deviation summaries, the index of each pair in a flat
 * triangular array, and TShuffledNumbers. Most expected numbers are worked by hand in the comments
 * beside them and compared through ExpectAll within a stated tolerance. Edge tests check that
 * degenerate counts give 0 or another finite value rather than NaN or infinity. The shuffle tests
 * seed the package-wide generator and reseed it at random before finishing, so tests that run
 * later do not inherit a fixed sequence.
 */
#include "suite/runtimepack2/runtimepack2_statistics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "platform/vcl/SysUtils.h"
#include "runtime/records/file_result_display_records.h"
#include "runtime/records/tool_settings_records.h"
#include "suite/runtimepack2/runtimepack2_shuffle.h"

namespace cv {
namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
// A span of one word on one side and none on the other, for a total span S of 1. The window W is S
// times the node frequency f1, and the expected joint count E is f1 * f2 * S / N.
constexpr Tdouble_smallint_type kOneWord{1, 0};

// One named comparison: the label is printed on failure, and a tolerance of 0 demands exact
// equality.
struct Expected {
    const char* what;
    double actual;
    double expected;
    double tolerance;
};

void ExpectAll(const std::vector<Expected>& cases) {
    for (const Expected& c : cases) EXPECT_NEAR(c.actual, c.expected, c.tolerance) << c.what;
}

// Published check values of the standard formulas.
TEST(Runtimepack2Statistics, PublishedCheckValues) {
    // The study corpus has 10 in 1000 and the reference 5 in 2000: the relative frequencies are 4
    // times apart, so the log ratio is log2(4) = 2.
    const TKeyword_entry_rec positive = KWStatsCalculated({10, 5}, {1000, 2000});
    // A study count of 0 is taken as 0.5 for the ratio: (0.5 / 10000) / (20 / 100000) = 0.25, so
    // the log ratio is -2. The log likelihood carries a negative sign because the word is rarer in
    // the study corpus.
    const TKeyword_entry_rec negative = KWStatsCalculated({0, 20}, {10000, 100000});
    // The four p-value rows use the chi-square critical values for one degree of freedom, so they
    // must give exactly 0.05, 0.01, 0.001 and 0.0001.
    ExpectAll({
        {"MI, Manning and Schuetze 5.4", RelationshipComputation(MI_MI, 20, 42, 20, 14307668, kOneWord), 18.378, 5e-4},
        {"T, Manning and Schuetze 5.3", RelationshipComputation(MI_T_Score, 8, 15828, 4675, 14307668, kOneWord),
         0.999932, 1e-6},
        {"keyness LL", positive.LL, 6.93147, 1e-4},
        {"keyness p", LogLikelihoodPValue(positive.LL), 0.00847, 1e-5},
        {"keyness log ratio", positive.LogRatio, 2.0, 1e-6},
        {"keyness BIC", positive.BIC_Score, -1.0749, 1e-4},
        {"negative keyness LL", negative.LL, -3.81241, 1e-4},
        {"negative keyness p", LogLikelihoodPValue(negative.LL), 0.0509, 1e-4},
        {"negative keyness log ratio", negative.LogRatio, -2.0, 1e-6},
        {"p at 3.841459", LogLikelihoodPValue(3.841459), 0.05, 1e-7},
        {"p at 6.634897", LogLikelihoodPValue(6.634897), 0.01, 1e-7},
        {"p at 10.827566", LogLikelihoodPValue(10.827566), 0.001, 1e-8},
        {"p at 15.136705", LogLikelihoodPValue(15.136705), 0.0001, 1e-9},
        {"Juilland, Carroll 1970", DispersionValue(std::vector<int32_t>{0, 4, 3, 2, 1}), 0.646447, 1e-6},
    });
    // negative_score records on which side of the expected value the study count fell, separately
    // from the sign of LL.
    EXPECT_FALSE(positive.negative_score);
    EXPECT_TRUE(negative.negative_score);
}

// O 10, f1 20, f2 30, N 100, S 1: E = 20 * 30 / 100 = 6, W = 20.
//   MI   log2(10 / 6) = 0.736966          MI3  log2(1000 / 6) = 7.380822
//   Z    4 / sqrt(6) = 1.632993           T    4 / sqrt(10) = 1.264911
//   Dice 2 * 10 / 50 = 0.4
//   LL   cells 10, 10, 20, 60; margins rows 20, 80, columns 30, 70; expected
//        6, 14, 24, 56: 2 * (10 ln(10/6) + 10 ln(10/14) + 20 ln(20/24)
//        + 60 ln(60/56)) = 2 * (5.108256 - 3.364722 - 3.646431 + 4.139572)
//        = 4.473350
//   log ratio (10 / 20) / (20 / 80) = 2, log2 = 1
// The same with S 2 (one word each side): E = 12, W = 40.
//   MI   log2(10 / 12) = -0.263034
//   LL   cells 10, 30, 20, 40; expected 12, 28, 18, 42: 2 * (-1.823216
//        + 2.069786 + 2.107210 - 1.951607) = 0.804349
//   log ratio (10 / 40) / (20 / 60) = 0.75, log2 = -0.415037
TEST(Runtimepack2Statistics, AssociationByHand) {
    // One word on each side makes S = 2, doubling both the window and the expected count.
    const Tdouble_smallint_type both{1, 1};
    ExpectAll({
        {"MI", RelationshipComputation(MI_MI, 10, 20, 30, 100, kOneWord), 0.736966, 1e-6},
        {"MI3", RelationshipComputation(MI_MI3, 10, 20, 30, 100, kOneWord), 7.380822, 1e-6},
        {"Z", RelationshipComputation(MI_Z, 10, 20, 30, 100, kOneWord), 1.632993, 1e-6},
        {"T", RelationshipComputation(MI_T_Score, 10, 20, 30, 100, kOneWord), 1.264911, 1e-6},
        {"Dice", RelationshipComputation(MI_Dice, 10, 20, 30, 100, kOneWord), 0.4, 1e-7},
        {"LL", RelationshipComputation(MI_log_likelihood, 10, 20, 30, 100, kOneWord), 4.473350, 1e-6},
        {"log ratio", RelationshipComputation(MI_Log_Ratio, 10, 20, 30, 100, kOneWord), 1.0, 1e-9},
        {"MI span 2", RelationshipComputation(MI_MI, 10, 20, 30, 100, both), -0.263034, 1e-6},
        {"LL span 2", RelationshipComputation(MI_log_likelihood, 10, 20, 30, 100, both), 0.804349, 1e-6},
        {"log ratio span 2", RelationshipComputation(MI_Log_Ratio, 10, 20, 30, 100, both), -0.415037, 1e-6},
    });
}

TEST(Runtimepack2Statistics, SpanIsClampedAndAtLeastOne) {
    // Each side of the span is clamped to 0 to 50, and a total of 0 is raised to 1: {0, 0} acts as
    // {1, 0}, {-3, 1} as {0, 1} and {80, 80} as {50, 50}.
    for (int s = 0; s < kMutualInfoStatsCount; ++s) {
        const auto stat = static_cast<TMutualInfoStats>(s);
        SCOPED_TRACE(s);
        EXPECT_EQ(RelationshipComputation(stat, 10, 20, 30, 10000, {0, 0}),
                  RelationshipComputation(stat, 10, 20, 30, 10000, kOneWord));
        EXPECT_EQ(RelationshipComputation(stat, 10, 20, 30, 10000, {-3, 1}),
                  RelationshipComputation(stat, 10, 20, 30, 10000, {0, 1}));
        EXPECT_EQ(RelationshipComputation(stat, 10, 20, 30, 10000, {80, 80}),
                  RelationshipComputation(stat, 10, 20, 30, 10000, {50, 50}));
    }
}

// Texts of A, texts of B, shared texts, total texts: the window measures with
// O = shared, f1 = A, f2 = B, N = total and a span of one.
TEST(Runtimepack2Statistics, AssociationByTextsTakesItsArgumentsInOrder) {
    // The text-based functions take (texts of A, texts of B, shared texts, total). This fixes the
    // mapping O = third argument, f1 = first and f2 = second, so 20, 30, 10 here equals the window
    // case 10, 20, 30.
    EXPECT_FLOAT_EQ(SpecificMutualInformation(20, 30, 10, 100),
                    static_cast<float>(RelationshipComputation(MI_MI, 10, 20, 30, 100, kOneWord)));
    EXPECT_FLOAT_EQ(MI3(20, 30, 10, 100),
                    static_cast<float>(RelationshipComputation(MI_MI3, 10, 20, 30, 100, kOneWord)));
    EXPECT_FLOAT_EQ(Log_Likelihood(20, 30, 10, 100), 4.473350f);
    EXPECT_FLOAT_EQ(T_Score(20, 30, 10, 100), 1.264911f);
    // MI is symmetric in A and B; the log likelihood of the window table is too.
    EXPECT_FLOAT_EQ(SpecificMutualInformation(30, 20, 10, 100), SpecificMutualInformation(20, 30, 10, 100));
}

TEST(Runtimepack2Statistics, AssociationEdgesAreZeroNeverNaN) {
    struct Case {
        int32_t joint, f1, f2, total;
    };
    // Degenerate inputs: a total of 0 or less, a joint count of 0 or below, a joint count above
    // f1, a window covering the whole corpus, and int32 extremes where products would overflow
    // 32-bit arithmetic.
    const std::vector<Case> cases = {
        {0, 0, 0, 0},       {10, 20, 30, 0},  {10, 20, 30, -5},     {0, 20, 30, 100},  {10, 0, 0, 100},
        {-4, 20, 30, 100},  {30, 20, 30, 100}, {10, 100, 30, 100},  {kMax, kMax, kMax, kMax},
        {kMax, 1, 1, kMax}, {1, kMax, kMax, 2},
    };
    for (const Case& c : cases) {
        // Going one past the last measure checks that a value with no measure also gives a finite
        // result.
        for (int s = 0; s <= kMutualInfoStatsCount; ++s) {  // one past the last measure too
            for (const Tdouble_smallint_type span : {kOneWord, Tdouble_smallint_type{50, 50}}) {
                const double v = RelationshipComputation(static_cast<TMutualInfoStats>(s), c.joint, c.f1, c.f2,
                                                         c.total, span);
                EXPECT_TRUE(std::isfinite(v)) << s << " " << c.joint << " " << c.f1 << " " << c.f2 << " " << c.total;
            }
        }
    }
    // Measures that divide by N or take a log of a zero count give exactly 0, and so does a
    // measure value with no formula, such as 7.
    EXPECT_EQ(RelationshipComputation(MI_MI, 10, 20, 30, 0, kOneWord), 0.0);
    EXPECT_EQ(RelationshipComputation(MI_T_Score, 10, 20, 30, 0, kOneWord), 0.0);
    EXPECT_EQ(RelationshipComputation(MI_MI, 0, 20, 30, 100, kOneWord), 0.0);
    EXPECT_EQ(RelationshipComputation(MI_MI3, 10, 0, 30, 100, kOneWord), 0.0);
    EXPECT_EQ(RelationshipComputation(MI_Z, 10, 0, 30, 100, kOneWord), 0.0);
    EXPECT_EQ(RelationshipComputation(MI_T_Score, 0, 20, 30, 100, kOneWord), 0.0);
    EXPECT_EQ(RelationshipComputation(static_cast<TMutualInfoStats>(7), 10, 20, 30, 100, kOneWord), 0.0);
    // Dice does not use N, so a total of 0 still gives 2 * 10 / (20 + 30) = 0.4.
    EXPECT_FLOAT_EQ(static_cast<float>(RelationshipComputation(MI_Dice, 10, 20, 30, 0, kOneWord)), 0.4f);
    // Every collocate occurrence with the node: f2 - O is 0 and taken as 0.5:
    // (30 / 20) / (0.5 / 80) = 240.
    EXPECT_NEAR(RelationshipComputation(MI_Log_Ratio, 30, 20, 30, 100, kOneWord), std::log2(240.0), 1e-9);
    // Windows covering the whole corpus leave nothing outside: undefined.
    EXPECT_EQ(RelationshipComputation(MI_Log_Ratio, 10, 100, 30, 100, kOneWord), 0.0);
    // A table that cells clamped at 0 leave consistent still gives G2 >= 0.
    EXPECT_GE(RelationshipComputation(MI_log_likelihood, 10, 100, 30, 100, {50, 50}), 0.0);
}

TEST(Runtimepack2Statistics, DiceCoefficient) {
    // Dice is 2 * shared / (size1 + size2). A size sum of 0 or less gives 0, and at kMax the sum
    // does not wrap: kMax / 2 shared gives 0.5.
    ExpectAll({
        {"shared 10 of 20 and 30", Dice_Coefficient(10, 20, 30), 0.4, 1e-7},
        {"identical sets", Dice_Coefficient(25, 25, 25), 1.0, 0},
        {"nothing shared", Dice_Coefficient(0, 20, 30), 0.0, 0},
        {"empty sets", Dice_Coefficient(0, 0, 0), 0.0, 0},
        {"sizes cancel", Dice_Coefficient(3, 5, -5), 0.0, 0},
        {"huge sizes", Dice_Coefficient(kMax, kMax, kMax), 1.0, 0},
        {"huge, half shared", Dice_Coefficient(kMax / 2, kMax, kMax), 0.5, 1e-7},
    });
}

TEST(Runtimepack2Statistics, KeynessFillsOnlyItsFields) {
    // Only the frequency pair, LL, LogRatio, BIC_Score and the negative flag are written; every
    // other byte of the record stays zero.
    TKeyword_entry_rec rec = KWStatsCalculated({10, 5}, {1000, 2000});
    EXPECT_EQ(rec.f[0], 10);
    EXPECT_EQ(rec.f[1], 5);
    uint8_t bytes[sizeof rec];
    std::memcpy(bytes, &rec, sizeof rec);
    // Bytes 12 to 15, 20 to 23 and everything from 29 on lie outside the filled fields and must
    // stay zero. Byte 28 holds negative_score as 0 or 1.
    for (std::size_t i : {12u, 13u, 14u, 15u, 20u, 21u, 22u, 23u}) EXPECT_EQ(bytes[i], 0) << i;
    for (std::size_t i = 29; i < sizeof rec; ++i) EXPECT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(bytes[28], 0);  // not negative
    rec = KWStatsCalculated({0, 20}, {10000, 100000});
    std::memcpy(bytes, &rec, sizeof rec);
    EXPECT_EQ(bytes[28], 1);
}

TEST(Runtimepack2Statistics, KeynessEdges) {
    // Equal relative frequencies: E1 = 1000 * 30 / 3000 = 10 = a, E2 = 20 = b.
    const TKeyword_entry_rec equal = KWStatsCalculated({10, 20}, {1000, 2000});
    EXPECT_EQ(equal.LL, 0.0f);
    EXPECT_FALSE(equal.negative_score);
    EXPECT_NEAR(equal.LogRatio, 0.0, 1e-7);
    EXPECT_EQ(LogLikelihoodPValue(equal.LL), 1.0);
    // BIC is LL minus ln of the two corpus sizes together: 0 - ln(1000 + 2000). The positive case
    // checks the same way, 6.93147 - ln(3000) = -1.0749.
    EXPECT_NEAR(equal.BIC_Score, -std::log(3000.0), 1e-5);

    // Empty corpora cannot be compared; the pair is kept as passed.
    for (const Ttwo_KWlongints running : {Ttwo_KWlongints{0, 2000}, Ttwo_KWlongints{1000, 0},
                                          Ttwo_KWlongints{0, 0}, Ttwo_KWlongints{-5, 2000}}) {
        const TKeyword_entry_rec r = KWStatsCalculated({10, 5}, running);
        EXPECT_EQ(r.f[0], 10);
        EXPECT_EQ(r.LL, 0.0f);
        EXPECT_EQ(r.BIC_Score, 0.0f);
        EXPECT_EQ(r.LogRatio, 0.0f);
        EXPECT_FALSE(r.negative_score);
    }

    // A word in neither corpus: LL 0, both frequencies taken as 0.5, so the
    // log ratio is log2(d / c) = log2(2).
    const TKeyword_entry_rec absent = KWStatsCalculated({0, 0}, {1000, 2000});
    EXPECT_EQ(absent.LL, 0.0f);
    EXPECT_NEAR(absent.LogRatio, 1.0, 1e-6);

    // Only in the study corpus, the mirror of the second check value: LL 3.81241.
    const TKeyword_entry_rec only_study = KWStatsCalculated({20, 0}, {100000, 10000});
    EXPECT_NEAR(only_study.LL, 3.81241, 1e-4);
    EXPECT_FALSE(only_study.negative_score);
    EXPECT_NEAR(only_study.LogRatio, 2.0, 1e-6);

    // A negative frequency counts as 0 but stays in the record.
    const TKeyword_entry_rec negative_freq = KWStatsCalculated({-7, 20}, {10000, 100000});
    EXPECT_EQ(negative_freq.f[0], -7);
    EXPECT_NEAR(negative_freq.LL, -3.81241, 1e-4);

    // Counts at INT32_MAX: a = c = d = INT32_MAX, b = 1. N = 2^32 - 2,
    // E1 = E2 = (a + 1) / 2; LL = 2 * (a ln(2a / (a + 1)) + ln(2 / (a + 1)))
    // = 2977044426.8, log ratio log2(a) = 31.0.
    const TKeyword_entry_rec huge = KWStatsCalculated({kMax, 1}, {kMax, kMax});
    EXPECT_NEAR(huge.LL, 2977044426.8, 2977044426.8 * 1e-6);
    EXPECT_FALSE(huge.negative_score);
    EXPECT_NEAR(huge.LogRatio, 31.0, 1e-5);
    EXPECT_EQ(LogLikelihoodPValue(huge.LL), 0.0);
    // a * d against b * c at the extremes, without overflow.
    const TKeyword_entry_rec huge_negative = KWStatsCalculated({1, kMax}, {kMax, kMax});
    EXPECT_TRUE(huge_negative.negative_score);
    EXPECT_LT(huge_negative.LL, 0.0f);
}

TEST(Runtimepack2Statistics, PValueAndTransforms) {
    // The p value is 1 at 0 and for NaN, uses the absolute value so a sign changes nothing, and
    // falls to exactly 0 for very large or infinite inputs.
    EXPECT_EQ(LogLikelihoodPValue(0), 1.0);
    EXPECT_EQ(LogLikelihoodPValue(-6.634897), LogLikelihoodPValue(6.634897));
    EXPECT_EQ(LogLikelihoodPValue(1e6), 0.0);
    EXPECT_EQ(LogLikelihoodPValue(std::numeric_limits<double>::infinity()), 0.0);
    EXPECT_EQ(LogLikelihoodPValue(std::numeric_limits<double>::quiet_NaN()), 1.0);
    // The keyword transform is the same p value.
    EXPECT_EQ(KeyWordStatisticTransform(6.634897f), LogLikelihoodPValue(6.634897f));

    struct Case {
        bool negative;
        double value, expected;
    };
    // With the negative flag set, a positive value is turned negative; a value already negative,
    // or 0, is returned as it is. Without the flag the value passes through unchanged.
    for (const Case& c : {Case{false, 2.5, 2.5}, Case{false, -2.5, -2.5}, Case{true, 2.5, -2.5},
                          Case{true, -2.5, -2.5}, Case{true, 0, 0}}) {
        EXPECT_EQ(FloatCorrectedIfBelowZero(c.negative, c.value), c.expected) << c.negative << " " << c.value;
    }

    // SwapAround exchanges the two members, including the extremes.
    Ttwo_KWlongints pair{kMax, -1};
    SwapAround(pair);
    EXPECT_EQ(pair, (Ttwo_KWlongints{-1, kMax}));
}

TEST(Runtimepack2Statistics, Dispersion) {
    // Dispersion is 1 - V / sqrt(n - 1), where V is the population deviation divided by the mean.
    // Example: 0, 4, 3, 2, 1 has mean 2 and deviation sqrt(2), so V = 0.7071 and D = 1 - 0.7071 /
    // 2 = 0.646447. Fewer than two divisions, a mean of 0 or less, or a non-finite value give 0.
    ExpectAll({
        {"no divisions", DispersionValue(std::vector<int32_t>{}), 0, 0},
        {"one division", DispersionValue(std::vector<int32_t>{7}), 0, 0},
        {"all zero", DispersionValue(std::vector<int32_t>{0, 0, 0}), 0, 0},
        {"equal counts", DispersionValue(std::vector<int32_t>{5, 5, 5, 5}), 1, 1e-12},
        // 0, 0, 0, 10: mean 2.5, sigma sqrt(18.75), V = sqrt(3) = sqrt(n - 1).
        {"all in one division", DispersionValue(std::vector<int32_t>{0, 0, 0, 10}), 0, 1e-12},
        // 1, 3: mean 2, sigma 1, V 0.5, D = 1 - 0.5 / 1.
        {"two divisions", DispersionValue(std::vector<int32_t>{1, 3}), 0.5, 1e-12},
        {"reals", DispersionValue(std::vector<double>{0.0, 4.0, 3.0, 2.0, 1.0}), 0.646447, 1e-6},
        {"equal reals", DispersionValue(std::vector<double>{0.5, 0.5}), 1, 1e-12},
        {"negative mean", DispersionValue(std::vector<int32_t>{-4, 1}), 0, 0},
        {"huge counts", DispersionValue(std::vector<int32_t>{kMax, kMax, kMax}), 1, 1e-12},
        {"not finite", DispersionValue(std::vector<double>{1.0, std::numeric_limits<double>::quiet_NaN()}), 0, 0},
    });
}

TEST(Runtimepack2Statistics, RelativeEntropy) {
    // Entropy is taken over the positive values and divided by log2 of the number of values, with
    // zeros and negatives counted in that number: -5, 1, 1 gives 1 bit / log2(3). Fewer than two
    // values, or fewer than two positive ones, gives 0.
    ExpectAll({
        {"no values", RelativeEntropy(std::vector<int32_t>{}), 0, 0},
        {"one value", RelativeEntropy(std::vector<int32_t>{7}), 0, 0},
        {"all zero", RelativeEntropy(std::vector<int32_t>{0, 0}), 0, 0},
        {"one positive", RelativeEntropy(std::vector<int32_t>{3, 0}), 0, 0},
        {"even", RelativeEntropy(std::vector<int32_t>{5, 5}), 1, 1e-7},
        // p = 1/4, 1/4, 1/2: H = 1.5 bits, / log2(3) = 0.946395.
        {"uneven", RelativeEntropy(std::vector<int32_t>{1, 1, 2}), 0.946395, 1e-6},
        // Zeros count in the number of values: H = 1 bit, / log2(4) = 0.5.
        {"padded with zeros", RelativeEntropy(std::vector<int32_t>{1, 1, 0, 0}), 0.5, 1e-7},
        {"negatives ignored", RelativeEntropy(std::vector<int32_t>{-5, 1, 1}), 1 / std::log2(3.0), 1e-6},
        {"huge values", RelativeEntropy(std::vector<int32_t>{kMax, kMax, kMax, kMax}), 1, 1e-6},
    });
}

TEST(Runtimepack2Statistics, SortAnArrayOfIntegers) {
    std::vector<int32_t> values{3, kMax, -1, 0, std::numeric_limits<int32_t>::min(), 3};
    // true sorts descending and false ascending. Duplicates are kept, and the int32 extremes sort
    // correctly.
    SortAnArrayOfIntegers(values, true);
    EXPECT_EQ(values, (std::vector<int32_t>{kMax, 3, 3, 0, -1, std::numeric_limits<int32_t>::min()}));
    SortAnArrayOfIntegers(values, false);
    EXPECT_EQ(values, (std::vector<int32_t>{std::numeric_limits<int32_t>::min(), -1, 0, 3, 3, kMax}));
    std::vector<int32_t> empty;
    SortAnArrayOfIntegers(empty, true);
    EXPECT_TRUE(empty.empty());
}

TEST(Runtimepack2Statistics, MergedTextStats) {
    struct Case {
        const char* what;
        text_stats_rec a, b, expected;
    };
    // Counts of 0 or less make a side empty, so the other side is returned as it is. A merged
    // count of 1 has no sample deviation and gives 0, and two empty sides give all zeros.
    const std::vector<Case> cases = {
        // 1, 2, 3 and 4, 5: the union 1 .. 5 has mean 3 and sample deviation
        // sqrt(10 / 4) = 1.581139.
        {"two samples", {3, 2.0f, 1.0f}, {2, 4.5f, 0.70710678f}, {5, 3.0f, 1.5811388f}},
        // 2 and 4: M2 = 0 + 0 + 2^2 * 1 * 1 / 2 = 2, deviation sqrt(2 / 1).
        {"two single values", {1, 2.0f, 0.0f}, {1, 4.0f, 0.0f}, {2, 3.0f, 1.4142136f}},
        {"second empty", {3, 2.0f, 1.0f}, {0, 99.0f, 99.0f}, {3, 2.0f, 1.0f}},
        {"first empty", {0, 0.0f, 0.0f}, {2, 4.5f, 0.70710678f}, {2, 4.5f, 0.70710678f}},
        {"merged count one", {1, 5.0f, 9.0f}, {0, 0.0f, 0.0f}, {1, 5.0f, 0.0f}},
        {"both empty", {0, 7.0f, 1.0f}, {0, 3.0f, 2.0f}, {0, 0.0f, 0.0f}},
        {"negative count", {-3, 7.0f, 1.0f}, {2, 4.5f, 0.70710678f}, {2, 4.5f, 0.70710678f}},
    };
    for (const Case& c : cases) {
        const text_stats_rec m = MergedTextStats(c.a, c.b);
        EXPECT_EQ(m.n, c.expected.n) << c.what;
        EXPECT_NEAR(m.mean, c.expected.mean, 1e-6) << c.what;
        EXPECT_NEAR(m.std_dev, c.expected.std_dev, 1e-6) << c.what;
    }
    // Counts at INT32_MAX: the count stays at its limit, the mean is that of
    // the full union and the deviation that of two equal halves 2 apart.
    const text_stats_rec huge = MergedTextStats({kMax, 4.0f, 0.0f}, {kMax, 6.0f, 0.0f});
    EXPECT_EQ(huge.n, kMax);
    EXPECT_FLOAT_EQ(huge.mean, 5.0f);
    EXPECT_NEAR(huge.std_dev, 1.0, 1e-6);
}

TEST(Runtimepack2Statistics, PairsOfItemsInAFlatArray) {
    // The length for m is m(m + 1) / 2: 65535 * 65536 / 2 = 2147450880. For 65536 the result,
    // 2147516416, exceeds int32, so the call throws EListError.
    for (const auto& [m, length] : std::vector<std::pair<int32_t, int32_t>>{
             {-1, 0}, {0, 0}, {1, 1}, {2, 3}, {3, 6}, {65535, 2147450880}}) {
        EXPECT_EQ(SingleArrayLengthForXInterRelationships(m), length) << m;
    }
    EXPECT_THROW(SingleArrayLengthForXInterRelationships(65536), EListError);

    // Five items: every pair once, in order, filling the array for m = 4.
    const int32_t n = 5;
    int32_t expected = 0;
    // Pairs are numbered row by row, (0,1) = 0 up to (3,4) = 9, with the order of x and y ignored,
    // and five items fill exactly the length for m = 4, which is 10.
    for (int32_t x = 0; x < n; ++x) {
        for (int32_t y = x + 1; y < n; ++y) {
            EXPECT_EQ(SingleArrayPosForXYValue(x, y, n), expected) << x << "," << y;
            EXPECT_EQ(SingleArrayPosForXYValue(y, x, n), expected) << y << "," << x;
            ++expected;
        }
    }
    EXPECT_EQ(expected, SingleArrayLengthForXInterRelationships(n - 1));
    // The last pair of 65536 items takes the last slot, one below the length for m = 65535.
    EXPECT_EQ(SingleArrayPosForXYValue(65534, 65535, 65536), 2147450879);

    struct Bad {
        int32_t x, y, n;
    };
    // Equal items, a negative index, an index of n or more, n = 0 and n above 65536 all give -1.
    for (const Bad& b : {Bad{2, 2, 5}, Bad{-1, 2, 5}, Bad{1, 5, 5}, Bad{0, 1, 0}, Bad{0, 1, 65537}}) {
        EXPECT_EQ(SingleArrayPosForXYValue(b.x, b.y, b.n), -1) << b.x << "," << b.y << "," << b.n;
    }
}

// ---- the shuffler ----

std::vector<int32_t> Order(const TShuffledNumbers& s) {
    // Reads the whole order through GetANumber, position by position.
    std::vector<int32_t> out;
    for (int32_t i = 0; i < s.Count(); ++i) out.push_back(s.GetANumber(i));
    return out;
}

TEST(Runtimepack2Shuffle, EachNumberOnce) {
    for (int32_t n : {1, 2, 3, 1000}) {
        // Whatever the count, the order is a permutation of 0 to n - 1: once sorted it matches the
        // indices exactly.
        const std::vector<int32_t> order = Order(TShuffledNumbers(n, 12345));
        ASSERT_EQ(static_cast<int32_t>(order.size()), n);
        std::vector<int32_t> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        for (int32_t i = 0; i < n; ++i) EXPECT_EQ(sorted[static_cast<std::size_t>(i)], i) << n;
    }
}

TEST(Runtimepack2Shuffle, SeedFixesTheOrder) {
    // The same seed gives the same order, a different seed a different one, and 200 numbers do not
    // come back in their starting order.
    EXPECT_EQ(Order(TShuffledNumbers(200, 7)), Order(TShuffledNumbers(200, 7)));
    EXPECT_NE(Order(TShuffledNumbers(200, 7)), Order(TShuffledNumbers(200, 8)));
    std::vector<int32_t> identity(200);
    for (int32_t i = 0; i < 200; ++i) identity[static_cast<std::size_t>(i)] = i;
    EXPECT_NE(Order(TShuffledNumbers(200, 7)), identity);

    // The package generator, seeded, gives the same order as a seed of its own.
    SetShuffledNumbersSeed(99);
    const std::vector<int32_t> first = Order(TShuffledNumbers(200));
    const std::vector<int32_t> second = Order(TShuffledNumbers(200));
    SetShuffledNumbersSeed(99);
    EXPECT_EQ(Order(TShuffledNumbers(200)), first);
    EXPECT_EQ(first, Order(TShuffledNumbers(200, 99)));
    EXPECT_NE(first, second);  // the generator moves on between orders
    // Reseeds at random so later tests do not inherit the fixed seed.
    RandomizeShuffledNumbers();
}

TEST(Runtimepack2Shuffle, NoNumbersAndBadPositions) {
    // A count of 0 or less makes an empty shuffler, and any position read from it gives -1.
    for (int32_t n : {0, -3}) {
        const TShuffledNumbers none(n, 1);
        EXPECT_EQ(none.Count(), 0);
        EXPECT_EQ(none.GetANumber(0), -1);
    }
    const TShuffledNumbers three(3, 1);
    // Positions outside 0 to Count() - 1 give -1, and a single number always comes back as 0.
    EXPECT_EQ(three.GetANumber(-1), -1);
    EXPECT_EQ(three.GetANumber(3), -1);
    EXPECT_EQ(TShuffledNumbers(1, 5).GetANumber(0), 0);
}

}  // namespace
}  // namespace cv
