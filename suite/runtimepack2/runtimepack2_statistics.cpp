/*
 * Computes association and keyness scores, dispersion, relative entropy and merged summary
 * statistics, and maps pairs of items to positions in a triangular array. The collocation and
 * text-pair scores all go through Association: RelationshipComputation reduces a span to a window
 * width, and the text-pair measures use a width of 1. Results pass through Defined or
 * DefinedSingle, so a non-finite value comes back as 0 and a float result stays within the float
 * range.
 */
#include "suite/runtimepack2/runtimepack2_statistics.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "platform/vcl/Format.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/records/file_result_display_records.h"
#include "runtime/records/tool_settings_records.h"

namespace cv {
namespace {

// Each side of the span is clamped to 0..50, so the window width runs from 1 to 100.
constexpr int32_t kMaxSpanSide = 50;
// The largest m whose m * (m + 1) / 2 fits a 32-bit count.
constexpr int64_t kMaxInterRelationships = 65535;

// A value that is not finite becomes 0.
double Defined(double v) { return std::isfinite(v) ? v : 0.0; }

float DefinedSingle(double v) {
    // A finite double beyond the float range would become an infinity.
    constexpr double kMax = std::numeric_limits<float>::max();
    return static_cast<float>(std::isfinite(v) ? std::clamp(v, -kMax, kMax) : 0.0);
}

// x * ln(x / e), 0 when x is 0 (its limit) or e is not positive.
double LogLikelihoodTerm(double x, double e) {
    if (x <= 0 || e <= 0) return 0;
    return x * std::log(x / e);
}

// Dunning's G2 over the window table of a node and a collocate.
double WindowLogLikelihood(int64_t o, int64_t w, int64_t f2, int64_t n) {
    // The 2x2 table: o11 is the collocate inside the window, o12 the other window slots, o21 the
    // collocate outside, and o22 everything else. Each cell is floored at 0, so inconsistent
    // counts cannot give a negative cell.
    const double o11 = static_cast<double>(std::max<int64_t>(o, 0));
    const double o12 = static_cast<double>(std::max<int64_t>(w - o, 0));
    const double o21 = static_cast<double>(std::max<int64_t>(f2 - o, 0));
    const double o22 = static_cast<double>(std::max<int64_t>(n - w - f2 + o, 0));
    const double r1 = o11 + o12, r2 = o21 + o22;
    const double c1 = o11 + o21, c2 = o12 + o22;
    const double all = r1 + r2;
    // An empty table has no expected values to divide by, so the score is 0.
    if (all <= 0) return 0;
    const double g2 = 2 * (LogLikelihoodTerm(o11, r1 * c1 / all) + LogLikelihoodTerm(o12, r1 * c2 / all) +
                           LogLikelihoodTerm(o21, r2 * c1 / all) + LogLikelihoodTerm(o22, r2 * c2 / all));
    return std::max(g2, 0.0);  // no rounding residue below 0
}

// The score is the log2 of the collocate's rate inside the window over its rate outside, with a
// zero count taken as 0.5 so the logarithm stays finite. Example: o 10, w 100, f2 20, n 1100 gives
// (10/100) / (10/1000) = 10, so about 3.32.
double WindowLogRatio(int64_t o, int64_t w, int64_t f2, int64_t n) {
    const int64_t outside = std::max<int64_t>(n - w, 0);
    if (w <= 0 || outside <= 0) return 0;
    const double inside_freq = o > 0 ? static_cast<double>(o) : 0.5;
    const int64_t rest = std::max<int64_t>(f2 - o, 0);
    const double outside_freq = rest > 0 ? static_cast<double>(rest) : 0.5;
    return std::log2((inside_freq / static_cast<double>(w)) / (outside_freq / static_cast<double>(outside)));
}

// One measure with the span already reduced to its width s >= 1.
double Association(TMutualInfoStats stat, int32_t joint, int32_t f1, int32_t f2, int32_t total, int32_t s) {
    // Dice needs no corpus size; every other measure divides by total.
    if (total <= 0 && stat != MI_Dice) return 0;  // no corpus: nothing to compare with
    const int64_t o = joint;
    const double od = joint;
    // w counts the window slots around the node (f1 occurrences times the width), and e is the
    // expected joint count. Example: f1 100, f2 50, s 10, total 100000 gives e 0.5; a joint count
    // of 8 then gives an MI of log2(16) = 4.
    const int64_t w = int64_t{f1} * s;
    const double e = static_cast<double>(f1) * f2 * s / total;
    double v = 0;
    switch (stat) {
        case MI_MI:
            if (o > 0 && e > 0) v = std::log2(od / e);
            break;
        case MI_MI3:
            if (o > 0 && e > 0) v = std::log2(od * od * od / e);
            break;
        case MI_Z:
            if (e > 0) v = (od - e) / std::sqrt(e);
            break;
        case MI_T_Score:
            // T-score divides by the square root of the observed count, so it needs o > 0.
            if (o > 0) v = (od - e) / std::sqrt(od);
            break;
        // Dice ignores the span and the corpus size.
        case MI_Dice: v = Dice_Coefficient(joint, f1, f2); break;
        case MI_log_likelihood: v = WindowLogLikelihood(o, w, f2, total); break;
        case MI_Log_Ratio: v = WindowLogRatio(o, w, f2, total); break;
        default: break;
    }
    return Defined(v);
}

template <typename T>
double Juilland(std::span<const T> counts) {
    const std::size_t n = counts.size();
    if (n < 2) return 0;
    double sum = 0;
    for (const T c : counts) sum += static_cast<double>(c);
    const double mean = sum / static_cast<double>(n);
    if (!(mean > 0)) return 0;
    double squares = 0;
    for (const T c : counts) {
        const double d = static_cast<double>(c) - mean;
        squares += d * d;
    }
    const double sigma = std::sqrt(squares / static_cast<double>(n));
    const double d = 1.0 - (sigma / mean) / std::sqrt(static_cast<double>(n - 1));
    return std::clamp(Defined(d), 0.0, 1.0);
}

}  // namespace

double RelationshipComputation(TMutualInfoStats stat, int32_t joint, int32_t f1, int32_t f2,
                               int32_t total, Tdouble_smallint_type span) {
    const int32_t left = std::clamp<int32_t>(span.to_left, 0, kMaxSpanSide);
    const int32_t right = std::clamp<int32_t>(span.to_right, 0, kMaxSpanSide);
    // A span of 0 on both sides still counts as a window of width 1.
    return Association(stat, joint, f1, f2, total, std::max(left + right, 1));
}

float SpecificMutualInformation(int32_t texts_a, int32_t texts_b, int32_t shared, int32_t total) {
    // texts_a and texts_b take the roles of the two frequencies and shared the joint count, so the
    // result is log2(shared * total / (texts_a * texts_b)).
    return DefinedSingle(Association(MI_MI, shared, texts_a, texts_b, total, 1));
}

float MI3(int32_t texts_a, int32_t texts_b, int32_t shared, int32_t total) {
    return DefinedSingle(Association(MI_MI3, shared, texts_a, texts_b, total, 1));
}

float Log_Likelihood(int32_t texts_a, int32_t texts_b, int32_t shared, int32_t total) {
    return DefinedSingle(Association(MI_log_likelihood, shared, texts_a, texts_b, total, 1));
}

float T_Score(int32_t texts_a, int32_t texts_b, int32_t shared, int32_t total) {
    return DefinedSingle(Association(MI_T_Score, shared, texts_a, texts_b, total, 1));
}

float Dice_Coefficient(int32_t shared, int32_t n1, int32_t n2) {
    // The sizes are summed in 64 bits, so two large counts cannot overflow.
    const int64_t sizes = int64_t{n1} + n2;
    if (sizes <= 0) return 0;
    return DefinedSingle(2.0 * shared / static_cast<double>(sizes));
}

TKeyword_entry_rec KWStatsCalculated(const Ttwo_KWlongints& freqs,
                                     const Ttwo_KWlongints& running_words) {
    TKeyword_entry_rec rec{};
    rec.f = freqs;
    // Frequencies are floored at 0. If either corpus has no running words, every score stays 0 but
    // the frequencies are still returned.
    const int64_t a = std::max(freqs[0], 0);
    const int64_t b = std::max(freqs[1], 0);
    const int64_t c = running_words[0];
    const int64_t d = running_words[1];
    if (c <= 0 || d <= 0) return rec;
    const double n = static_cast<double>(c + d);
    const double both = static_cast<double>(a + b);
    // The expected frequencies split the combined frequency between the corpora by their sizes.
    const double e1 = static_cast<double>(c) * both / n;
    const double e2 = static_cast<double>(d) * both / n;
    const double g2 = std::max(
        2.0 * (LogLikelihoodTerm(static_cast<double>(a), e1) + LogLikelihoodTerm(static_cast<double>(b), e2)), 0.0);
    // a / c < b / d, compared exactly: both products stay below 2^62.
    const bool negative = a * d < b * c;
    // G2 itself is never negative; the sign only marks that the word is relatively rarer in the
    // first corpus.
    rec.LL = DefinedSingle(negative ? -g2 : g2);
    rec.negative_score = negative;
    // The score is G2 minus ln of the combined size, so it falls below 0 whenever G2 < ln N.
    rec.BIC_Score = DefinedSingle(g2 - std::log(n));
    // A zero frequency counts as 0.5. Example: a 0, c 1000, b 10, d 1000 gives log2(0.0005 /
    // 0.01), about -4.32.
    const double ra = (a > 0 ? static_cast<double>(a) : 0.5) / static_cast<double>(c);
    const double rb = (b > 0 ? static_cast<double>(b) : 0.5) / static_cast<double>(d);
    rec.LogRatio = DefinedSingle(std::log2(ra / rb));
    return rec;
}

double LogLikelihoodPValue(double LL) {
    if (std::isnan(LL)) return 1;
    // erfc(sqrt(|LL| / 2)) is the upper tail of chi-square with one degree of freedom, so 3.84
    // gives about 0.05; the sign is ignored and NaN gives 1.
    return std::clamp(std::erfc(std::sqrt(std::fabs(LL) / 2)), 0.0, 1.0);
}

double KeyWordStatisticTransform(float value) { return LogLikelihoodPValue(value); }

double FloatCorrectedIfBelowZero(bool negative, double value) {
    // With the flag set the result is forced negative; without it the value passes through
    // unchanged, even when negative.
    return negative ? -std::fabs(value) : value;
}

void SwapAround(Ttwo_KWlongints& pair) { std::swap(pair[0], pair[1]); }

double DispersionValue(std::span<const double> counts) { return Juilland(counts); }

double DispersionValue(std::span<const int32_t> counts) { return Juilland(counts); }

// Shannon entropy of the positive values' shares, divided by log2 of the number of entries (zeros
// included). Example: 1,1,0,0 gives 1 / 2 = 0.5.
float RelativeEntropy(std::span<const int32_t> values) {
    const std::size_t n = values.size();
    if (n < 2) return 0;
    double sum = 0;
    for (const int32_t v : values)
        if (v > 0) sum += v;
    if (sum <= 0) return 0;
    double h = 0;
    for (const int32_t v : values) {
        if (v <= 0) continue;
        const double p = v / sum;
        h -= p * std::log2(p);
    }
    return DefinedSingle(std::clamp(h / std::log2(static_cast<double>(n)), 0.0, 1.0));
}

void SortAnArrayOfIntegers(std::span<int32_t> values, bool descending) {
    if (descending)
        std::sort(values.begin(), values.end(), std::greater<>());
    else
        std::sort(values.begin(), values.end());
}

text_stats_rec MergedTextStats(const text_stats_rec& a, const text_stats_rec& b) {
    const double na = std::max(a.n, 0);
    const double nb = std::max(b.n, 0);
    const double n = na + nb;
    text_stats_rec out{};
    // The stored count is capped at INT32_MAX, while the computations below use the full sum held
    // in doubles.
    out.n = static_cast<int32_t>(std::min<int64_t>(int64_t{std::max(a.n, 0)} + std::max(b.n, 0),
                                                   std::numeric_limits<int32_t>::max()));
    if (n <= 0) return out;
    const double ma = na > 0 ? Defined(a.mean) : 0.0;
    const double mb = nb > 0 ? Defined(b.mean) : 0.0;
    const double mean = (na * ma + nb * mb) / n;
    out.mean = DefinedSingle(mean);
    if (n <= 1) return out;
    // Sums of squared deviations of each sample, then of the union.
    const double sa = Defined(a.std_dev), sb = Defined(b.std_dev);
    // Each std_dev is read as a sample deviation, giving sd² * (n - 1); the union adds delta² * na
    // * nb / n. Example: two samples of 2 with means 1 and 3 and sd 0 give m2 = 4 and an sd of
    // sqrt(4/3) = 1.155.
    const double m2a = na > 1 ? sa * sa * (na - 1) : 0.0;
    const double m2b = nb > 1 ? sb * sb * (nb - 1) : 0.0;
    const double delta = mb - ma;
    const double m2 = m2a + m2b + delta * delta * na * nb / n;
    out.std_dev = DefinedSingle(std::sqrt(std::max(m2, 0.0) / (n - 1)));
    return out;
}

int32_t SingleArrayLengthForXInterRelationships(int32_t m) {
    if (m < 1) return 0;
    // The cap keeps m(m + 1) / 2 below INT32_MAX: 65535 gives 2147450880.
    if (m > kMaxInterRelationships)
        throw EListError(u"SingleArrayLengthForXInterRelationships: too many items (" +
                         IntToStr(m) + u")");
    return static_cast<int32_t>(int64_t{m} * (m + 1) / 2);
}

int32_t SingleArrayPosForXYValue(int32_t x, int32_t y, int32_t n) {
    // Pairs are unordered and a pair of an item with itself has no position. Example for n = 4:
    // (0,1) is 0, (0,3) is 2, (1,2) is 3 and (2,3) is 5, so positions run from 0 to n(n - 1) / 2 -
    // 1.
    if (n > kMaxInterRelationships + 1 || x == y || x < 0 || y < 0 || x >= n || y >= n) return -1;
    if (x > y) std::swap(x, y);
    const int64_t before = int64_t{x} * (2 * int64_t{n} - x - 1) / 2;  // pairs of the rows above x
    return static_cast<int32_t>(before + (y - x - 1));
}

}  // namespace cv
