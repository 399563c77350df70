// The key-word links of 2,000 key words holding 200,000 hits together in a
// text of 1,000,000 running words: hits per word falling off as in a word
// list (the commonest key word about 9,000 hits, the rarest 11), positions
// at random, spans 1 to 5. The time is that of ComputeAllLinks (gathering,
// the pair loop, partner tables, cluster texts and the two sorts).
//
//   keyword_links_bench [runs]
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_index.h"
#include "bench/bench_measure.h"
#include "keywords/keywords_base.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"

namespace {

using benchmeasure::Best;
using benchmeasure::Timing;

using benchindex::kPackages;

constexpr int32_t kKeyWords = 2000;
constexpr int32_t kHits = 200000;
constexpr uint32_t kRunningWords = 1000000;

std::u16string WordOf(int32_t n) {
    std::u16string s;
    do {
        s.push_back(static_cast<char16_t>(u'a' + n % 26));
        n /= 26;
    } while (n > 0);
    return s + u"x";
}

std::unique_ptr<cv::T_WholeKeywordsHolder> Holder() {
    cv::CV_keywords_settings_type32 s;
    cv::GetKeywordsSettings(s);
    s.links_max_min = {/*min_cluster_freq*/ 2, /*min_linked_KW_types*/ 1, /*max_links*/ 100000,
                       /*min_strength*/ 2, /*min_span*/ 1, /*max_span*/ 5};
    cv::SetKeywordsSettings(s);
    auto h = std::make_unique<cv::T_WholeKeywordsHolder>(cv::lt_keyword_list, cv::TGetCentreOfMainFormEvent{},
                                                         cv::TOnMainListEntriesKnown{}, cv::TOnFileInformation{},
                                                         false, false, nullptr, nullptr);
    h->fmin_link_span = 1;
    h->fmax_link_span = 5;
    h->fKWList->Settings.plot_computed = true;
    double weight = 0;
    for (int32_t k = 0; k < kKeyWords; ++k) weight += 1.0 / (k + 20);
    std::mt19937 gen(36);
    cv::TKWPlotList& plots = *h->fPlots;
    for (int32_t k = 0; k < kKeyWords; ++k) {
        auto* e = new cv::TKWPlotEntry(&plots, true);
        e->w = WordOf(k);
        const auto hits = static_cast<int32_t>(kHits / weight / (k + 20));
        e->data.hits = hits;
        e->data.words_in_file = static_cast<int32_t>(kRunningWords);
        e->plot_positions = std::make_unique<cv::TGeneralPlotDataList>(e->data.words_in_file, 8);
        std::vector<uint32_t> positions(static_cast<size_t>(hits));
        for (auto& p : positions) p = gen() % kRunningWords;
        std::sort(positions.begin(), positions.end());
        for (uint32_t p : positions) e->plot_positions->AddHit(p);
        plots.Add(e);
    }
    return h;
}

}  // namespace

int main(int argc, char** argv) {
    cv::TUnitTable units{kPackages};
    units.Start();
    const int runs = argc > 1 ? std::atoi(argv[1]) : 3;
    auto h = Holder();
    int64_t hits = 0;
    for (int32_t i = 0; i < h->fPlots->Count(); ++i) hits += h->fPlots->Entry(i)->data.hits;
    const Timing t = Best(runs, [&] { h->ComputeAllLinks(); });
    std::printf("links of %d key words, %lld hits: %.3f s (cpu %.3f), %d link rows, %d clusters\n",
                h->fPlots->Count(), static_cast<long long>(hits), t.wall, t.cpu, h->fKWLinks->Count(),
                h->fClusterList->Count());
    return 0;
}
