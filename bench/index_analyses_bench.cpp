// Relationships and clusters of a word-list index against reading the same
// types' contexts, each ratio measured in one run.
//
//   index_analyses_bench <index base> [types for relationships] [types for clusters]
//       Defaults 1000 and 100: the most frequent types. Relationships look
//       5 words right; clusters are of 2 to 4 types.
// The index: index_read_bench make /tmp/cv_bible/kjv25_utf8.txt 25 /tmp/kjv25
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_corpus.h"
#include "bench/bench_index.h"
#include "bench/bench_measure.h"
#include "runtime/identity/my_types.h"
#include "wordlists/index/IndexHandler.h"
#include "wordlists/index/MutualInfoList.h"

namespace {

using benchmeasure::Best;
using benchmeasure::Timing;

using benchindex::kPackages;

// The words of the n most frequent types.
std::vector<std::u16string> MostFrequent(cv::TIndexHandler& index, size_t n) {
    // One pair of frequency and word for each type, gathered by the in-order walk of the type
    // tree.
    std::vector<std::pair<int32_t, std::u16string>> all;
    index.TypeIndexTree->ForEachInOrder([&](cv::TIndexTypeRec& rec) { all.emplace_back(rec.freq, index.WordAsString(rec)); });
    // Sorted by falling frequency; std::sort is not stable, so which equally frequent types make
    // the cut at n is unspecified.
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::u16string> words;
    // The min returns every type when n exceeds the number of types.
    for (size_t i = 0; i < std::min(n, all.size()); ++i) words.push_back(all[i].second);
    return words;
}

// Replaces the items to process with these words and turns process_all off, so the chosen items
// are the ones processed.
void Choose(cv::TIndexHandler& index, const std::vector<std::u16string>& words) {
    index.ItemsToProcess->Clear();
    for (const auto& w : words) index.AddToItemsToProcess(w);
    index.IndexSettings.process_all = false;
}

Timing Contexts(cv::TIndexHandler& index, const std::vector<std::u16string>& words, int64_t& found) {
    // Timed three times through Best; found is reset in each run, so it ends holding one run's
    // total of contexts.
    return Best(3, [&] {
        found = 0;
        for (const auto& w : words) found += index.AllContextsOf(w)->Count();
    });
}

// The ratio is this wall time over the base wall time, so a base row reports 1.00 against itself.
void Report(const char* what, const Timing& t, const Timing& base, int64_t found) {
    std::printf("%-34s %9.2f ms wall %9.2f ms cpu  (%lld)  ratio %.2f\n", what, t.wall * 1e3, t.cpu * 1e3,
                static_cast<long long>(found), t.wall / base.wall);
}

int Run(const std::string& base, size_t mi_types, size_t cluster_types) {
    // Opens base + ".tokens" read-only; a failed load returns 1.
    cv::TIndexHandler index(nullptr, cv::ifom_read_only, cv::UTF8ToString(base + ".tokens"), nullptr);
    if (!index.LoadedForQueries()) return 1;
    cv::wordlist_index_settings_rec& s = index.IndexSettings;
    // This is set again to 2 below, and that later value holds for both analyses.
    s.min_show_frequency = 1;
    cv::TMutual_info_settings32& mi = s.mutual_inforec;
    mi.MI_span = 5;
    mi.stop_at = cv::coll_stop_none;
    mi.MI_max_percent = 100;
    // Every listed minimum is set far below any real score, so thresholds drop no relationship.
    const float low[cv::kMutualInfoStatsCount] = {-1e30f, -1e30f, -1e30f, -1e30f, -1e30f, -1e30f, -1e30f};
    std::memcpy(mi.minima, low, sizeof low);
    s.cluster_settings.cluster_size_min = 2;
    s.cluster_settings.cluster_size_max = 4;
    s.cluster_settings.stop_at = cv::coll_stop_none;
    s.cluster_settings.max_working_percent = 100;
    s.cluster_settings.max_seconds_per_word = 0;
    s.min_show_frequency = 2;

    const auto mi_words = MostFrequent(index, mi_types);
    int64_t found = 0;
    // Reading the contexts of these types is the base that the relationship time is set against.
    const Timing mi_base = Contexts(index, mi_words, found);
    Report("contexts (relationship types)", mi_base, mi_base, found);
    Choose(index, mi_words);
    const Timing rel = Best(3, [&] {
        // Each pair found is forwarded to MIClusterAddToMIList; the reported count is the size of
        // the mutual-information list.
        index.ComputeMIAssociation([&index](cv::TObject* sender, int32_t b, int32_t f, cv::TPairRec& p) {
            index.MIClusterAddToMIList(sender, b, f, p);
        });
    });
    Report("relationships, span 5", rel, mi_base, index.fMutualInfoList->Count());

    const auto cluster_words = MostFrequent(index, cluster_types);
    const Timing cl_base = Contexts(index, cluster_words, found);
    Report("contexts (cluster types)", cl_base, cl_base, found);
    Choose(index, cluster_words);
    int64_t clusters = 0;
    // The callback only counts clusters; the count is reset in each timed run.
    index.fOnClusterAddToWordlist = [&](cv::TObject*, const cv::TIndexTypeRec*, float, cv::TNeighbourRec&, int32_t,
                                        int32_t, int32_t, int32_t) { ++clusters; };
    const Timing cl = Best(3, [&] {
        clusters = 0;
        index.ComputeClusters();
    });
    Report("clusters of 2 to 4", cl, cl_base, clusters);
    std::printf("peak memory %ld KB\n", benchmeasure::PeakKb());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The units are started before the run is set up and the index is opened.
    cv::TUnitTable units{kPackages};
    units.Start();
    benchcorpus::SetUpEnglishRun(cv::tt_wordlist);
    if (argc < 2) {
        std::fprintf(stderr, "index_analyses_bench <index base> [relationship types] [cluster types]\n");
        return 2;
    }
    // strtoul reads base 10; a non-numeric argument gives 0 types.
    return Run(argv[1], argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 1000,
               argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 100);
}
