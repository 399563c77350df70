// Statistics of the second runtime package: association of two words, keyness
// of a word in a study corpus against a reference corpus, the log-likelihood
// p value, dispersion, relative entropy, merged sample statistics and the
// small array helpers the result lists use.
//
// Natural logarithms are written ln. Every routine answers 0 where its value
// is undefined (a zero denominator, a logarithm of 0, a zero-sized corpus)
// unless its comment says otherwise, and never NaN or an infinity: a result
// that would not be finite becomes 0. Integer inputs are widened before any
// product or sum, so counts up to INT32_MAX never overflow.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/vcl/StoredFields.h"
#include "runtime/identity/wdef_mini.h"

namespace cv {

// Declared with the tool settings records and the text statistics records.
enum TMutualInfoStats : uint8_t;
struct Tdouble_smallint_type;
struct text_stats_rec;

#pragma pack(push, 1)

// One key word's statistics as a key-word row stores it (60 bytes). The row
// owns the lemma list and the three texts; in this record their places are
// zero placeholders.
struct TKeyword_entry_rec {
    Ttwo_KWlongints f{};         // frequency in the study corpus, in the reference corpus
    float LL = 0;                // keyness: log likelihood, negative for a negative key word
    int32_t n_texts = 0;         // texts of the study corpus holding the word
    float BIC_Score = 0;         // Bayesian information criterion score
    float unused_Percentdiff = 0;  // stored, not computed
    float LogRatio = 0;          // binary log of the ratio of relative frequencies
    TStoredBoolean negative_score;  // relatively less frequent in the study corpus
    uint8_t spareBs[3] = {};     // reserved
    uint8_t spare[12] = {};      // reserved
    uint32_t lemma_words = 0;    // placeholder: the row's owned lemma list
    uint32_t w = 0;              // placeholder: the word
    uint32_t prefix_or_tag = 0;  // placeholder: the prefix or tag
    uint32_t suffix = 0;         // placeholder: the suffix
};

#pragma pack(pop)

static_assert(sizeof(TKeyword_entry_rec) == 60);
static_assert(offsetof(TKeyword_entry_rec, f) == 0);
static_assert(offsetof(TKeyword_entry_rec, LL) == 8);
static_assert(offsetof(TKeyword_entry_rec, n_texts) == 12);
static_assert(offsetof(TKeyword_entry_rec, BIC_Score) == 16);
static_assert(offsetof(TKeyword_entry_rec, unused_Percentdiff) == 20);
static_assert(offsetof(TKeyword_entry_rec, LogRatio) == 24);
static_assert(offsetof(TKeyword_entry_rec, negative_score) == 28);
static_assert(offsetof(TKeyword_entry_rec, spareBs) == 29);
static_assert(offsetof(TKeyword_entry_rec, spare) == 32);
static_assert(offsetof(TKeyword_entry_rec, lemma_words) == 44);
static_assert(offsetof(TKeyword_entry_rec, w) == 48);
static_assert(offsetof(TKeyword_entry_rec, prefix_or_tag) == 52);
static_assert(offsetof(TKeyword_entry_rec, suffix) == 56);

// ---- association of two words ----

// One association score of a node and a collocate: `joint` co-occurrences O,
// node frequency f1, collocate frequency f2, `total` corpus tokens N and the
// span S = to_left + to_right, each side clamped to 0..50 and S at least 1
// (one-way runs may pass the same value on both sides). With the expected
// frequency E = f1 * f2 * S / N and the window tokens W = f1 * S:
//   MI_MI             log2(O / E)                 0 when O <= 0 or E <= 0
//   MI_MI3            log2(O^3 / E)               0 when O <= 0 or E <= 0
//   MI_Z              (O - E) / sqrt(E)           0 when E <= 0
//   MI_T_Score        (O - E) / sqrt(O)           0 when O <= 0
//   MI_Dice           Dice_Coefficient(O, f1, f2)
//   MI_log_likelihood Dunning's G2 over the window table O, W - O, f2 - O,
//                     N - W - f2 + O, each cell clamped at 0; a cell of 0
//                     adds 0; 0 when the table is empty
//   MI_Log_Ratio      log2((O / W) / ((f2 - O) / (N - W))), f2 - O and N - W
//                     clamped at 0, a zero O or f2 - O taken as 0.5; 0 when
//                     W <= 0 or N - W <= 0
// With `total` 0 or less every measure but MI_Dice answers 0; a measure
// outside TMutualInfoStats answers 0.
double RelationshipComputation(TMutualInfoStats stat, int32_t joint, int32_t f1, int32_t f2,
                               int32_t total, Tdouble_smallint_type span);

// The association of two words A and B by texts: the measures above with
// O = shared texts, f1 = texts of A, f2 = texts of B, N = total texts, S = 1.
float SpecificMutualInformation(int32_t texts_a, int32_t texts_b, int32_t shared, int32_t total);
float MI3(int32_t texts_a, int32_t texts_b, int32_t shared, int32_t total);
float Log_Likelihood(int32_t texts_a, int32_t texts_b, int32_t shared, int32_t total);
float T_Score(int32_t texts_a, int32_t texts_b, int32_t shared, int32_t total);

// 2 * shared / (n1 + n2); 0 when n1 + n2 <= 0.
float Dice_Coefficient(int32_t shared, int32_t n1, int32_t n2);

// ---- key words ----

// The keyness of one word: `freqs` holds its frequency a in the study corpus
// and b in the reference corpus, `running_words` the running words c and d of
// the two corpora. With N = c + d, E1 = c * (a + b) / N, E2 = d * (a + b) / N:
//   f                the frequency pair as passed
//   LL               2 * (a ln(a / E1) + b ln(b / E2)), a zero count adding 0;
//                    stored negative when a / c < b / d (exact comparison)
//   negative_score   true when LL was stored negative
//   BIC_Score        |LL| - ln(N)
//   LogRatio         log2((a / c) / (b / d)), a zero frequency taken as 0.5
// Every other field is zero. A negative frequency counts as 0. When c or d is
// 0 or less the corpora cannot be compared: LL, BIC_Score and LogRatio are 0
// and negative_score is false.
TKeyword_entry_rec KWStatsCalculated(const Ttwo_KWlongints& freqs,
                                     const Ttwo_KWlongints& running_words);

// The p value of a log-likelihood value with one degree of freedom:
// erfc(sqrt(|LL| / 2)), in [0, 1]; 1 for LL 0. A NaN LL (never made here, only
// read from damaged data) gives 1, so that it passes no significance test.
double LogLikelihoodPValue(double LL);

// The key-word list's column derived from LL: the p value of that LL.
double KeyWordStatisticTransform(float value);

// -|value| when `negative` is set (so negative key words sort below every
// positive one), otherwise the value.
double FloatCorrectedIfBelowZero(bool negative, double value);

// Exchanges the two elements of the pair.
void SwapAround(Ttwo_KWlongints& pair);

// ---- dispersion and entropy ----

// Juilland's D of the counts over n equal divisions: 1 - V / sqrt(n - 1), V the
// population standard deviation over the mean, clamped to [0, 1]. 0 when n < 2
// or the mean is 0 or less (every count 0); equal positive counts give 1.
double DispersionValue(std::span<const double> counts);
double DispersionValue(std::span<const int32_t> counts);

// The Shannon entropy (bits) of the distribution of the positive values
// (p_i = v_i / their sum) divided by log2 of the number of values, zeros and
// negatives included in that number; in [0, 1]. 0 with fewer than two values
// or when no value is positive.
float RelativeEntropy(std::span<const int32_t> values);

// Sorts in place: descending when `descending` is true (a cut to the first m
// then keeps the largest), ascending otherwise.
void SortAnArrayOfIntegers(std::span<int32_t> values, bool descending);

// ---- merged sample statistics ----

// Count, mean and sample standard deviation (divisor n - 1) of the union of
// two samples from their counts, means and deviations. A count below 0 counts
// as an empty sample; a merged count of 0 gives mean 0; 0 or 1 gives deviation
// 0. A merged count above INT32_MAX is held as INT32_MAX while the mean and
// deviation are those of the full union.
text_stats_rec MergedTextStats(const text_stats_rec& a, const text_stats_rec& b);

// ---- pairs of n items in a flat array ----

// The pairs (x, y), x < y, of n items are held in one flat array, x-major:
// (0,1), (0,2) .. (0,n-1), (1,2) ..; indexes are zero-based.

// The length of that array for m inter-relationships, that is m + 1 items:
// m * (m + 1) / 2 (a caller with n items passes n - 1). 0 when m < 1. An m
// whose length a 32-bit count cannot hold (above 65535) raises EListError.
int32_t SingleArrayLengthForXInterRelationships(int32_t m);

// The position of pair (x, y) of n items; (y, x) gives the same position.
// -1 when x equals y or either lies outside 0 .. n - 1, or when n is above 65536.
int32_t SingleArrayPosForXYValue(int32_t x, int32_t y, int32_t n);

}  // namespace cv
