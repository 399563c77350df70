// Clusters and patterns of a dadezidance against its collocates in the same
// run: the dadezidance of one word over a folder of texts is made once
// (without derived lists), then each list is computed from it, best of the
// runs; then related-cluster linking of 10,000 and of 40,000 clusters.
//
//   dadezidance_clusters_bench <folder> <word> [--reps n] [--chars n]
//       Windows of five words either side, clusters of 2 to 5 words, minimum
//       frequencies 5. --reps: runs, the best kept (default 3). --chars:
//       characters kept per line (default 200).
// Targets: clusters within 3x the collocates, patterns within 1x; linking
// 40,000 clusters within 1.2 x 4 times 10,000.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "corpus/input/shared_chosen_files.h"
#include "dadezidance/kwicker_base_holder.h"
#include "platform/vcl/SysUtils.h"
#include "suite/lemmatiser/CV7CorvaneLemmatiser.h"
#include "suite/tokenpool/TOKENPOOL7.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"
#include "bench/bench_corpus.h"
#include "bench/bench_dadezidance.h"
#include "bench/bench_measure.h"

namespace {

using Clock = std::chrono::steady_clock;

// The windows, sizes and minima of the derived lists; no derived lists made
// with the dadezidance.
void SetUpSettings(int32_t chars) {
    benchcorpus::SetUpDadezidanceRun(chars);
    cv::TConcSettingsRec32 s;
    cv::GetConcSaveRec(s);
    s.colloc_horizons = {5, 5};
    s.min_coll_freq = 5;
    s.min_coll_len = 0;
    s.cluster_settings.to_left = 5;
    s.cluster_settings.to_right = 5;
    s.cluster_settings.min_freq = 5;
    s.cluster_n_min = 2;
    s.cluster_n_max = 5;
    SetConcSaveRec(s);
    cv::SetFastMinimalProcessing(true, cv::tt_kwicker);
}

double BestSeconds(int reps, const std::function<void()>& run) {
    double best = 1e300;
    for (int r = 0; r < reps; ++r) {
        const auto t0 = Clock::now();
        run();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
    }
    return best;
}

// n clusters of 2 to 5 words from a vocabulary of 3,000, without repeats;
// a fixed linear congruential draw.
std::vector<cv::TClusterTreeRec> SyntheticClusters(int32_t n) {
    std::vector<cv::TClusterTreeRec> out;
    uint64_t x = 12345;
    const auto next = [&x](uint32_t m) {
        x = x * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(x >> 33) % m;
    };
    std::vector<std::u16string> shorter;
    while (static_cast<int32_t>(out.size()) < n) {
        cv::TClusterTreeRec r;
        // Half extend a shorter cluster already made, so links exist.
        if (!shorter.empty() && next(2) == 0) {
            r.line = shorter[next(static_cast<uint32_t>(shorter.size()))];
        } else {
            r.line = u"w" + cv::UTF8ToString(std::to_string(next(3000)));
        }
        const int32_t words = 1 + static_cast<int32_t>(std::count(r.line.begin(), r.line.end(), u' '));
        const int32_t extra = 2 + static_cast<int32_t>(next(4)) - words;
        for (int32_t k = 0; k < std::max(1, extra); ++k) r.line += u" w" + cv::UTF8ToString(std::to_string(next(3000)));
        r.cluster_length = 1 + static_cast<int32_t>(std::count(r.line.begin(), r.line.end(), u' '));
        if (r.cluster_length > 5) continue;
        r.frequency = 5 + static_cast<int32_t>(next(100));
        if (r.cluster_length < 5) shorter.push_back(r.line);
        out.push_back(std::move(r));
    }
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.line < b.line; });
    out.erase(std::unique(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.line == b.line; }),
              out.end());
    return out;
}

double LinkSeconds(int reps, int32_t n, size_t& linked) {
    const std::vector<cv::TClusterTreeRec> clusters = SyntheticClusters(n);
    double best = 1e300;
    for (int r = 0; r < reps; ++r) {
        std::vector<cv::TClusterTreeRec> c = clusters;
        const auto t0 = Clock::now();
        cv::LinkRelatedClusters(c, 5000);
        best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
        linked = static_cast<size_t>(
            std::count_if(c.begin(), c.end(), [](const auto& x) { return !x.related_line.empty(); }));
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    int reps = 3;
    int32_t chars = 200;
    if (!benchcorpus::DadezidanceArguments(argc, argv, reps, chars)) return 2;
    cv::CV7CorvaneLemmatiser_initialization();
    SetUpSettings(chars);
    auto chosen = benchcorpus::ChosenTexts(benchmeasure::FilesOf(argv[1]), cv::tt_kwicker);
    auto h = benchcorpus::Dadezidance(*chosen, cv::UTF8ToString(argv[2]));
    if (!h) {
        std::fprintf(stderr, "MakeDadezidance failed\n");
        return 1;
    }
    const double colloc = BestSeconds(reps, [&] { h->ComputeCollocates(); });
    const double clusters = BestSeconds(reps, [&] { h->ComputeClusters(true); });
    const double patterns = BestSeconds(reps, [&] { h->ComputePatterns(); });
    std::printf("dadezidance \"%s\": %d lines, %d characters a line\n", argv[2], h->fDadezidanceList->Count(), chars);
    std::printf("collocates %d rows %.3f s\n", h->fCollocateList->Count(), colloc);
    std::printf("clusters 2-5 %d rows %.3f s  = %.2fx collocates (target <= 3x)\n", h->fClusterList->Count(), clusters,
                clusters / colloc);
    std::printf("patterns %d rows %.3f s  = %.2fx collocates (target <= 1x)\n", h->fPatternsList->Count(), patterns,
                patterns / colloc);
    size_t linked10 = 0, linked40 = 0;
    // Short runs: the best of many.
    constexpr int kLinkReps = 21;
    const double l10 = LinkSeconds(kLinkReps, 10000, linked10);
    const double l40 = LinkSeconds(kLinkReps, 40000, linked40);
    std::printf("linking 10,000 clusters %.4f s (%zu linked), 40,000 %.4f s (%zu linked) = %.2f x 4 (target <= 1.2)\n",
                l10, linked10, l40, linked40, l40 / l10 / 4);
    cv::CV7CorvaneLemmatiser_finalization();
    return 0;
}
