// The moving-window overlap of an index against one plain pass over its token
// file, measured in the same run.
//
//   moving_window_bench <index base> [window size] [runs]
//       Best of three each: a pass reading every token record in blocks of
//       4096 (summing the type numbers), the same record by record, and
//       ComputeMovingWindow. The ratio
//       is the analysis's token rate (runs x tokens per second) over the
//       pass's rate. Defaults: window 1000, 4 runs.
// Make the index with index_read_bench make /tmp/cv_bible/kjv25_utf8.txt 25 /tmp/kjv25
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_corpus.h"
#include "bench/bench_index.h"
#include "bench/bench_measure.h"
#include "wordlists/analyses/MovingWindow.h"
#include "wordlists/index/IndexHandler.h"

namespace {

using benchmeasure::Best;
using benchmeasure::Timing;

using benchindex::kPackages;

int Run(const std::string& base, int32_t window_size, int32_t runs) {
    auto index = std::make_unique<cv::TIndexHandler>(nullptr, cv::ifom_read_only, cv::UTF8ToString(base + ".tokens"),
                                                     nullptr);
    if (!index->LoadedForQueries()) return 1;
    cv::TTokenFileStream& file = *index->fTokenFileStream;
    const int32_t tokens = file.fTokenEntries;
    uint64_t sum = 0;
    const Timing pass = Best(3, [&] {
        std::vector<cv::TTokensFileRec> block(4096);
        for (int32_t at = 0; at < tokens; at += 4096) {
            const int32_t n = std::min(4096, tokens - at);
            if (!file.ReadSeveralTextOrderRecs(at, n, block.data())) std::exit(1);
            for (int32_t i = 0; i < n; ++i) sum += block[static_cast<size_t>(i)].word_type_number & 0x0FFFFFFFu;
        }
    });
    const Timing single = Best(3, [&] {
        cv::TTokensFileRec rec;
        for (int32_t at = 0; at < tokens; ++at) {
            if (!file.ReadTokenRec(at, rec)) std::exit(1);
            sum += rec.word_type_number & 0x0FFFFFFFu;
        }
    });
    std::unique_ptr<cv::TMovingWindow> window;
    const Timing analysis = Best(3, [&] {
        if (!index->ComputeMovingWindow(window_size, runs, window)) std::exit(1);
    });
    const double pass_rate = tokens / pass.wall;
    const double analysis_rate = static_cast<double>(runs) * tokens / analysis.wall;
    std::printf("%d tokens (checksum %llu)\n", tokens, static_cast<unsigned long long>(sum));
    std::printf("plain pass            %9.2f ms wall %9.2f ms cpu\n", pass.wall * 1e3, pass.cpu * 1e3);
    std::printf("record by record      %9.2f ms wall %9.2f ms cpu\n", single.wall * 1e3, single.cpu * 1e3);
    std::printf("moving window %d x %d %9.2f ms wall %9.2f ms cpu  (%d windows in run 1)\n", window_size, runs,
                analysis.wall * 1e3, analysis.cpu * 1e3,
                static_cast<int>(window->PlotDataHolder->Windows[0].size()));
    std::printf("rate ratio (analysis / pass) %.3f, against record by record %.3f\n", analysis_rate / pass_rate,
                analysis_rate / (tokens / single.wall));
    std::printf("peak memory %ld KB\n", benchmeasure::PeakKb());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    cv::TUnitTable units{kPackages};
    units.Start();
    benchcorpus::SetUpEnglishRun(cv::tt_wordlist);
    if (argc < 2) {
        std::fprintf(stderr, "moving_window_bench <index base> [window size] [runs]\n");
        return 2;
    }
    return Run(argv[1], argc > 2 ? std::atoi(argv[2]) : 1000, argc > 3 ? std::atoi(argv[3]) : 4);
}
